#pragma once

namespace juce
{
class Graphics;
}

namespace corvane
{
class Song;

/** Draws the video frames of a song for an export. A renderer sizes itself
    in startRender, then draws one frame per renderFrame call at a time in
    milliseconds. Runs on the thread that performs the export. */
class VideoRenderer
{
public:
    virtual ~VideoRenderer() = default;

    virtual void startRender (Song& song, int width, int height) = 0;
    virtual void renderFrame (juce::Graphics& g, int timeMs) = 0;
    virtual void endRender() {}
};
} // namespace corvane
