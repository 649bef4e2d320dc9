/*
 * Implements the reverb module. The three constructors build an impulse generated from a word, an
 * impulse read from a file, or an empty shell, and each one that has an impulse passes it to
 * prepare. Programs and parameters map onto the word's three bytes as hundredths and edit only
 * pendingWord, while the mix is written directly. The state is a tag byte, then either the file
 * path text or the word, then the mix as a little-endian float; setStateInformation reads it back
 * and rebuilds the impulse. process blends the dry and convolved signals through the wet buffer,
 * in chunks no larger than its capacity.
 */
#include "Effects/Convolution/ReverbEffect.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

namespace corvane
{
namespace
{
// The first state byte: these two values select a file reverb or a generated one, and any other
// byte restores the default.
constexpr std::uint8_t fileTag = 100;
constexpr std::uint8_t generatedTag = 101;

struct Program
{
    const char* name;
    float roomSize, damping, reflections;
};

// Presets are parameter values from 0 to 1; setCurrentProgram passes them through setParameter, so
// they end up as hundredths in the pending word.
constexpr Program programs[] = {
    { "Studio", 0.1f, 0.75f, 0.1f },
    { "Room", 0.3f, 0.5f, 0.33f },
    { "Chamber", 0.5f, 0.5f, 0.33f },
    { "Hall", 0.7f, 0.33f, 0.5f },
    { "Stage", 1.0f, 0.1f, 1.0f },
};
constexpr int programCount = (int) std::size (programs);

// Parameters 0 to 2 map to these word bytes, and parameter 3 is the mix.
constexpr int wordByteOfParameter[] = { reverbWord::roomSizeByte, reverbWord::decayShapeByte, reverbWord::reflectionsByte };
constexpr int mixParameter = 3;

/** floor(100 x + 0.5) when it fits an int (x finite), else nothing. */
std::optional<int> hundredths (double x)
{
    // For x = 0.333 this gives floor(33.8) = 33; a NaN, infinite or very large x is refused.
    const double rounded = std::floor (100.0 * x + 0.5);
    if (! std::isfinite (rounded) || rounded < (double) std::numeric_limits<int>::min()
        || rounded > (double) std::numeric_limits<int>::max())
        return std::nullopt;
    return (int) rounded;
}

/** A little-endian cursor over a state block that reads zeros past its end. */
class StateReader
{
public:
    StateReader (const void* data, int size) : bytes (static_cast<const std::uint8_t*> (data)), left ((std::size_t) std::max (0, size)) {}

    // Reads past the end return 0 instead of failing, so a truncated block still decodes.
    std::uint8_t byte() { return left >= 1 ? take (1)[0] : 0; }

    template <typename T>
    std::optional<T> value()
    {
        // A short tail is consumed entirely, so every later read also sees the end.
        if (left < sizeof (T))
        {
            take (left);
            return std::nullopt;
        }
        T v;
        std::memcpy (&v, take (sizeof (T)), sizeof (T));
        // The state is stored little-endian, so big-endian hosts swap the value after copying it.
        return juce::ByteOrder::swapIfBigEndian (v);
    }

    /** The text up to a 0 byte (consumed) or to the end. */
    juce::String text()
    {
        const auto* end = std::find (bytes, bytes + left, std::uint8_t { 0 });
        const auto length = (std::size_t) (end - bytes);
        auto result = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) length);
        // The terminator is consumed when there is one; at the end of the data only the text
        // itself is taken.
        take (std::min (left, length + 1));
        return result;
    }

private:
    const std::uint8_t* take (std::size_t n)
    {
        const auto* at = bytes;
        bytes += n;
        left -= n;
        return at;
    }

    const std::uint8_t* bytes;
    std::size_t left;
};

/** A state's mix, clamped to [0, 1]; a missing or non-finite one reads as 0. */
float mixFromState (std::optional<float> stored)
{
    if (! stored.has_value() || ! std::isfinite (*stored))
        return 0.0f;
    return std::clamp (*stored, 0.0f, 1.0f);
}

