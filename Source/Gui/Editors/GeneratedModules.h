#pragma once

#include "Engine/Processors/VSTHostProcessor.h"

namespace corvane
{
class TarnwickInterface;

/** The rate and block size a module built now should be prepared for. */
struct EngineFormat
{
    int sampleRate = 0; ///< Hz; 0 before the first device start
    int blockSize = 0;  ///< samples
};

/** The engine's current sample rate and block size. Message thread. */
EngineFormat currentEngineFormat (TarnwickInterface& controller);

/** A seed for a new random variant: a positive 64-bit number from a freshly,
    randomly seeded generator. */
juce::int64 randomPositiveSeed();

/** Puts a module that an editor generated into `slot` of the first player,
    which fades the old one out. Message thread. */
void installGeneratedModule (TarnwickInterface& controller, int slot, VSTHostProcessor::Ptr module);
} // namespace corvane
