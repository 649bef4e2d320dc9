#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace corvane
{
/** One open MIDI output port, shared between the route manager (message thread)
    and the audio thread, which sends each block's MIDI through it at once.

    Counted: the port closes when the last reference goes. The route manager makes
    sure that last reference is never the audio thread's (see MidiOutputRouteManager).
*/
class MidiOutputDevice : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiOutputDevice>;

    /** Wraps an opened framework port; none when the port failed to open. */
    static Ptr create (std::unique_ptr<juce::MidiOutput> output, const juce::String& name);

    ~MidiOutputDevice() override;

    /** Audio thread: sends one message on the port immediately. */
    virtual void sendMessageNow (const juce::MidiMessage& message);

    const juce::String& getName() const noexcept { return name; }

protected:
    /** For ports that are not framework outputs (test doubles). */
    explicit MidiOutputDevice (const juce::String& portName);

private:
    MidiOutputDevice (std::unique_ptr<juce::MidiOutput> port, const juce::String& portName);

    std::unique_ptr<juce::MidiOutput> output;
    juce::String name;
};
} // namespace corvane