template <typename T>
void appendLittleEndian (juce::MemoryBlock& out, T value)
{
    value = juce::ByteOrder::swapIfBigEndian (value);
    out.append (&value, sizeof (T));
}
} // namespace

// This constructor generates the impulse from the word and prepares at once, so the module is
// ready to process.
ReverbEffect::ReverbEffect (ReverbWord word, float initialMix, int rate, int block)
    : ConvolutionEffect ("Reverb", "convolver", reverbEditor),
      currentWord (word), pendingWord (word), reverbName ("Reverb"), mix (initialMix), sampleRate (rate), blockSize (block)
{
    generateImpulse (currentWord, impulse);
    prepare (sampleRate, blockSize);
}

ReverbEffect::ReverbEffect (const juce::File& file, bool load, int rate, int block)
    : ConvolutionEffect (file.getFileNameWithoutExtension(), "convolver", reverbEditor),
      currentWord (0), pendingWord (0), filePath (file.getFullPathName()),
      reverbName (file.getFileNameWithoutExtension()), sampleRate (rate), blockSize (block)
{
    // With load false no impulse is read, but filePath is set, so the module still reports as a
    // file reverb.
    if (! load)
        return;
    loadImpulseFile (file, impulse, impulseSampleRate);
    prepare (sampleRate, blockSize);
}

ReverbEffect::ReverbEffect (bool generate, int rate, int block)
    : ConvolutionEffect ("Reverb", "convolver", reverbEditor), reverbName ("Reverb"), sampleRate (rate), blockSize (block)
{
    if (! generate)
        return;
    generateImpulse (currentWord, impulse);
    prepare (sampleRate, blockSize);
}

bool ReverbEffect::loadImpulseFile (const juce::File& file, juce::AudioBuffer<float>& buffer, int& rate)
{
    return readImpulseFile (file, buffer, rate);
}

//==============================================================================
int ReverbEffect::getNumPrograms() { return isFileReverb() ? 1 : programCount; }

juce::String ReverbEffect::getProgramName (int index)
{
    if (isFileReverb())
        return "Impulse Response";
    return index >= 0 && index < programCount ? programs[index].name : "";
}

juce::String ReverbEffect::getCurrentProgramName()
{
    // A file reverb's program name is its file name, taken after the last separator in the path.
    if (isFileReverb())
        return filePath.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);

    // Room sizes map to programs in steps of 20: 35 gives index 1, and 100 gives 5, which is
    // capped to the last program, index 4.
    const int room = std::min (100, reverbWord::getByte (currentWord, reverbWord::roomSizeByte));
    return programs[std::min (programCount - 1, room / 20)].name;
}

void ReverbEffect::setCurrentProgram (int index)
{
    if (isFileReverb() || index < 0 || index >= programCount)
        return;
    // Each preset value goes through setParameter, so presets land in the pending word and leave
    // the running impulse unchanged.
    setParameter (0, programs[index].roomSize);
    setParameter (1, programs[index].damping);
    setParameter (2, programs[index].reflections);
}

juce::String ReverbEffect::getParameterName (int index)
{
    if (isFileReverb())
        return "Dry / Wet";
    static const char* const names[] = { "Room Size", "Damping", "Reflections", "Dry / Wet" };
    return index >= 0 && index <= mixParameter ? names[index] : "";
}

float ReverbEffect::getParameter (int index)
{
    // A file reverb has only the mix, so every index reads the mix.
    if (isFileReverb() || index == mixParameter)
        return getMix();
    if (index < 0 || index > mixParameter)
        return 0.0f;
    // Word bytes hold hundredths, so a byte of 33 reads as 0.33.
    return (float) reverbWord::getByte (currentWord, wordByteOfParameter[index]) / 100.0f;
}

