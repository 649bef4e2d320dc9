#include "Gui/SectionFactory.h"

#include "Gui/AdvancedSection.h"
#include "Gui/MainComponent.h"

namespace corvane
{
namespace
{
/** The advanced screen until its own pages exist: an empty section. */
class PlainAdvancedSection : public TWComponent, public AdvancedSection
{
public:
    explicit PlainAdvancedSection (UIResources* resources) : TWComponent (resources) { setName ("Advanced"); }

    void refresh (bool) override {}
    void refreshSlot (int) override {}
    void showModuleChooser (int) override {}
    void showMidiLearn() override {}
    void refreshFooter() override {}
    void layoutTopRight() override {}
};
} // namespace

std::unique_ptr<juce::Component> SectionFactory::createSection (int kind, MainComponent& main, TarnwickInterface&)
{
    switch (kind)
    {
        case 2: case 3: case 7: case 8: case 9: case 10: case 13:
            return std::make_unique<PlainAdvancedSection> (main.getResources());
        default:
            return nullptr;
    }
}

std::unique_ptr<juce::Component> SectionFactory::createScriptEditor (MainComponent&, TarnwickInterface&) { return nullptr; }

std::unique_ptr<juce::Component> SectionFactory::createUpdatesPage (const UpdateCheckerNewVersionMessage&, MainComponent&,
                                                                   TarnwickInterface&)
{
    return nullptr;
}
} // namespace corvane
