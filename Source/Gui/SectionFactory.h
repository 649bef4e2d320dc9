#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane
{
class MainComponent;
class TarnwickInterface;
class TWComponent;
class UpdateCheckerNewVersionMessage;

/** Makes the pages the main component shows, so that pages of libraries
    above the interface's reach it without a link back. The program sets the
    real one; null stands for a page that cannot be made (its caller treats
    it as refused). Message thread only.
*/
class SectionFactory
{
public:
    virtual ~SectionFactory() = default;

    /** A section by kind: 2, 3, 7, 8, 9, 10 and 13 the advanced screen, 20
        the plug-in browser, 21 the preferences page; null for any other. */
    virtual std::unique_ptr<juce::Component> createSection (int kind, MainComponent& main, TarnwickInterface& controller);
    /** The MIDI-machine script editor. */
    virtual std::unique_ptr<juce::Component> createScriptEditor (MainComponent& main, TarnwickInterface& controller);
    virtual std::unique_ptr<juce::Component> createUpdatesPage (const UpdateCheckerNewVersionMessage& payload,
                                                                MainComponent& main, TarnwickInterface& controller);
    /** The download button of the sample bank at `downloadAddress`, for the
        caller to place and own. */
    virtual std::unique_ptr<TWComponent> createDownloadComponent (MainComponent& main, TarnwickInterface& controller,
                                                                  const juce::String& downloadAddress,
                                                                  const juce::String& bankName);

    static constexpr int advancedKind = 2, pluginBrowserKind = 20, preferencesKind = 21;
};
} // namespace corvane
