/*
 * Lays out the strip of module columns and owns one Module for each occupied slot, plus the
 * description column. rebuildModules creates the columns, and each Module builds its slot's editor
 * through findEditorCreator. resized asks every column for its preferred width, collapses far
 * columns until the sum fits, then places the columns left to right or centred. The expanded flags
 * and the current column are read from and written to the main component, so header clicks change
 * what the next layout shows. A 100 ms timer fades the outline of the current column after
 * relayout sets it to full brightness.
 */
#include "Gui/Editors/PluginDetailsComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/EditorKind.h"
#include "Gui/Editors/EditorTable.h"
#include "Gui/Editors/Visualization.h"
#include "Gui/MainComponent.h"

namespace corvane
{
namespace
{
/** The black background value of sections: the rack's grey bands. */
const juce::Colour rackBackground (0xff000000);
// Height of the title band in rows, and also the width of a collapsed column: with 24-pixel rows
// that is (int) 33.6 = 33 pixels.
constexpr double headerRows = 1.4;

juce::String columnTitle (TarnwickInterface& controller, int slot)
{
    // The description column has no module to name it, and an empty slot gives an empty title.
    if (slot == descriptionSlot)
        return "Description";
    const auto processor = controller.getSlotProcessor (slot);
    return processor != nullptr ? processor->getName() : juce::String();
}
} // namespace

//==============================================================================
PluginDetailsComponent::Module::Module (MainComponent& main, TarnwickInterface& c, int s)
    : SectionComponent (c, getSlotColour (*c.getResources(), (unsigned int) s), columnTitle (c, s), rackBackground,
                        (float) headerRows),
      mainComponent (main), slot (s)
{
    const auto processor = c.getSlotProcessor (s);
    if (processor == nullptr && s != descriptionSlot)
        return;
    // With no processor, the description slot asks for the noEditor kind; a kind without a creator
    // leaves the column with only its title strip.
    if (const auto create = findEditorCreator (processor != nullptr ? processor->getEditorKind() : noEditor, s))
    {
        editor = create (main, c, s);
        addOnTop (*editor);
        takeEditorName();
    }
}

PluginDetailsComponent::Module::~Module() { editor.reset(); }

int PluginDetailsComponent::Module::getPreferredWidth (int height)
{
    const int row = getRowHeight();
    if (! mainComponent.getModuleDetailFlag (slot))
        return (int) (row * headerRows);
    return editor != nullptr ? editor->getPreferredWidth (height) : row * 5;
}

void PluginDetailsComponent::Module::resized()
{
    SectionComponent::resized();
    const int w = getWidth(), h = getHeight();
    if (w * h == 0 || editor == nullptr)
        return;
    // Editors show only when the column is wider than 2.5 rows, so a collapsed column of 1.4 rows
    // keeps its editor hidden.
    if (w > getRowHeight() * 2.5)
    {
        editor->setBounds (1, 1, w - 2, h - 2);
        editor->setVisible (true);
    }
    else
    {
        editor->setVisible (false);
    }
}

void PluginDetailsComponent::Module::takeEditorName()
{
    // An editor may rename itself after construction, so its name is copied into the title again
    // before each paint.
    if (editor != nullptr && editor->getName() != getName())
        setName (editor->getName());
}

void PluginDetailsComponent::Module::paint (juce::Graphics& g)
{
    takeEditorName();
    SectionComponent::paint (g);
}

void PluginDetailsComponent::Module::headerClicked()
{
    // The title strip reports a press without its event; the framework has
    // set the current buttons from that press before the strip hears it.
    if (juce::ModifierKeys::currentModifiers.isRightButtonDown())
    {
        mainComponent.showModuleChooser (slot);
        return;
    }
    mainComponent.setCurrentModuleDetail (slot);
    if (! mainComponent.hasMultipleModuleDetails())
    {
        mainComponent.showModuleDetails (slot);
        return;
    }
    mainComponent.setModuleDetailFlag (slot, ! mainComponent.getModuleDetailFlag (slot));
    mainComponent.refreshSections();
}

//==============================================================================
PluginDetailsComponent::PluginDetailsComponent (MainComponent& main, TarnwickInterface& c)
    : TWComponent (c.getResources()), mainComponent (main), controller (c)
{
    startTimer (timerMilliseconds);
}

PluginDetailsComponent::~PluginDetailsComponent()
{
    stopTimer();
    for (auto& module : modules)
        module.reset();
}

PluginDetailsComponent::Module* PluginDetailsComponent::getModule (int slot) const noexcept
{
    return slot >= 0 && slot < numSlots ? modules[(size_t) slot].get() : nullptr;
}

PluginDetailsComponent::Module* PluginDetailsComponent::currentModule() const noexcept
{
    return getModule (mainComponent.getCurrentModuleDetail());
}

void PluginDetailsComponent::rebuildModules()
{
    // Detaching every child first means no old column is still a child while its unique_ptr is
    // replaced below.
    removeAllChildren();
    for (int i = 0; i < numSlots; ++i)
    {
        auto& column = modules[(size_t) i];
        if (controller.getSlotProcessor (i) != nullptr || i == descriptionSlot)
        {
            column = std::make_unique<Module> (mainComponent, controller, i);
            addOnTop (*column);
        }
        else
        {
            column.reset();
        }
    }
    // This runs after the columns are built, so a capture left on after the tool slot lost its
    // response tool is switched off.
    endCaptureWithoutItsColumn();
    relayout();
}

void PluginDetailsComponent::endCaptureWithoutItsColumn()
{
    // The capture mutes the program's output, and only the response column
    // has a button to end it.
    auto* player = controller.getPlayer();
    const auto tool = controller.getSlotProcessor (Visualization::toolSlot);
    if (player != nullptr && player->isCapturing() && (tool == nullptr || tool->getEditorKind() != toneEditor))
        player->toggleCapture();
}

void PluginDetailsComponent::relayout()
{
    if (auto* parent = getParentComponent())
        parent->resized();
    resized();
    highlight = 1.0f;
    repaint();
}

int PluginDetailsComponent::getTotalWidth()
{
    const int g = getGap(), h = getHeight() - g;
    int total = 0;
    for (auto& module : modules)
        if (module != nullptr)
            total += module->getPreferredWidth (h) + g;
    return total;
}

void PluginDetailsComponent::collapseToFit()
{
    const int s = mainComponent.getCurrentModuleDetail();
    // Each pass collapses one expanded column other than the current one; the loop stops when the
    // sum fits or when only the current column is still expanded.
    while (getTotalWidth() > getWidth())
    {
        // The scans find the outermost expanded column on each side: the left one from index 0
        // upward, the right one from the last slot downward. With current 5 and columns 1 and 8
        // expanded, the distances are 4 and 3, so column 1 collapses first.
        int left = -1, right = -1;
        for (int i = 0; i < s; ++i)
            if (mainComponent.getModuleDetailFlag (i))
            {
                left = i;
                break;
            }
        for (int i = MainComponent::numModuleSlots - 1; i > s; --i)
            if (mainComponent.getModuleDetailFlag (i))
            {
                right = i;
                break;
            }
        if (left < 0 && right < 0)
            return;
        // The farther one goes first; at equal distance the right one.
        const bool takeRight = right >= 0 && (left < 0 || right - s >= s - left);
        mainComponent.setModuleDetailFlag (takeRight ? right : left, false);
    }
}

void PluginDetailsComponent::resized()
{
    const int width = getWidth(), height = getHeight();
    if (width * height == 0)
        return;
    collapseToFit();

    const int row = getRowHeight(), g = getGap();
    const bool centred = mainComponent.hasMultipleModuleDetails();
    const int total = getTotalWidth();
    // Centred mode shifts every column by width/2 - total/2. With width 1000, total 600 and
    // 24-pixel rows, the first column starts at 500 + 2 - 300 = 202.
    int x = centred ? row / 12 : g;
    const auto place = [&] (Module& module)
    {
        const int slot = module.getSlot();
        const bool expanded = mainComponent.getModuleDetailFlag (slot);
        if (auto* header = module.getHeader())
        {
            header->colour = getSlotColour (*resources, (unsigned int) slot).darker (resources->dimAmount);
            header->vertical = ! expanded;
        }
        // This is the same height getTotalWidth uses, so the widths added here match the total
        // that collapseToFit checked.
        const int w = module.getPreferredWidth (height - g);
        const juce::Rectangle<int> bounds (centred ? width / 2 + x - total / 2 : x, row / 12, w,
                                           height - row / 12 - g);
        // The header may have turned while the size stayed: lay out anyway.
        if (bounds == module.getBounds())
            module.resized();
        else
            module.setBounds (bounds);
        module.repaint();
        x += w + g;
    };
    if (auto* description = modules[(size_t) descriptionSlot].get())
        place (*description);
    for (int i = 0; i < descriptionSlot; ++i)
        if (auto* module = modules[(size_t) i].get())
            place (*module);
}

void PluginDetailsComponent::paint (juce::Graphics& g)
{
    if (const auto* module = currentModule())
    {
        // The outline's brightness follows highlight, which relayout sets to 1 and the timer
        // lowers.
        g.setColour (juce::Colour (0xffd3d3d3).withBrightness (highlight));
        g.drawRect (module->getBounds().expanded (1), 1);
    }
}

void PluginDetailsComponent::timerCallback()
{
    if (highlight > 0.0f)
    {
        // Five ticks of 0.2 at 100 ms take the frame from 1 to about 0 in half a second. The clamp
        // below sets any float residue to exactly 0, so the repaints stop.
        highlight -= 0.2f;
        repaint();
    }
    if (highlight < 0.01f)
        highlight = 0.0f;
}
} // namespace corvane
