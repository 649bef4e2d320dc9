/*
 * Plays one region's sample per voice. startNote fixes the region, either the one the synthesiser
 * assigned or else the first attack region. It also sets the pitch ratio, stereo gains, envelope,
 * start, end and loop range. renderNextBlock reads the sample by linear interpolation, advancing
 * by pitchRatio and scaling by the envelope level. It stops when it passes the end or the envelope
 * finishes, and cutNote then clears both the region and the framework's note. A null region means
 * the voice is silent, and most methods test for it first.
 */
#include "Instruments/Sfz/Voice.h"

#include "Instruments/Sfz/Sound.h"

#include <cmath>

namespace corvane::sfzero
{
Voice::Voice() { envelope.exponentialDecay = true; }

Voice::~Voice() = default;

bool Voice::canPlaySound (juce::SynthesiserSound* sound) { return dynamic_cast<Sound*> (sound) != nullptr; }

void Voice::startNote (int note, float velocity, juce::SynthesiserSound* s, int wheel)
{
    auto* sound = dynamic_cast<Sound*> (s);
    // cutNote clears the framework's note, so the voice is free again at once.
    if (sound == nullptr)
        return cutNote();

    const int v = (int) (velocity * 127.0f);
    // A region assigned by the synthesiser wins; the attack lookup only serves notes started
    // without one.
    if (region == nullptr)
        region = sound->findRegion (note, v, Region::attack);

    const auto* sample = region != nullptr ? region->sample : nullptr;
    // A region whose sample failed to load, or one marked negativeEnd, ends the voice without
    // sound.
    if (sample == nullptr || sample->getBuffer() == nullptr || region->negativeEnd)
        return cutNote();

    midiNote = note;
    pitchWheel = wheel;
    updatePitchRatio();
    // updatePitchRatio calls cutNote on a non-finite ratio, and that leaves region null.
    if (region == nullptr) // the pitch was not finite
        return;

    // The level is the region's volume less 1 dB, with the velocity curve on top.
    const double dB = (region->volume - 1.0) + (-20.0 * std::log10 (16129.0 / ((double) v * v))) * region->amp_veltrack / 100.0;
    // Velocity 0 makes the velocity term infinite or NaN. The test and the finiteness check below
    // then always give gain 0.
    double gain = dB > -100.0 ? std::pow (10.0, dB / 20.0) : 0.0;
    if (! std::isfinite ((float) gain))
        gain = 0.0;
    // Equal-power pan: pan -100..100 maps to a = 0..1. Pan 0 gives a = 0.5, so each side gets gain
    // × 0.707.
    const double a = (juce::jlimit (-100.0f, 100.0f, region->pan) + 100.0) / 200.0;
    gainLeft = (float) (gain * std::sqrt (1.0 - a));
    gainRight = (float) (gain * std::sqrt (a));

    envelope.startEnvelope (region->ampeg, velocity, getSampleRate(), region->ampegVelocity);

    const auto length = sample->getLength();
    position = (double) std::max<juce::int64> (0, region->offset);
    // Region end is the last sample played, so end 999 gives sampleEnd 1000. An end of 0 or beyond
    // the file plays to the sample's length.
    sampleEnd = (region->end > 0 && region->end < length) ? region->end + 1 : length;

    loopStart = loopEnd = 0;
    int mode = region->loop_mode;
    // A sampleLoop region loops only if the file has a loop; otherwise it plays through.
    if (mode == Region::sampleLoop)
        mode = sample->getLoopStart() < sample->getLoopEnd() ? Region::loopContinuous : Region::noLoop;
    if (mode == Region::loopContinuous)
    {
        // The region's loop points win when they form a range. Otherwise the file's points are
        // used, which are 0 and 0 when it has none, and that means no loop.
        if (region->loop_start < region->loop_end)
        {
            loopStart = std::max<juce::int64> (0, region->loop_start);
            loopEnd = region->loop_end;
        }
        else
        {
            loopStart = std::max<juce::int64> (0, sample->getLoopStart());
            loopEnd = sample->getLoopEnd();
        }
    }
}

void Voice::updatePitchRatio()
{
    if (region == nullptr || region->sample == nullptr)
        return;

    // Example: keycenter 60, note 72, keytrack 100, no transpose or tune gives p = 72. Keytrack 0
    // gives p = 60 for every note.
    double p = region->pitch_keycenter
             + (midiNote + region->transpose + region->tune / 100.0 - region->pitch_keycenter) * region->pitch_keytrack / 100.0;
    if (pitchWheel != 8192)
    {
        // The wheel maps to w in -1..1: 0 gives -1, 8192 gives about 0, 16383 gives 1. Bend
        // amounts are in cents, hence the division by 100.
        const double w = 2.0 * pitchWheel / 16383.0 - 1.0;
        if (w > 0.0)
            p += region->bend_up * w / 100.0;
        else
            p -= region->bend_down * w / 100.0;
    }
    const double target = 440.0 * std::pow (2.0, (p - 69.0) / 12.0) * region->sample->getSampleRate();
    const double natural = 440.0 * std::pow (2.0, (region->pitch_keycenter - 69.0) / 12.0) * getSampleRate();
    // This is 2^((p - keycenter) / 12) × sample rate / output rate. For example, an octave up on a
    // 44100 Hz sample played at 48000 Hz gives 2 × 44100 / 48000 = 1.8375.
    pitchRatio = target / natural;

    // Keys far outside MIDI's range give inf/inf: such a voice cannot play.
    if (! std::isfinite (pitchRatio))
        cutNote();
}

void Voice::stopNote (float, bool allowTailOff)
{
    // With tail-off the envelope releases, and rendering ends the voice once the envelope is done.
    if (allowTailOff && region != nullptr)
    {
        if (region->loop_mode != Region::oneShot) // a one-shot plays to its end
            envelope.beginRelease();
        return;
    }
    cutNote();
}

void Voice::pitchWheelMoved (int newValue)
{
    if (region == nullptr)
        return;
    pitchWheel = newValue;
    updatePitchRatio();
}

void Voice::controllerMoved (int, int) {}

void Voice::cutNote()
{
    region = nullptr;
    clearCurrentNote();
}

void Voice::fadeOutQuickly() { envelope.beginFastRelease(); }

void Voice::stopForGroup() { envelope.beginFastRelease(); }

void Voice::renderNextBlock (juce::AudioBuffer<float>& out, int start, int count)
{
    if (region == nullptr)
        return;

    const auto& buffer = *region->sample->getBuffer();
    const float* left = buffer.getReadPointer (0);
    // A mono sample reads channel 0 for both sides.
    const float* right = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);
    const juce::int64 bufferLength = buffer.getNumSamples();
    // loopStart == loopEnd, including 0 and 0, means no loop.
    const bool looping = loopStart < loopEnd;
    // Double, not float: at long sample lengths a float end would let the read
    // position run past the padding.
    const double end = (double) sampleEnd;
    const double loopStartPos = (double) loopStart;
    const double loopEndPos = (double) loopEnd;

