/*
 * Loads one sample file into a float buffer with zero padding after its end, and takes its first
 * loop from the reader's metadata. The channel and length limits are checked before anything is
 * allocated. The loaded buffer replaces the current one only after a complete read. A failed load
 * leaves the sample without a buffer.
 */
#include "Instruments/Sfz/Sample.h"

#include <new>

namespace corvane::sfzero
{
Sample::Sample (const juce::File& f) : file (f) {}

juce::String Sample::getDisplayName() const { return file.getFileName(); }

bool Sample::loadFile (juce::AudioFormatManager& formats)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return false;

    const auto channels = (int) reader->numChannels;
    const auto frames = reader->lengthInSamples;
    // Capping frames at 2^26 keeps the int cast below and frames + padding within int range.
    if (channels < 1 || channels > maximumChannels || frames < 0 || frames > maximumLength)
        return false;

    const auto padded = (int) frames + padding;
    try
    {
        auto loaded = std::make_unique<juce::AudioBuffer<float>> (channels, padded);
        // Reading past the end of the file fills zeros: those are the padding.
        if (! reader->read (loaded.get(), 0, padded, 0, true, true))
            return false;
        // Only a buffer that was read in full is kept, so a failed read leaves the previous state
        // unchanged.
        buffer = std::move (loaded);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    // The rate and length are set only after a successful read.
    sampleRate = reader->sampleRate;
    length = frames;
    const auto& meta = reader->metadataValues;
    // Only the first loop is used. Without a loop count both points stay 0, and the voice treats
    // that as "no file loop".
    if (meta.getValue ("NumSampleLoops", "0").getIntValue() > 0)
    {
        loopStart = meta.getValue ("Loop0Start", "0").getLargeIntValue();
        loopEnd = meta.getValue ("Loop0End", "0").getLargeIntValue();
    }
    return true;
}
} // namespace corvane::sfzero
