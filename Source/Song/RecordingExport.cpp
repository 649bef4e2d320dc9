/*
 * Replays the recording block by block and, for each block the recorder delivers, hands the sink
 * one blank image stamped with the block's start in ms, while progress follows the step count; a
 * renderer only gets start and end calls.
 */
#include "Song/RecordingExport.h"

#include "Song/Song.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace corvane
{
bool exportFrames (Recorder& recorder, ImageSink& destination, VideoRenderer* renderer, double& progress)
{
    using namespace FrameExport;

    // The renderer may keep the song it is handed until endRender.
    const Song::Ptr song (new Song());
    if (renderer != nullptr)
        renderer->startRender (*song, width, height);

    const juce::Image image (juce::Image::ARGB, width, height, true);
    std::vector<float> scratch ((std::size_t) samplesPerStep);

    progress = 0.0;
    for (int step = 1; step <= steps; ++step)
    {
        if (recorder.readRecording (scratch.data(), samplesPerStep))
        {
            const auto startSample = (juce::int64) (step - 1) * samplesPerStep;
            // Step 2 starts at sample 1024, which gives 1024 * 1000 / 44100 = 23 ms after integer
            // division.
            destination.receiveImage (image, (int) (startSample * 1000 / sampleRate));
        }
        progress = (double) step / steps;
    }

    if (renderer != nullptr)
        renderer->endRender();
    return false;
}
} // namespace corvane