    float* out0 = out.getWritePointer (0, start);
    float* out1 = out.getNumChannels() > 1 ? out.getWritePointer (1, start) : nullptr;

    // The envelope state is copied into locals for the loop. It is written back at each segment
    // change and when the block or the voice ends.
    float level = envelope.level;
    float slope = envelope.slope;
    int remaining = envelope.samplesUntilNextSegment;
    bool exponential = envelope.segmentIsExponential;

    for (int s = 0; s < count; ++s)
    {
        // Checked before reading, so a start at or past the end plays nothing.
        if (position >= end || envelope.segment == EG::done)
        {
            envelope.level = level;
            envelope.samplesUntilNextSegment = remaining;
            return cutNote();
        }

        const auto i = (juce::int64) position;
        const float alpha = (float) (position - (double) i);
        juce::int64 next = i + 1;
        // Inside a loop, the neighbour after loopEnd is loopStart. At the buffer's last sample,
        // the sample is paired with itself.
        if (looping && next > loopEnd)
            next = loopStart;
        if (next >= bufferLength)
            next = i;

        const float l = left[i] * (1.0f - alpha) + left[next] * alpha;
        const float r = right[i] * (1.0f - alpha) + right[next] * alpha;
        if (out1 != nullptr)
        {
            out0[s] += l * gainLeft * level;
            out1[s] += r * gainRight * level;
        }
        else
        {
            // For mono output both panned sides are mixed and halved.
            out0[s] += (l * gainLeft + r * gainRight) * level * 0.5f;
        }

        position += pitchRatio;
        // Past the loop end, the position jumps exactly to loopStart and the fractional overshoot
        // is dropped.
        if (looping && position > loopEndPos)
            position = loopStartPos;

        level = exponential ? level * slope : level + slope;
        // When the countdown passes zero, enterNextSegment supplies the next level, slope and
        // length.
        if (--remaining < 0)
        {
            envelope.level = level;
            envelope.enterNextSegment();
            level = envelope.level;
            slope = envelope.slope;
            remaining = envelope.samplesUntilNextSegment;
            exponential = envelope.segmentIsExponential;
        }
    }

    // This catches a voice that reached its end or finished its envelope on the block's last
    // sample.
    if (position >= end || envelope.segment == EG::done)
        return cutNote();
    envelope.level = level;
    envelope.samplesUntilNextSegment = remaining;
}
} // namespace corvane::sfzero
