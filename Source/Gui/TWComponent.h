#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace corvane
{
class HelpComponent;
class MainComponentBase;
class PluginManager;
class TarnwickInterface;
class TWList;
class TWListListener;
class TWPluginList;
class TWProgramList;
class ScalableSVG;
class TWButton;
class TWHeaderComponent;
class TWMeterSlider;
class TWSlider;

/** Help ids of the pages a help component shows, in page order. */
using HelpPageList = juce::Array<int>;

/** (help id, title) entries of a help menu. */
using HelpTopicList = std::vector<std::pair<int, juce::String>>;

/** Base of nearly every interface class: the shared resources, the hooks of
    the interactive help, the periodic refresh that the main component drives,
    sizing in rows, and the factories that make each child widget in the house
    style with one call.

    Every factory makes the widget visible, adds it as the topmost child and
    hands it to the caller, who owns it and keeps it as long as this
    component. A null listener is skipped; a listener is registered once.

    Message thread only.
*/
class TWComponent : public juce::Component
{
public:
    class CloseButton;

    explicit TWComponent (UIResources* resources);
    ~TWComponent() override;

    /** Whether the component offers interactive help pages. */
    virtual bool hasHelpPages() { return false; }

    /** Appends the entries of the help menu. */
    virtual void getHelpTopics (HelpTopicList& topics) { juce::ignoreUnused (topics); }

    /** A new help component (caller-owned) starting at that page index, or null. */
    virtual HelpComponent* createHelpComponent (int firstPageIndex)
    {
        juce::ignoreUnused (firstPageIndex);
        return nullptr;
    }

    /** A new help component (caller-owned) over this component's help
        rectangles, already showing the page at `firstPageIndex` of `pages`.
        `pageWidth`: width of the free-standing page texts; `screenClass` 1
        marks a small screen. Screens call it from their virtual form after
        registering their pages. */
    HelpComponent* createHelpComponent (const juce::String& title, int pageWidth, const HelpPageList& pages,
                                        int firstPageIndex, int screenClass);

    /** Registers this component's widgets on `helpOwner` with `addHelpPage`. */
    virtual void addHelpMarkers (TWComponent& helpOwner, HelpPageList& pages) { juce::ignoreUnused (helpOwner, pages); }

    /** The periodic refresh (every 33 ms on the shown section). */
    virtual void update() {}

    /** Height in rows, for `setBoundsInRows`. */
    virtual int getNumRows() { return 0; }

    /** Lays the children out again after a change of content. */
    virtual void layoutChildren() {}

    void paint (juce::Graphics& g) override;

    int getRowHeight() const { return resources->rowHeight; }

    /** A sixth of a row (integer division): the gap between rows. */
    int getGap() const { return resources->rowHeight / 6; }

    /** `bold`: the title font at height x 1.2; otherwise the body font at height. */
    juce::Font getFont (float height, bool bold) const;

    juce::Font& getThemeFont (bool bold) { return bold ? resources->titleFont : resources->bodyFont; }

    UIResources* getResources() const { return resources; }

    //==============================================================================
    std::unique_ptr<juce::Label> addLabel (const juce::String& text, const juce::String& tooltip,
                                           const juce::String& typefaceName);
    std::unique_ptr<juce::Label> addLabelWithFont (const juce::String& text, const juce::Font& font);
    std::unique_ptr<TWButton> addButton (juce::Button::Listener* listener, const juce::String& text,
                                         const juce::String& tooltip);
    std::unique_ptr<juce::TextButton> addTextButton (juce::Button::Listener* listener, const juce::String& text,
                                                     int radioGroupId, const juce::String& tooltip);
    std::unique_ptr<CloseButton> addCloseButton (juce::Button::Listener* listener);
    std::unique_ptr<juce::HyperlinkButton> addHyperlinkButton (juce::Button::Listener* listener,
                                                               const juce::String& text,
                                                               const juce::String& tooltip);
    std::unique_ptr<juce::Slider> addKnob (juce::Slider::Listener* listener, const juce::String& tooltip);
    std::unique_ptr<TWSlider> addArrowSlider (juce::Slider::Listener* listener, double minimum, double maximum,
                                              double interval, const juce::String& tooltip);
    std::unique_ptr<TWMeterSlider> addMeterSlider (UIResources* meterResources, juce::Colour thumbColour,
                                                   juce::Slider::Listener* listener, const juce::String& tooltip);
    std::unique_ptr<juce::TextEditor> addTextEditor (const juce::String& text, int fontHeight,
                                                     const juce::String& tooltip, bool editable, bool multiLine,
                                                     juce::Colour background, juce::Colour textColour);
    std::unique_ptr<juce::ImageComponent> addImage (const juce::Image& image, const juce::String& tooltip);
    std::unique_ptr<TWHeaderComponent> addHeader (const juce::String& title);

    /** Null when the archive has no picture of that name. */
    std::unique_ptr<ScalableSVG> addScalableImage (const juce::String& name);

    //==============================================================================
    /** A list that opens its picker on `main`; `listener` may be null. */
    std::unique_ptr<TWList> addList (MainComponentBase& main, TWListListener* listener, const juce::String& title,
                                     bool withArrows, bool withSearch, const juce::String& tooltip);
    /** The list of module slot `slotIndex` of the first player: the help item
        first when `withHelp`, then the slot's modules. The edit button (shown
        only for a module with an editor) and the program list are the
        caller's; either may be null. */
    std::unique_ptr<TWPluginList> addSlotPluginList (MainComponentBase& main, TarnwickInterface& controller,
                                                     const juce::String& title, int slotIndex,
                                                     juce::Button* editButton, TWProgramList* programList,
                                                     bool withHelp, bool withArrows, const juce::String& tooltip);
    std::unique_ptr<TWProgramList> addProgramList (MainComponentBase& main, PluginManager& slot,
                                                   const juce::String& tooltip);
    /** A plug-in list bound to no slot; the caller adds its populators. */
    std::unique_ptr<TWPluginList> addPluginList (MainComponentBase& main, const juce::String& title,
                                                 const juce::String& tooltip);

    //==============================================================================
    /** Registers `target` as what help page `helpId` explains: the union of the
        bounds of target, area and second (each null one standing for the
        target) in the main component's coordinates (top-level coordinates
        when there is no main component above). A null target does nothing. */
    void addHelpPage (int helpId, HelpPageList& pages, juce::Component* target,
                      juce::Component* area = nullptr, juce::Component* second = nullptr);

    /** Null until the first `addHelpPage`. */
    const std::map<int, juce::Rectangle<int>>* getHelpRectangles() const { return helpRectangles.get(); }

    /** Sets the bounds to `getNumRows()` rows plus `extraSixths` sixths of a row
        and returns the height it set. */
    int setBoundsInRows (int x, int y, int width, int extraSixths);

    /** When set, paint fills the bounds as a rounded rectangle. */
    bool drawBackground = false;

protected:
    /** Makes the child visible and adds it on top of the others. */
    void addOnTop (juce::Component& child);

    UIResources* const resources;

private:
    std::unique_ptr<std::map<int, juce::Rectangle<int>>> helpRectangles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TWComponent)
};

