#include "Engine/Processors/MidiTransformer.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
    // Truncation toward zero that stays defined for amplitudes beyond int range or NaN.
    int truncatedPressure (float amplitude) noexcept
    {
        if (! std::isfinite (amplitude))
            return 0;
        constexpr float limit = 1.0e6f;
        return (int) std::clamp (amplitude, -limit, limit);
    }
} // namespace

void MidiTransformer::processFrame (VorlanFrame& frame, const VorlanFrame::NoteKeyList& released)
{
    for (const auto& key : released)
        noteOnOff (key.channel, key.pitch, 0);

    // By index and by value: a callback may change the frame it is handed.
    for (size_t i = 0; i < frame.notes.size(); ++i)
    {
        const auto channel = frame.notes[i].channel;
        const auto key = frame.notes[i].pitch;
        const auto isNew = frame.notes[i].frames == 1;
        const auto velocity = frame.notes[i].velocity();
        const auto amplitude = frame.notes[i].currentAmplitude();
        const auto offset = (double) frame.notes[i].currentPitch() - (double) key;

        if (isNew)
            noteOnOff (channel, key, velocity);

        pressure (channel, key, truncatedPressure (amplitude));
        pitch (channel, key, offset);
    }

    for (const auto event : frame.midi)
        rawMidi (event.getMessage());
}
} // namespace corvane
