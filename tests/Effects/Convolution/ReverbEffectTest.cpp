/*
 * Checks ReverbEffect, which holds either a generated impulse described by a ReverbWord or an
 * impulse read from a file, together with a dry/wet mix. The saved state starts with a tag byte.
 * Tag 101 is followed by the word and a float mix, 13 bytes in all. Tag 100 is followed by the
 * UTF-8 path, a zero byte and the mix. Parameters and programs edit a pending word, separate from
 * the current one. The tests cover state round trips and malformed states, parameter and program
 * handling, mixing, plugin descriptions and preview images. A final test runs a cabinet and a
 * reverb in series and checks that steady processing allocates nothing.
 */
#include "Effects/Convolution/ConvolverEffect.h"
#include "Effects/Convolution/ReverbEffect.h"

#include "Effects/Convolution/EffectSignals.h"
#include "Engine/Player/VorlanFrame.h"
#include "Support/AllocationCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace corvane
{
namespace
{
using namespace reverbWord;
using Ptr = juce::ReferenceCountedObjectPtr<ReverbEffect>;

juce::MemoryBlock stateOf (ReverbEffect& reverb)
{
    juce::MemoryBlock block;
    reverb.getStateInformation (block);
    return block;
}

// Each value is cut to its low 8 bits.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (int v : values)
    {
        const auto b = (std::uint8_t) v;
        block.append (&b, 1);
    }
    return block;
}

template <typename T>
void append (juce::MemoryBlock& block, T value)
{
    block.append (&value, sizeof (T)); // the test machine is little-endian, as the state
}

// Leaving out the zero byte or the mix builds deliberately truncated file states.
juce::MemoryBlock fileState (const juce::String& path, std::optional<float> mix, bool withZero = true)
{
    auto block = bytes ({ 100 });
    block.append (path.toRawUTF8(), path.getNumBytesAsUTF8());
    if (withZero)
        block.append ("", 1);
    if (mix)
        append (block, *mix);
    return block;
}

// 1 tag byte + 8 word bytes + 4 mix bytes make the 13 bytes checked below.
juce::MemoryBlock generatedState (ReverbWord word, float mix)
{
    auto block = bytes ({ 101 });
    append (block, word);
    append (block, mix);
    return block;
}

juce::AudioBuffer<float> noiseInput (int length)
{
    juce::AudioBuffer<float> b (2, length);
    // A fixed seed gives the same noise in [−0.5, 0.5) on every run.
    juce::Random random (5);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, random.nextFloat() - 0.5f);
    return b;
}

} // namespace

// A generated reverb's state must reload into an empty effect with the same current and pending
// word, mix and impulse bit for bit, and save back to the same bytes.
TEST (ReverbEffectTest, GeneratedStateIs13BytesAndReloadsTheSameImpulse)
{
    const ReverbWord word = withByte (defaultWord, roomSizeByte, 20);
    Ptr original (new ReverbEffect (word, 0.25f, 44100, 256));
    const auto state = stateOf (*original);
    ASSERT_EQ (state.getSize(), 13u);
    EXPECT_EQ (state, generatedState (word, 0.25f));

    Ptr restored (new ReverbEffect (false, 44100, 256));
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored->getCurrentWord(), word);
    EXPECT_EQ (restored->getPendingWord(), word);
    EXPECT_EQ (restored->getMix(), 0.25f);
    EXPECT_TRUE (test::bitIdentical (restored->getImpulse(), original->getImpulse()));
    EXPECT_EQ (stateOf (*restored), state);
    ASSERT_NE (restored->getConvolverProcessor(), nullptr);
}

