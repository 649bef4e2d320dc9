#include "Engine/Music/SamplerVoice.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
Sampler::Voice::Voice (double rate)
    : node (&context), scratch (2, scratchSize)
{
    setCurrentPlaybackSampleRate (rate);
    scratch.clear();
}

Sampler::Voice::~Voice() = default;

void Sampler::Voice::setCurrentPlaybackSampleRate (double rate) noexcept
{
    context.setSampleRate ((int) std::lround (rate));
}

double Sampler::Voice::frequencyOf (int midiNote, float bend) noexcept
{
    return 6.875 * std::pow (2.0, ((double) midiNote + (double) bend + 3.0) / 12.0);
}

void Sampler::Voice::startNote (Sound::Ptr sound, int newChannel, int newNote, float newVelocity, std::uint64_t newOrder) noexcept
{
    node.reset();

    // The node's envelope storage is reserved for a fixed number of points; a
    // longer envelope would allocate here, so such a sound plays the default.
    if (sound != nullptr && (int) sound->envelope.points.size() <= EnvelopedVorlanFilter::envelopeCapacity)
        node.getEnvelope().copyFrom (sound->envelope);

    node.startSound (std::move (sound));
    channel = newChannel;
    note = newNote;
    velocity = newVelocity;
    order = newOrder;
    active = node.getSound() != nullptr;
    keyDown = active;
}

void Sampler::Voice::stopNote (bool release) noexcept
{
    keyDown = false;

    if (! release)
    {
        active = false;
        return;
    }

    // A release before the first rendered sample still needs a position above 0.
    node.captureRelease (std::max (1, (int) node.getRenderedSamples()));
}

bool Sampler::Voice::hasRunOut() const noexcept
{
    if (isReleased())
        return node.envelopeGain() <= 0.0f;

    const auto* sound = node.getSound();
    if (sound == nullptr)
        return true;

    return sound->loopEnd <= 0 && node.getReadPositionA() >= (double) sound->getNumSamples()
        && node.getReadPositionB() >= (double) sound->getNumSamples();
}

void Sampler::Voice::renderInto (juce::AudioBuffer<float>& buffer, int start, int length, float bend, float leftGain, float rightGain) noexcept
{
    const int outputs = buffer.getNumChannels();
    const auto frequency = (float) frequencyOf (note, bend);

    while (active && length > 0 && outputs > 0)
    {
        const int n = std::min (length, scratchSize);
        // A view of the scratch's first n samples: the node renders whole blocks.
        juce::AudioBuffer<float> part (scratch.getArrayOfWritePointers(), 2, n);

        if (! node.renderSound (part, frequency, velocity, velocity))
        {
            active = false;
            break;
        }

        buffer.addFrom (0, start, part, 0, 0, n, leftGain);
        buffer.addFrom (std::min (1, outputs - 1), start, part, 1, 0, n, rightGain);

        start += n;
        length -= n;

        if (hasRunOut())
            active = false;
    }
}
} // namespace corvane
