/*
 * Extends the interface's section factory with pages from the libraries above it: the plug-in
 * browser section, the updates page and the bank download component. Each call builds a new
 * component that is bound to the given main component and controller, and the caller owns it.
 * Section kinds that this class does not recognise are passed on to the base factory.
 */
#include "Application/Program/ProgramSectionFactory.h"

#include "Plugins/Browser/PluginBrowser.h"
#include "Updates/Pages/DownloadComponent.h"
#include "Updates/Pages/UpdatesMode.h"

namespace corvane
{
std::unique_ptr<juce::Component> ProgramSectionFactory::createSection (int kind, MainComponent& main,
                                                                       TarnwickInterface& controller)
{
    // Only the plug-in browser kind is handled here; the base class decides what every other kind,
    // including an unknown one, yields.
    if (kind == pluginBrowserKind)
        return std::make_unique<PluginBrowser> (main, controller);
    return SectionFactory::createSection (kind, main, controller);
}

std::unique_ptr<juce::Component> ProgramSectionFactory::createUpdatesPage (const UpdateCheckerNewVersionMessage& payload,
                                                                           MainComponent& main,
                                                                           TarnwickInterface& controller)
{
    // The new-version payload goes to the page as given; this factory does not inspect it.
    return std::make_unique<UpdatesMode> (main, controller, payload);
}

std::unique_ptr<TWComponent> ProgramSectionFactory::createDownloadComponent (MainComponent& main,
                                                                             TarnwickInterface& controller,
                                                                             const juce::String& downloadAddress,
                                                                             const juce::String& bankName)
{
    return std::make_unique<DownloadComponent> (main, controller, downloadAddress, bankName);
}
} // namespace corvane
