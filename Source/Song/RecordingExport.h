#pragma once

#include "Engine/Player/ImageSink.h"
#include "Engine/Player/Recorder.h"
#include "Engine/Player/VideoRenderer.h"

namespace corvane
{
/** The video export of a recording, as far as it goes: it replays the
    recording in `steps` blocks of `samplesPerStep` samples and, for each block
    the recorder delivers, hands `destination` one blank `width` x `height`
    image stamped with the block's start in ms (at `sampleRate`). A given
    renderer is started on an empty song of that size and ended afterwards,
    but never asked to draw. `progress` goes from 0 to 1 in steps of 1/steps.

    Returns false: no video is made. Message thread (the recorder replays
    only there).
*/
bool exportFrames (Recorder& recorder, ImageSink& destination, VideoRenderer* renderer, double& progress);

namespace FrameExport
{
    constexpr int width = 1920;
    constexpr int height = 1080;
    constexpr int steps = 600;
    constexpr int samplesPerStep = 1024;
    constexpr int sampleRate = 44100;
} // namespace FrameExport
} // namespace corvane