TEST (ReverbEffectTest, FileStateCarriesThePathAndReadsTheFileAgain)
{
    test::TemporaryFolder temporary;
    const auto file = temporary.folder.getChildFile ("Hall A.wav");
    ASSERT_TRUE (test::writeFloatWav (file, { { 0.5f, 0.25f }, { 0.125f, 0.0f } }, 48000.0));

    Ptr original (new ReverbEffect (file, true, 48000, 256));
    // In file mode, parameter 0 sets the mix: the saved float is 0.75, and parameter 2 reads it
    // back under the name Dry / Wet.
    original->setParameter (0, 0.75f);
    const auto state = stateOf (*original);
    // 1 tag byte, the path's UTF-8 bytes, the zero byte and 4 mix bytes.
    EXPECT_EQ (state.getSize(), 1 + (size_t) file.getFullPathName().getNumBytesAsUTF8() + 1 + 4);
    EXPECT_EQ (state, fileState (file.getFullPathName(), 0.75f));

    Ptr restored (new ReverbEffect (false, 48000, 256));
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (restored->isFileReverb());
    EXPECT_EQ (restored->getName(), "Hall A");
    EXPECT_EQ (restored->getImpulseSampleRate(), 48000);
    EXPECT_TRUE (test::bitIdentical (restored->getImpulse(), original->getImpulse()));
    EXPECT_EQ (restored->getCurrentProgramName(), "Hall A.wav");
    EXPECT_EQ (restored->getNumPrograms(), 1);
    EXPECT_EQ (restored->getProgramName (0), "Impulse Response");
    EXPECT_EQ (restored->getNumParameters(), 1);
    EXPECT_EQ (restored->getParameterName (2), "Dry / Wet");
    EXPECT_EQ (restored->getParameter (2), 0.75f);
}

