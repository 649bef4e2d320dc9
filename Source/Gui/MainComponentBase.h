#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
class DialogListener2;
class TWList;
class TWSelectionSliderListener;

/** Base of the program's main component: what widgets, boxes and help find
    above them with `findMainComponent` (help rectangles are kept in its
    coordinates), and what lists and their populators ask of it. The main
    component derives from it; tests and the screenshot tool use small
    stand-ins.

    Message thread only.
*/
class MainComponentBase : public TWComponent
{
public:
    /** The maker's web domain that help texts turn into a link, unless the
        setting "helpLinkDomain" names another. */
    static constexpr const char* defaultHelpLinkDomain = "vennor.example";

    explicit MainComponentBase (UIResources* resources) : TWComponent (resources) {}

    /** The domain the help pages look for in their texts (read once per page). */
    virtual juce::String getHelpLinkDomain() const { return defaultHelpLinkDomain; }

    /** Closes the top box: the message box when one is shown, else the
        overlay page. */
    virtual void closeOverlays() = 0;

    /** Shows a page in an overlay with a close button (`shadeClicksClose`: a
        click on the shade also closes it); false when none can be shown. The
        stand-ins show none. */
    virtual bool showInOverlay (const juce::String& title, std::unique_ptr<juce::Component> component,
                                const juce::String& closeText, bool shadeClicksClose, float heightScale,
                                juce::Colour colour)
    {
        juce::ignoreUnused (title, component, closeText, shadeClicksClose, heightScale, colour);
        return false;
    }

    /** Opens the picker over `list`'s items; a pick goes to `listener`. */
    virtual void showListPicker (TWSelectionSliderListener* listener, const juce::String& title, TWList* list) = 0;

    /** Called by a list after it took a pick from its picker. The list may be
        deleted by this call. */
    virtual void onListPicked (TWList* list) = 0;

    /** A message box with "OK", shown by the next timer tick. */
    virtual void showMessageBox (const juce::String& title, const juce::String& text, int dialogId,
                                 DialogListener2* listener) = 0;

    /** Opens the maker's page about more modules. */
    virtual bool openPluginsPage() = 0;
};
} // namespace corvane
