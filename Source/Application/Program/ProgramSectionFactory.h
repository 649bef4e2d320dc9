#pragma once

#include "Gui/SectionFactory.h"

namespace corvane
{
/** The program's pages: the interface's own, plus the pages of the libraries
    above the interface (the plug-in browser). Message thread only. */
class ProgramSectionFactory : public SectionFactory
{
public:
    std::unique_ptr<juce::Component> createSection (int kind, MainComponent& main, TarnwickInterface& controller) override;
};
} // namespace corvane
