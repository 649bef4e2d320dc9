/*
 * Builds the sections screenshot: two contrast areas with four rack-like panels each, plus a
 * top-bar panel, an outline panel, a transparent panel and a panel-grid page. SectionsScreen owns
 * every widget through keep(), destroys them in reverse order of creation, and places them in
 * resized() using fixed numbers. Each ContrastArea changes the shared resources.dimAmount while
 * its own children paint and puts the old value back afterwards, so headers in the two areas use
 * different dim amounts.
 */
#include "SectionScreens.h"

#include "Gui/PanelGrid.h"
#include "Gui/SectionComponent.h"
#include "Gui/TWButton.h"
#include "ScreenController.h"

#include <vector>

namespace corvane::screenshots
{
namespace
{
// Used for the outer border and for the gap between the two columns.
constexpr int margin = 16;

/** Paints its children at its own colour contrast: headers read the
    shared dim amount while they paint. */
class ContrastArea : public juce::Component
{
public:
    // The dim amount is one minus the contrast, so a contrast of 0.2 gives a dim of 0.8.
    ContrastArea (UIResources& r, float contrast) : resources (r), dim (1.0f - contrast) {}

    // JUCE calls paint() before it paints the children and paintOverChildren() after, so the
    // swapped value holds for exactly this area's children. saved keeps the previous value so it
    // can be restored.
    void paint (juce::Graphics&) override
    {
        saved = resources.dimAmount;
        resources.dimAmount = dim;
    }
    void paintOverChildren (juce::Graphics&) override { resources.dimAmount = saved; }

    float getDim() const noexcept { return dim; }

private:
    UIResources& resources;
    const float dim;
    float saved = 0.0f;
};

/** A rack-like panel: a label and two buttons in one row below the bands. */
class DemoPanel : public SectionComponent
{
public:
    DemoPanel (TarnwickInterface& controller, juce::Colour header, const juce::String& name, juce::Colour background,
               float headerRows, const juce::String& caption)
        : SectionComponent (controller, header, name, background, headerRows)
    {
        own (addLabel (caption));
        own (addButton (nullptr, "Edit", {}));
        own (addButton (nullptr, "Presets", {}));
    }

    void resized() override
    {
        SectionComponent::resized();
        const auto* header = getHeader();
        // A vertical header sits at the left, so the row starts 6 pixels past its width; otherwise
        // the row starts 6 pixels from the edge.
        const int left = header != nullptr && header->vertical ? header->getWidth() + 6 : 6;
        layoutRow (getRowHeight(), left, -1, 1.0f);
        // A gap under the row, as between the rows of the rack.
        for (auto* child : ownedChildren)
            child->setBounds (child->getBounds().withTrimmedBottom (getGap()));
    }
};

/** A page laid out on the panel grid: a label column, then one, two and
    three control columns. */
class GridPanel : public SectionComponent
{
public:
    GridPanel (TarnwickInterface& controller, juce::Colour header)
        : SectionComponent (controller, header, "Panel grid", juce::Colour (0xff303030), 1.0f)
    {
        // The header runs across the top, which resized() relies on when it starts the rows under
        // the header's height.
        getHeader()->vertical = false;
        // In each row the first entry is the label and the rest are controls, ending at the first
        // null. "Channels", for example, has two controls.
        const char* rows[][4] = {
            { "Input", "Interface A", nullptr, nullptr },
            { "Channels", "Left", "Right", nullptr },
            { "Tuning", "Standard", "Drop D", "Open G" },
        };
        for (const auto& row : rows)
        {
            labels.push_back (own (addLabel (row[0])));
            std::vector<juce::Component*> controls;
            // Stops after three controls or at the first null, so each row has one to three
            // controls here.
            for (int c = 1; c < 4 && row[c] != nullptr; ++c)
                controls.push_back (own (addButton (nullptr, row[c], {})));
            rowControls.push_back (controls);
        }
    }

