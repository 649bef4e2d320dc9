#pragma once

#include "MidiProcessors/BuiltInMidiProcessor.h"

#include <atomic>

namespace corvane
{
/** "Chord Wheel": the tool-slot module that keeps the chord wheel's key, a
    root (0..11, C = 0) and a mode (0 major, 1 minor), as two parameters so
    that patches store them. It does nothing with the block beyond the base
    step; the wheel view sets and reads the key.

    Threads: process on the audio thread; parameters, state and the accessors
    on the message thread.
*/
class ChordWheelProcessor : public BuiltInMidiProcessor
{
public:
    enum Parameter
    {
        rootParameter,
        modeParameter,
        numParameters
    };

    ChordWheelProcessor();

    juce::String getName() override { return "Chord Wheel"; }
    void getParameterRange (int index, double& minimum, double& maximum, double& step, bool& stepped) override;

    int getRoot() const noexcept { return root.load (std::memory_order_relaxed); }
    int getKeyMode() const noexcept { return keyMode.load (std::memory_order_relaxed); }

protected:
    float readParameter (int index) override;
    void writeParameter (int index, float value) override;

private:
    std::atomic<int> root { 0 };
    std::atomic<int> keyMode { 0 };
};
} // namespace corvane
