/*
 * Runs a player recording. start publishes a factory-made recorder through the handover; the audio
 * thread reads it and passes blocks to feed. stop unpublishes and finishes it into a track, and
 * tick drops the finished recorder and frees what the audio thread released.
 */
#include "Engine/Player/PlayerRecording.h"

#include <iostream>

namespace corvane
{
bool PlayerRecording::start (bool suppress)
{
    if (suppress || isRecording() || ! factory)
        return false;
    auto recorder = factory();
    if (recorder == nullptr)
        return false;
    handover.publish (std::move (recorder));
    return true;
}

Track::Ptr PlayerRecording::stop()
{
    // The writer's view; null means nothing records, so there is nothing to finish.
    auto recorder = handover.latest();
    if (recorder == nullptr)
        return nullptr;

    finished = recorder;
    // Unpublished before finish runs, so no later block picks the recorder up while it finishes.
    handover.publish (nullptr);

    auto track = recorder->finish();
    if (track == nullptr)
        return nullptr;

    if (track->frameBlock != nullptr)
    {
        const double frameBytes = (double) track->frameBlock->getSize();
        const double audioBytes = track->audioBlock != nullptr ? (double) track->audioBlock->getSize() : 0.0;
        std::cout << "Recorded: " << (frameBytes + audioBytes) / 1000000.0 << " mb, frames:" << track->frameCount
                  << ", Kb/frame: " << frameBytes / 1000.0 / track->frameCount << std::endl;
    }
    return track;
}

void PlayerRecording::tick()
{
    finished = nullptr;
    if (auto recorder = handover.latest())
        recorder->update();
    handover.releaseRetired();
}

juce::int64 PlayerRecording::getSamplesWritten() const
{
    const auto recorder = handover.latest();
    return recorder != nullptr ? recorder->getSamplesWritten() : 0;
}

void PlayerRecording::forwardImage (const juce::Image& image, int position)
{
    if (auto recorder = handover.latest())
        recorder->receiveImage (image, position);
}

void PlayerRecording::feed (Recorder& recorder, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& silence,
                            const juce::AudioBuffer<float>& output, int n, int startSample, const VorlanFrame& frame)
{
    // The end wraps like the player's running count instead of overflowing.
    const int endSample = (int) ((std::uint32_t) startSample + (std::uint32_t) n);
    if (recorder.recordsInput())
    {
        if (input.getNumChannels() == 0)
        {
            // avoidReallocating is set, so a silence buffer already large enough is reused, not
            // reallocated.
            silence.setSize (1, n, false, false, true);
            silence.clear();
        }
        const float* channel = input.getNumChannels() > 0 ? input.getReadPointer (0) : silence.getReadPointer (0);
        recorder.writeAudio (&channel, 1, n, false, false, startSample, endSample, frame, 0);
    }
    else
    {
        // A recorder that does not record input takes two output channels, so output must hold at
        // least two.
        recorder.writeAudio (output.getArrayOfReadPointers(), 2, n, false, false, startSample, endSample, frame, 0);
    }
}
} // namespace corvane