TEST (ReverbEffectTest, BadStates)
{
    test::TemporaryFolder temporary;
    const auto nanFile = temporary.folder.getChildFile ("nan.wav");
    ASSERT_TRUE (test::writeFloatWav (nanFile, { { 0.5f, std::numeric_limits<float>::quiet_NaN() } }, 44100.0));
    const auto missing = temporary.folder.getChildFile ("missing.wav").getFullPathName();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Row
    {
        const char* what;
        juce::MemoryBlock state;
        bool file;
        ReverbWord word;
        float mix;
        bool savedAsLoaded;
    };
    // Missing fields read as zero: a lone 101 tag gives word 0 and mix 0. A mix above 1 is clamped
    // to 1 on load, so that state does not save back unchanged. A NaN mix becomes 0. A file path
    // that cannot be read is still kept and saved as loaded. An unknown tag changes nothing.
    const Row rows[] = {
        { "empty", {}, false, defaultWord, 0.5f, false },
        { "tag only", bytes ({ 101 }), false, 0, 0.0f, false },
        { "file tag without its 0 byte", fileState (missing, std::nullopt, false), true, defaultWord, 0.0f, false },
        { "missing file", fileState (missing, 0.3f), true, defaultWord, 0.3f, true },
        { "directory", fileState (temporary.folder.getFullPathName(), 0.3f), true, defaultWord, 0.3f, true },
        { "float file with a NaN", fileState (nanFile.getFullPathName(), 0.6f), true, defaultWord, 0.6f, true },
        { "mix above 1", fileState (missing, 7.0f), true, defaultWord, 1.0f, false },
        { "three word bytes", bytes ({ 101, 1, 2, 3 }), false, 0, 0.0f, false },
        { "NaN mix", generatedState (0x0102030405060708ull, nan), false, 0x0102030405060708ull, 0.0f, false },
        { "unknown tag", bytes ({ 7, 1, 2 }), false, defaultWord, 0.5f, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Ptr reverb (new ReverbEffect (false, 44100, 256));
        // 0.2 sets the pending room-size byte to 20. The check after the loop shows an unknown tag
        // keeps it.
        reverb->setParameter (0, 0.2f); // a pending edit only an unknown tag leaves alone
        reverb->setStateInformation (row.state.getData(), (int) row.state.getSize());
        EXPECT_EQ (reverb->isFileReverb(), row.file);
        EXPECT_EQ (reverb->getCurrentWord(), row.word);
        EXPECT_EQ (reverb->getMix(), row.mix);
        if (row.savedAsLoaded)
        {
            EXPECT_EQ (stateOf (*reverb), row.state);
        }

        // Whatever was loaded, the output stays finite: a refused file leaves dry x (1 - mix).
        const auto input = noiseInput (1024);
        const auto out = test::runEffect (*reverb, input, 44100, 256);
        for (int i = 0; i < 1024; ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << i;
        // Only file rows are checked here, because their impulse is refused and so the output
        // holds only the scaled dry signal.
        if (row.file)
        {
            EXPECT_NEAR (out.getSample (1, 500), input.getSample (1, 500) * (1.0f - row.mix), 1e-6f);
        }
    }

    Ptr reverb (new ReverbEffect (false, 44100, 256));
    reverb->setParameter (0, 0.2f);
    const auto unknown = bytes ({ 9 });
    reverb->setStateInformation (unknown.getData(), 1);
    EXPECT_EQ (getByte (reverb->getPendingWord(), roomSizeByte), 20);
}

TEST (ReverbEffectTest, ParametersEditThePendingWordOnly)
{
    Ptr reverb (new ReverbEffect (false, 0, 0));
    // 0.384 × 100 = 38.4 stores room size 38. The later 0.5 gives 50 in the pending word, while
    // getParameter(0) and its text still report 38.
    reverb->setParameter (0, 0.384f);
    EXPECT_EQ (getByte (reverb->getPendingWord(), roomSizeByte), 38);
    EXPECT_FLOAT_EQ (reverb->getParameter (0), 0.38f);
    reverb->setParameter (0, 0.5f);
    EXPECT_EQ (getByte (reverb->getPendingWord(), roomSizeByte), 50);
    EXPECT_FLOAT_EQ (reverb->getParameter (0), 0.38f);
    EXPECT_EQ (reverb->getParameterText (0), "38");

    // Values that are not finite or whose rounding overflows an int change nothing.
    const auto pending = reverb->getPendingWord();
    // NaN, infinity and ±1e30 are tried on parameter 1, a word byte, and parameter 3, the mix.
    // Neither may change.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f, -1e30f })
    {
        reverb->setParameter (1, bad);
        reverb->setParameter (3, bad);
    }
    EXPECT_EQ (reverb->getPendingWord(), pending);
    EXPECT_EQ (reverb->getMix(), 0.5f);
    reverb->setParameter (3, 1.5f); // stored unclamped
    EXPECT_EQ (reverb->getMix(), 1.5f);
    reverb->setParameter (2, 2.56f); // the low 8 bits of 256
    EXPECT_EQ (getByte (reverb->getPendingWord(), reflectionsByte), 0);

    std::vector<int> layout;
    // Entries of −1 are gaps in the layout; the four parameters 0 to 3 fill the other slots.
    reverb->getParameterLayout (8, layout);
    EXPECT_EQ (layout, (std::vector<int> { 0, -1, 1, 2, -1, 3 }));
    EXPECT_EQ (reverb->getParameterName (1), "Damping");
    EXPECT_EQ (reverb->getParameterName (4), "");
}

TEST (ReverbEffectTest, ProgramsSetThePendingBytes)
{
    // Each row gives the room-size, decay-shape and reflections bytes for programs 0 to 4, in that
    // order.
    const int expected[][3] = { { 10, 75, 10 }, { 30, 50, 33 }, { 50, 50, 33 }, { 70, 33, 50 }, { 100, 10, 100 } };
    const char* names[] = { "Studio", "Room", "Chamber", "Hall", "Stage" };
    Ptr reverb (new ReverbEffect (false, 0, 0));
    ASSERT_EQ (reverb->getNumPrograms(), 5);
    for (int p = 0; p < 5; ++p)
    {
        reverb->setCurrentProgram (p);
        EXPECT_EQ (reverb->getProgramName (p), names[p]);
        EXPECT_EQ (getByte (reverb->getPendingWord(), roomSizeByte), expected[p][0]) << p;
        EXPECT_EQ (getByte (reverb->getPendingWord(), decayShapeByte), expected[p][1]) << p;
        EXPECT_EQ (getByte (reverb->getPendingWord(), reflectionsByte), expected[p][2]) << p;
    }
    const auto pending = reverb->getPendingWord();
    // Program 5 is out of range: the pending word is unchanged and the name is empty.
    reverb->setCurrentProgram (5);
    EXPECT_EQ (reverb->getPendingWord(), pending);
    EXPECT_EQ (reverb->getProgramName (5), "");

    // The current program name follows the room-size byte: 19 gives Studio, 38 Room, 59 Chamber,
    // 79 still Hall and 80 Stage. A room of 200 is kept as it is, so parameter 0 reads above 1.
    for (auto [room, name] : { std::pair { 19, "Studio" }, std::pair { 38, "Room" }, std::pair { 59, "Chamber" },
                               std::pair { 79, "Hall" }, std::pair { 80, "Stage" }, std::pair { 200, "Stage" } })
    {
        Ptr byWord (new ReverbEffect (withByte (defaultWord, roomSizeByte, room), 0.5f, 0, 0));
        EXPECT_EQ (byWord->getCurrentProgramName(), name) << room;
        if (room > 100)
        {
            EXPECT_GT (byWord->getParameter (0), 1.0f);
        }
    }
}

TEST (ReverbEffectTest, MixBlendsDryAndWet)
{
    const auto input = noiseInput (2048);
    Ptr dry (new ReverbEffect (defaultWord, 0.0f, 44100, 256));
    const auto same = test::runEffect (*dry, input, 44100, 256);
    // Mix 0 must return the input bit for bit, with no wet arithmetic left in.
    EXPECT_TRUE (test::bitIdentical (same, input));

    Ptr wet (new ReverbEffect (defaultWord, 1.0f, 44100, 256));
    const float gain = wet->getConvolverProcessor()->getOutputGain();
    const auto out = test::runEffect (*wet, test::unitImpulse (4096), 44100, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            ASSERT_NEAR (out.getSample (ch, i), wet->getImpulse().getSample (ch, i) * gain, 1e-6f) << ch << " " << i;

    Ptr half (new ReverbEffect (defaultWord, 0.5f, 44100, 256));
    const auto blended = test::runEffect (*half, test::unitImpulse (512), 44100, 256);
    // At sample 0 the dry unit pulse and the wet response each count half. At sample 300 the dry
    // signal is 0, so only half the wet signal remains.
    EXPECT_NEAR (blended.getSample (0, 0), 0.5f + 0.5f * out.getSample (0, 0), 1e-6f);
    EXPECT_NEAR (blended.getSample (1, 300), 0.5f * out.getSample (1, 300), 1e-6f);

    Ptr missing (new ReverbEffect (juce::File ("/nonexistent/room.wav"), true, 44100, 256));
    missing->setParameter (0, 0.25f);
    // The file is missing, so there is no wet signal. Parameter 0 sets the mix to 0.25, and every
    // checked sample must equal input × 0.75 exactly.
    const auto damped = test::runEffect (*missing, input, 44100, 256);
    for (int i = 0; i < 2048; i += 97)
        ASSERT_EQ (damped.getSample (0, i), input.getSample (0, i) * 0.75f) << i;
}

TEST (ReverbEffectTest, Descriptions)
{
    Ptr generated (new ReverbEffect (false, 0, 0));
    juce::PluginDescription d;
    generated->fillInPluginDescription (d);
    EXPECT_EQ (d.name, "Reverb");
    EXPECT_EQ (d.pluginFormatName, "Reverb");
    EXPECT_EQ (d.category, "Reverb");
    // The identifier is the word written in decimal.
    EXPECT_EQ (d.fileOrIdentifier, juce::String ((juce::int64) defaultWord));
    EXPECT_EQ (d.uniqueId, 100);
    EXPECT_EQ (d.lastFileModTime, juce::Time (2016, 1, 1, 1, 1, 0, 0, true));
    EXPECT_EQ (generated->getEditorKind(), reverbEditor);

    Ptr signedWord (new ReverbEffect (0xff00000000000001ull, 0.5f, 0, 0));
    signedWord->fillInPluginDescription (d);
    // The word is printed as a signed 64-bit value: 0xff00000000000001 reads as −2^56 + 1.
    EXPECT_EQ (d.fileOrIdentifier, "-72057594037927935");

    Ptr zero (new ReverbEffect ((ReverbWord) 0, 0.5f, 0, 0));
    d.fileOrIdentifier = "kept";
    zero->fillInPluginDescription (d);
    // A zero word leaves the identifier as it was.
    EXPECT_EQ (d.fileOrIdentifier, "kept");

    Ptr file (new ReverbEffect (juce::File ("/rooms/Plate.wav"), false, 0, 0));
    file->fillInPluginDescription (d);
    // A file reverb is named after the file name without its extension and identified by its full
    // path.
    EXPECT_EQ (d.name, "Plate");
    EXPECT_EQ (d.fileOrIdentifier, "/rooms/Plate.wav");
    EXPECT_EQ (file->getImpulse().getNumSamples(), 0);
}

TEST (ReverbEffectTest, PreviewPictures)
{
    Ptr empty (new ReverbEffect (false, 0, 0));
    const auto black = empty->getPreviewImage();
    EXPECT_EQ (black.getWidth(), 128);
    EXPECT_EQ (black.getPixelAt (5, 5).getARGB(), 0xff000000u);

    Ptr generated (new ReverbEffect (defaultWord, 0.5f, 0, 0));
    const auto envelope = generated->getPreviewImage();
    EXPECT_EQ (envelope.getWidth(), 512);
    EXPECT_EQ (envelope.getHeight(), 128);
    // Column 400 lies past the drawn impulse and must show only the background colour.
    EXPECT_EQ (envelope.getPixelAt (400, 2).getARGB(), 0xff262626u); // past the impulse: background
    int drawn = 0;
    for (int y = 0; y < 128; ++y)
        drawn += envelope.getPixelAt (20, y).getARGB() != 0xff262626u;
    EXPECT_GT (drawn, 0);
}
} // namespace corvane

namespace corvane
{
TEST (ConvolutionEffectsRealTimeTest, SteadyCabinetAndReverbBlocksAllocateNothing)
{
    juce::ReferenceCountedObjectPtr<VSTHostProcessor> cabinet (new ConvolverEffect ("Cabinet 1", CabinetKind::cabinet, CabinetSeeds[0].seed, false, 48000, 256));
    juce::ReferenceCountedObjectPtr<VSTHostProcessor> reverb (new ReverbEffect (reverbWord::defaultWord, 0.5f, 48000, 256));
    auto input = noiseInput (256 * 200);
    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    VorlanFrame frame;
    // The input wraps every 200 blocks. The reverb processes the cabinet's output in place, with
    // the same buffer as input and output.
    auto runBlocks = [&] (int from, int to)
    {
        for (int block = from; block < to; ++block)
        {
            in.copyFrom (0, 0, input, 0, (block % 200) * 256, 256);
            in.copyFrom (1, 0, input, 1, (block % 200) * 256, 256);
            cabinet->processBlock (in, out, 48000, frame);
            reverb->processBlock (out, out, 48000, frame);
        }
    };
    // Two tail boundaries first, so that the workers are running.
    runBlocks (0, 70);
    test::AllocationCounter counter;
    // 230 blocks × 256 = 58880 samples, enough for seven more 8192-sample tail boundaries.
    runBlocks (70, 300); // several more tail boundaries
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_GT (out.getMagnitude (0, 256), 0.0f);
}
} // namespace corvane