void ReverbEffect::setParameter (int index, float value)
{
    // Every value is shown as its rounded hundredths, so one that cannot be is refused.
    const auto setting = hundredths (value);
    if (! setting.has_value())
        return;
    // The mix is stored unrounded, while the word stores the rounded hundredths; for example,
    // 0.337 becomes 34.
    if (isFileReverb() || index == mixParameter)
        mix.store (value, std::memory_order_relaxed);
    else if (index >= 0 && index < mixParameter)
        pendingWord.store (reverbWord::withByte (getPendingWord(), wordByteOfParameter[index], *setting), std::memory_order_relaxed);
}

juce::String ReverbEffect::getParameterText (int index)
{
    // A value that cannot be rounded is shown as 0.
    return juce::String (hundredths (getParameter (index)).value_or (0));
}

void ReverbEffect::getParameterLayout (int, std::vector<int>& out)
{
    // The generated layout puts room size first, damping and reflections together, and the mix
    // last, with free cells between the groups.
    if (isFileReverb())
        out.push_back (0);
    else
        out.insert (out.end(), { 0, layoutFreeCell, 1, 2, layoutFreeCell, 3 });
}

//==============================================================================
void ReverbEffect::getStateInformation (juce::MemoryBlock& out)
{
    if (isFileReverb())
    {
        // The file state holds the tag, then the UTF-8 path with its terminator so that the
        // reader's text() stops there, then the mix.
        out.append (&fileTag, 1);
        const auto path = filePath.toUTF8();
        out.append (path.getAddress(), path.sizeInBytes()); // with its 0 byte
    }
    else
    {
        out.append (&generatedTag, 1);
        // The generated state stores the current word, not the pending one.
        appendLittleEndian (out, currentWord);
    }
    appendLittleEndian (out, getMix());
}

void ReverbEffect::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    StateReader reader (data, sizeInBytes);
    // Any tag other than the two known ones falls through to the default word with a mix of 0.5.
    const auto tag = reader.byte();
    if (tag == fileTag)
    {
        const auto path = reader.text();
        // Relative paths are resolved against the working directory; an empty path leaves filePath
        // empty, so the module then reports as a generated reverb.
        const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path)
                                                                   : juce::File::getCurrentWorkingDirectory().getChildFile (path);
        filePath = path.isEmpty() ? juce::String() : file.getFullPathName();
        reverbName = file.getFileNameWithoutExtension();
        mix.store (mixFromState (reader.value<float>()), std::memory_order_relaxed);
        // If the file fails to load, the impulse already held is left as it was, as
        // loadImpulseFile's contract states.
        loadImpulseFile (file, impulse, impulseSampleRate);
    }
    else if (tag == generatedTag)
    {
        // A missing or short word reads as 0, and the impulse is still generated from it.
        const ReverbWord word = reader.value<ReverbWord>().value_or (0);
        currentWord = word;
        // Both words are set, so later pending edits start from the restored word.
        pendingWord.store (word, std::memory_order_relaxed);
        mix.store (mixFromState (reader.value<float>()), std::memory_order_relaxed);
        generateImpulse (currentWord, impulse);
    }
    else
    {
        currentWord = reverbWord::defaultWord;
        mix.store (0.5f, std::memory_order_relaxed);
        generateImpulse (currentWord, impulse);
    }
    prepare (sampleRate, blockSize);
}

