#include "Application/Program/ProgramSectionFactory.h"

#include "Plugins/Browser/PluginBrowser.h"

namespace corvane
{
std::unique_ptr<juce::Component> ProgramSectionFactory::createSection (int kind, MainComponent& main,
                                                                       TarnwickInterface& controller)
{
    if (kind == pluginBrowserKind)
        return std::make_unique<PluginBrowser> (main, controller);
    return SectionFactory::createSection (kind, main, controller);
}
} // namespace corvane
