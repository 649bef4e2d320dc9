#pragma once

#include "Gui/SectionFactory.h"

namespace corvane
{
/** The program's pages: the interface's own, plus the pages of the libraries
    above the interface (the plug-in browser, the download pages). Message
    thread only. */
class ProgramSectionFactory : public SectionFactory
{
public:
    std::unique_ptr<juce::Component> createSection (int kind, MainComponent& main, TarnwickInterface& controller) override;
    std::unique_ptr<juce::Component> createUpdatesPage (const UpdateCheckerNewVersionMessage& payload, MainComponent& main,
                                                        TarnwickInterface& controller) override;
    std::unique_ptr<TWComponent> createDownloadComponent (MainComponent& main, TarnwickInterface& controller,
                                                          const juce::String& downloadAddress,
                                                          const juce::String& bankName) override;
};
} // namespace corvane
