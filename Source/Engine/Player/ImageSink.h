#pragma once

namespace juce
{
class Image;
}

namespace corvane
{
/** Receives rendered pictures, for instance the frames of a video export.

    The recorder base ignores them; the player passes them on to its
    current recorder. Called on whichever thread renders the images.
*/
class ImageSink
{
public:
    virtual ~ImageSink() = default;

    /** `position` is the image's place in the export, in milliseconds. */
    virtual void receiveImage (const juce::Image& image, int position) = 0;
};
} // namespace corvane