    void resized() override
    {
        SectionComponent::resized();
        // The rows start one gap below the horizontal header.
        const int r = getRowHeight(), top = getHeader()->getHeight() + getGap();
        const auto grid = computePanelGrid (getWidth(), r);
        for (size_t i = 0; i < labels.size(); ++i)
        {
            // Row 2, for example, sits at top + 2 * (r + grid.gap).
            const int y = top + (int) i * (r + grid.gap);
            labels[i]->setBounds (grid.label.getX(), y, grid.label.getWidth(), r);
            const auto& controls = rowControls[i];
            // Row k of this table holds the areas for a row of k + 1 controls: one control fills
            // grid.controls, two use the two-column pair, and three use the three-column areas.
            const juce::Rectangle<int>* areas[3][3] = {
                { &grid.controls, nullptr, nullptr },
                { &grid.twoColumns1, &grid.twoColumns2, nullptr },
                { &grid.threeColumns1, &grid.threeColumns2, &grid.threeColumns3 },
            };
            for (size_t c = 0; c < controls.size(); ++c)
            {
                const auto* area = areas[controls.size() - 1][c];
                controls[c]->setBounds (area->getX(), y, area->getWidth(), r);
            }
        }
    }

private:
    std::vector<juce::Label*> labels;
    std::vector<std::vector<juce::Component*>> rowControls;
};

class SectionsScreen : public juce::Component
{
public:
    SectionsScreen (UIResources& r, bool modern) : resources (r), controller (r)
    {
        resources.modernStyle = modern;
        resources.setRowHeight (26);
        auto& c = controller.get();

        // A contrast of 0.2 and a contrast of 0.8 give the two columns of panels.
        for (const float contrast : { 0.2f, 0.8f })
        {
            auto& area = keep (std::make_unique<ContrastArea> (resources, contrast));
            addAndMakeVisible (area);
            const std::pair<const char*, unsigned int> slots[] = {
                { "MIDI", 0 }, { "Instrument", 5 }, { "Amp", 8 }, { "Master", 13 } };
            for (const auto& [name, slot] : slots)
            {
                // The header colour is darkened by the area's own dim amount, so a contrast of 0.2
                // gives darker(0.8).
                const auto colour = getSlotColour (resources, slot).darker (area.getDim());
                auto& panel = keep (std::make_unique<DemoPanel> (c, colour, name, juce::Colours::black, 0.75f,
                                                                 "Contrast " + juce::String (contrast, 1)));
                // Each panel is a child of its area, so it paints while the area's dim amount is
                // in place.
                area.addAndMakeVisible (panel);
                // Panels are recorded four per area in creation order, which the index arithmetic
                // in resized() depends on.
                contrastPanels.push_back ({ &area, &panel });
            }
        }

        topBar = &keep (std::make_unique<DemoPanel> (c, resources.highlightColour.darker (0.2f), "Top bar header",
                                                     juce::Colour (0xff3c3c3c), 1.0f, "Filled"));
        topBar->getHeader()->vertical = false;
        // The outline and transparent panels both get a default colour and an empty name; their
        // backgrounds differ only in the RGB of a fully transparent colour.
        outline = &keep (std::make_unique<DemoPanel> (c, juce::Colour(), juce::String(), juce::Colour (0x00ffffff), 1.0f, "Outline"));
        transparent = &keep (std::make_unique<DemoPanel> (c, juce::Colour(), juce::String(), juce::Colour (0x00000000), 1.0f, "Transparent"));
        grid = &keep (std::make_unique<GridPanel> (c, resources.masterColour.darker (0.2f)));
        for (auto* section : { (juce::Component*) topBar, (juce::Component*) outline, (juce::Component*) transparent,
                               (juce::Component*) grid })
            addAndMakeVisible (*section);
    }

    // Resetting from the back destroys each panel before the contrast area it was added to,
    // because every area is kept before its panels. std::vector itself does not fix the order in
    // which its elements are destroyed.
    ~SectionsScreen() override
    {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            it->reset();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }

    void resized() override
    {
        // On a 1000-wide screen, half is (1000 - 48) / 2 = 476.
        const int half = (getWidth() - 3 * margin) / 2, panelHeight = 92;
        for (size_t i = 0; i < contrastPanels.size(); ++i)
        {
            auto [area, panel] = contrastPanels[i];
            // Panels 0 to 3 fall in the left area and 4 to 7 in the right, one row per slot.
            const int column = (int) i / 4, row = (int) i % 4;
            // Each area is 4 * 92 + 12 = 380 high. It is set again for each of its four panels,
            // with the same value every time.
            area->setBounds (margin + column * (half + margin), margin, half, 4 * panelHeight + 3 * 4);
            panel->setBounds (0, row * (panelHeight + 4), half, panelHeight);
        }
        // This gives 16 + 368 + 12 + 16 = 412, and height = 667 - 412 - 16 = 239 on a 667-high
        // screen.
        const int top = margin + 4 * panelHeight + 12 + margin;
        const int height = getHeight() - top - margin;
        topBar->setBounds (margin, top, half, 110);
        // The outline and transparent panels split the column below the top bar: each is (476 - 8)
        // / 2 = 234 wide and 239 - 118 = 121 high, with the second starting at 16 + 242 = 258.
        outline->setBounds (margin, top + 110 + 8, (half - 8) / 2, height - 118);
        transparent->setBounds (margin + (half + 8) / 2, top + 110 + 8, (half - 8) / 2, height - 118);
        // The grid fills the right column, from 32 + 476 = 508 to 984, leaving a margin of 16.
        grid->setBounds (2 * margin + half, top, half, height);
    }

private:
    // The reference is taken before the pointer moves into owned. Only the unique_ptr moves, so
    // the widget stays where it is and the reference stays valid.
    template <typename Widget>
    Widget& keep (std::unique_ptr<Widget> widget)
    {
        auto& kept = *widget;
        owned.push_back (std::move (widget));
        return kept;
    }

    UIResources& resources;
    ScreenController controller;
    // Holds every widget in creation order, which the destructor walks in reverse.
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<std::pair<ContrastArea*, SectionComponent*>> contrastPanels;
    SectionComponent* topBar = nullptr;
    SectionComponent* outline = nullptr;
    SectionComponent* transparent = nullptr;
    SectionComponent* grid = nullptr;
};
} // namespace

std::unique_ptr<juce::Component> makeSectionsScreen (UIResources& resources, bool modern)
{
    return std::make_unique<SectionsScreen> (resources, modern);
}
} // namespace corvane::screenshots
