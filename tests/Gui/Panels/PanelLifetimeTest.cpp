/*
 * Builds the four settings panels for editions 10 and 20 and destroys them at once. It then drives
 * every control to both ends, plus input gain, tuning, MIDI channel and a tick, and finally
 * releases main and controller. Any listener left registered by a panel would then be called on
 * freed memory.
 */
#include "Application/ControlInfo.h"
#include "Application/TarnwickInterface.h"
#include "Gui/Panels/AudioDeviceSettingsComponent.h"
#include "Gui/Panels/DevicePanelTest.h"
#include "Gui/Panels/MIDIRoutingComponent.h"
#include "Gui/Panels/RecognitionComponent2.h"
#include "Gui/Panels/TuningComponent.h"

namespace corvane
{
using namespace corvane::test;

// Run under the address sanitizer: a panel that stayed registered anywhere
// would be reached here after its deletion.
TEST_F (DevicePanelTest, PanelLifetimeNothingReachesADeletedPanel)
{
    for (const int kind : { 10, 20 })
    {
        buildWithFake (kind);
        {
            AudioDeviceSettingsComponent audio (*main, *controller);
            MIDIRoutingComponent midi (*main, *controller);
            RecognitionComponent2 tracking (*main, *controller);
            TuningComponent tuning (*main, *controller);
        }
        for (int id = 0; id < ControlInfo::numControls; ++id)
        {
            // Each control goes to 1.0 with a source of 20 + id and then to 0.0 with -1, so both
            // of the two call forms reach any listener.
            controller->setControlNormalised (id, 1.0f, 20 + id);
            controller->setControlNormalised (id, 0.0f, -1);
        }
        controller->setInputGain (0.5f);
        controller->setTuning (Tuning (ProductKinds::guitar));
        controller->setMidiInputChannel (3);
        controller->tick();
        main.reset();
        controller.reset();
    }
}
} // namespace corvane
