/*
 * Builds the CPU-display and logo screenshots, each as a component that owns a ScreenController of
 * its own. ControllerScreen creates the controller with the requested CPU loads and sets the row
 * height. Subclasses add raw-pointer children in their constructors and place them by child index
 * in resized(), so the order of the addAndMakeVisible calls decides which bounds each child gets.
 * The base destructor deletes those children before the controller member is destroyed, because
 * every child was built on controller.get().
 */
#include "RackFrameScreens.h"

#include "Gui/Panels/CPUComponent.h"
#include "Gui/Panels/LogoAreaComponent.h"
#include "ScreenController.h"

namespace corvane::screenshots
{
namespace
{
/** A screen over a controller of its own whose children it deletes first. */
class ControllerScreen : public juce::Component
{
public:
    // The two loads go to the controller's audio system, which reports them as the CPU load.
    ControllerScreen (UIResources& resources, float averageLoad, float peakLoad)
        : controller (resources, averageLoad, peakLoad)
    {
        // The row height is set on the shared resources, so it stays set after this screen is
        // gone.
        resources.setRowHeight (26);
    }

    // The children were made with new and nothing else owns them. Deleting them in this destructor
    // body runs before the controller member is destroyed, so no child outlives the controller it
    // points at.
    ~ControllerScreen() override { deleteAllChildren(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }

protected:
    ScreenController controller;
};

class CpuScreen final : public ControllerScreen
{
public:
    // The average load is always 0.35; only the peak changes, 0.98 when overloaded and 0.6
    // otherwise.
    CpuScreen (UIResources& resources, bool overloaded) : ControllerScreen (resources, 0.35f, overloaded ? 0.98f : 0.6f)
    {
        // The first pass makes the captioned display (child 0) and the second makes the bare one
        // (child 1), which resized() relies on.
        for (auto withCaption : { true, false })
        {
            auto* display = new CPUComponent (controller.get(), withCaption);
            addAndMakeVisible (display);
            // Called once at construction; nothing else here calls it before the snapshot is
            // taken.
            display->update();
        }
    }

    void resized() override
    {
        // The captioned display gets 240 x 40 and the bare one gets 120 x 20, both inside the 280
        // x 120 screen.
        getChildComponent (0)->setBounds (20, 20, 240, 40);
        getChildComponent (1)->setBounds (20, 80, 120, 20);
    }
};

class LogoScreen final : public ControllerScreen
{
public:
    // The loads are zero because the logo screens show none.
    explicit LogoScreen (UIResources& resources) : ControllerScreen (resources, 0.0f, 0.0f)
    {
        addAndMakeVisible (new LogoAreaComponent (controller.get()));
        // The two plain word marks differ only in their version string, one for a release and one
        // for a beta.
        addAndMakeVisible (new LogoComponent (controller.get(), false, "1.2.1"));
        addAndMakeVisible (new LogoComponent (controller.get(), false, "1.3.0beta"));
    }

    void resized() override
    {
        // A width of 634 plus 20 pixels on each side fills the 674-wide logo screen. The rows end
        // at 72, 129 and 179, all within its height of 200.
        getChildComponent (0)->setBounds (20, 20, 634, 52);
        getChildComponent (1)->setBounds (20, 90, 634, 39);
        getChildComponent (2)->setBounds (20, 140, 634, 39);
    }
};
} // namespace

std::unique_ptr<juce::Component> makeCpuScreen (UIResources& resources, bool overloaded)
{
    return std::make_unique<CpuScreen> (resources, overloaded);
}

std::unique_ptr<juce::Component> makeLogoScreen (UIResources& resources)
{
    return std::make_unique<LogoScreen> (resources);
}
} // namespace corvane::screenshots