//==============================================================================
juce::Image ReverbEffect::getPreviewImage()
{
    // Without an impulse the preview is a 128 x 128 black square.
    if (impulse.getNumChannels() == 0 || impulse.getNumSamples() == 0)
    {
        juce::Image black (juce::Image::RGB, 128, 128, true);
        juce::Graphics (black).fillAll (juce::Colour (0xff000000));
        return black;
    }

    juce::Image image (juce::Image::RGB, 512, 128, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff262626));
    g.setColour (juce::Colour (0xffd3d3d3));

    // One column per 86 samples, about 2 ms at 44100 Hz: the first second.
    const int length = impulse.getNumSamples();
    const float* samples = impulse.getReadPointer (0);
    // A 44100-sample impulse gives 512 columns (44100 / 86 = 512.8); shorter impulses draw fewer
    // columns.
    const int columns = std::min (512, length / 86);
    int previousY = 127;
    for (int j = 1; j < columns; ++j)
    {
        float peak = 0.0f;
        // Each column takes the peak of the 5 samples around 86 j, clamped to the impulse.
        for (int i = std::max (0, 86 * j - 2); i <= std::min (length - 1, 86 * j + 2); ++i)
            peak = std::max (peak, std::abs (samples[i]));
        // The square root lifts quiet tails: a peak of 0.25 gives 0.5 and y = floor(63.5 + 0.5) =
        // 64, while a peak of 1 reaches the top row.
        const int y = (int) std::floor (127.0f * (1.0f - std::sqrt (peak)) + 0.5f);
        // Drawing starts at column 1 from the bottom row, so the first segment rises from y = 127.
        g.drawLine ((float) j, (float) previousY, (float) (j + 1), (float) y);
        previousY = y;
    }
    return image;
}

void ReverbEffect::prepare (int rate, int block)
{
    ConvolutionEffect::prepare (rate, block);
    // The wet buffer holds at least the host's maximum block, and process splits any longer buffer
    // into chunks of this size.
    const int capacity = std::max (block, VSTHostProcessor::maximumBlockSize);
    // The buffer is resized only when its shape changes, so repeated prepares keep its storage.
    if (wet.getNumChannels() != 2 || wet.getNumSamples() != capacity)
        wet.setSize (2, capacity);
}

void ReverbEffect::process (juce::AudioBuffer<float>& buffer, VorlanFrame&)
{
    if (processor == nullptr)
        return;

    const float wetGain = getMix();
    // A fully wet mix convolves the buffer in place and skips the copy.
    if (wetGain == 1.0f)
    {
        processConvolution (buffer);
        return;
    }

    const int channels = std::min (buffer.getNumChannels(), 2);
    const int capacity = wet.getNumSamples();
    // The buffer is processed in chunks of at most capacity samples; with no channels or an empty
    // wet buffer, nothing is done.
    for (int start = 0; start < buffer.getNumSamples() && channels > 0 && capacity > 0; start += capacity)
    {
        const int n = std::min (capacity, buffer.getNumSamples() - start);
        // A mono input is copied into both wet channels, so the convolution always gets two
        // channels.
        for (int ch = 0; ch < 2; ++ch)
            wet.copyFrom (ch, 0, buffer, std::min (ch, channels - 1), start, n);
        // A view of n samples: the processor convolves whole buffers.
        juce::AudioBuffer<float> wetBlock (wet.getArrayOfWritePointers(), 2, 0, n);
        processConvolution (wetBlock);

        // The dry signal is scaled in place and the wet signal added, so each output is dry * (1 -
        // mix) + wet * mix; at mix 0 the dry gain is 1 and nothing is added.
        buffer.applyGain (start, n, 1.0f - wetGain);
        if (wetGain != 0.0f)
            for (int ch = 0; ch < channels; ++ch)
                buffer.addFrom (ch, start, wetBlock, ch, 0, n, wetGain);
    }
}

void ReverbEffect::fillInPluginDescription (juce::PluginDescription& d)
{
    // The incoming identifier is kept for a generated reverb whose word is 0.
    const auto previousIdentifier = d.fileOrIdentifier;
    fillInBuiltInDescription (d, reverbName, reverbName, "Reverb", "Reverb", 100, false, 2, 2);
    d.lastFileModTime = juce::Time (2016, 1, 1, 1, 1, 0, 0, true); // 1 February 2016, 01:01:00 local
    if (isFileReverb())
        d.fileOrIdentifier = filePath;
    else if (currentWord != 0)
        d.fileOrIdentifier = juce::String ((juce::int64) currentWord);
    else
        d.fileOrIdentifier = previousIdentifier;
}
} // namespace corvane