/** The height `TWComponent::setBoundsInRows` gives `numRows` rows of
    `rowHeight` pixels plus `extraSixths` sixths of a row: a gap (a sixth of a
    row, truncated) above and below each row, whole rows of extra as two half
    rows, 3 sixths as half a row and 1 or 2 sixths as that many gaps. */
int heightInRows (int rowHeight, int numRows, int extraSixths);

/** The first `MainComponentBase` among `component` and its parents, or null. */
MainComponentBase* findMainComponent (juce::Component* component);

/** Colour of a module slot kind: 0-3 MIDI, 4-6 instrument, 7-10 amp,
    11-13 master, 14 highlight, any other the base colour. */
juce::Colour getSlotColour (const UIResources& resources, unsigned int kind);

/** An arrow button of a slider or list: the archive pictures `picture` +
    "_normal" and "_down" at their own size on the button background, named
    `name`, with `listener` registered. The caller adds it. */
std::unique_ptr<juce::DrawableButton> makeArrowButton (UIResources& resources, const juce::String& name,
                                                       const juce::String& picture, juce::Button::Listener* listener);

/** The rounded, shaded box under buttons and section headers. */
void drawShadedBox (juce::Graphics& g, int x, int y, int w, int h, int cornerSize, juce::Colour colour,
                    bool strongShade);

/** The sunken box under meters and graphs. */
void drawInsetBox (juce::Graphics& g, int x, int y, int w, int h, int cornerSize, bool enabled);
} // namespace corvane
