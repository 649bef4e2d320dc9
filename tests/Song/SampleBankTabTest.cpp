/*
 * Tests sample banks stored in a tab file's trailer. Banks encoded to Ogg Vorbis survive a write
 * and read, and their sounds decode with pitch, level, channel count and key settings intact.
 * Records built byte by byte with TabBytes pin down how the reader turns tags into keys,
 * velocities, channels and grooves. They also show how it splits the bank's encoded audio between
 * sounds and grooves. The helpers measure a decoded buffer's pitch from its rising zero crossings
 * and its level by RMS. readBank wraps a record in a one-track file and returns that track's bank.
 */
#include "Instruments/MonoSound.h"
#include "Song/TabFxTestStreams.h"

#include <gtest/gtest.h>

#include <cstring>

namespace corvane
{
namespace
{
using test::makeEncodedBank;
using test::makeSineSound;
using test::readBlock;
using test::readBytes;
using test::songWithBank;
using test::TabBytes;
using test::writeSong;

// Notes the frame of each rising zero crossing and counts the crossings after the first, then
// divides by the frames between the first and the last. A 220 Hz sine at 44100 Hz crosses about
// every 200.45 frames, so n crossings span about n × 200.45 frames and the result is about 220.
// With fewer than two crossings the result is 0.
double zeroCrossingFrequency (const float* data, int frames, double rate)
{
    int first = -1, last = -1, crossings = 0;
    for (int i = 1; i < frames; ++i)
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

// RMS over the half-open range from..to. The caller must pass to greater than from, or the
// division is by zero or a negative count.
double rms (const float* data, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) data[i] * data[i];
    return std::sqrt (sum / (to - from));
}

// Copies a float's bits into an int so TabBytes::int32 can write a float field of the header.
int floatBits (float f)
{
    int bits = 0;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}

/** A one-track song whose trailer holds the given bank record. */
TabBytes bankFile (const TabBytes& record)
{
    return TabBytes().emptyTrack().bytes ({ 1, 31, 0 }).append (record);
}

TabBytes bankHeader (int sounds, int grooves)
{
    // A header is one float followed by the counts of sound and groove records that come after it.
    return TabBytes().int32 (floatBits (1.0f)).int32 (sounds).int32 (grooves);
}

SampleBank::Ptr readBank (const TabBytes& record)
{
    auto song = readBytes (bankFile (record).data);
    // Null when the bytes do not parse or the song has no track.
    return song != nullptr && ! song->tracks.empty() ? song->tracks[0]->sampleBank : nullptr;
}

// Encodes a bank holding just this sound and returns only the encoded bytes.
juce::MemoryBlock encodedOf (StereoSound::Ptr sound)
{
    SampleBank bank;
    bank.addSound (sound);
    encodeOggVorbis (bank);
    return bank.encodedAudio;
}
} // namespace

TEST (SampleBankTab, RealBankSurvivesEncodeWriteReadAndDecode)
{
    constexpr int frames = 44100;
    const auto bank = makeEncodedBank (frames);
    ASSERT_FALSE (bank->encodedAudio.isEmpty());

    const auto read = readBlock (writeSong (*songWithBank (bank)));
    ASSERT_NE (read, nullptr);
    const auto loaded = read->tracks[0]->sampleBank;
    ASSERT_NE (loaded, nullptr);
    EXPECT_FLOAT_EQ (loaded->level, 0.75f);
    ASSERT_EQ (loaded->sounds.size(), 2u);
    ASSERT_EQ (loaded->grooves.size(), 1u);

    const double expected[] = { 220.0, 330.0 };
    for (int s = 0; s < 2; ++s)
    {
        auto* sound = dynamic_cast<StereoSound*> (loaded->sounds[(size_t) s].get());
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->sampleRate, 44100.0);
        ASSERT_EQ (sound->buffer.getNumChannels(), 2);
        ASSERT_EQ (sound->buffer.getNumSamples(), frames);
        EXPECT_EQ (sound->storedValue, 77);
        EXPECT_EQ (sound->channel, 2);
        for (int c = 0; c < 2; ++c)
        {
            const auto* data = sound->buffer.getReadPointer (c);
            EXPECT_NEAR (zeroCrossingFrequency (data, frames, 44100.0), expected[s], expected[s] * 0.01);
            const double level = rms (data, 2000, frames - 2000);
            // 0.5 / √2 is the RMS of a sine of peak 0.5. The decoded level must lie within 1 dB of
            // that, measured 2000 frames in from each end.
            EXPECT_NEAR (juce::Decibels::gainToDecibels (level / (0.5 / std::sqrt (2.0))), 0.0, 1.0);
        }
    }

    // The lowest sound of channel 2 also answers every lower key.
    EXPECT_EQ (loaded->sounds[0]->lowKey, 0);
    // Only the lowest sound of the channel is widened down to key 0; the second keeps its own low
    // key of 62.
    EXPECT_EQ (loaded->sounds[1]->lowKey, 62);

    auto* groove = dynamic_cast<Groove*> (loaded->grooves[0].get());
    ASSERT_NE (groove, nullptr);
    EXPECT_EQ (groove->marks, (std::set<int> { 0, 100, 2000 }));
    ASSERT_EQ (groove->buffer.getNumSamples(), frames / 2);
    // The stored peak equals the largest magnitude in the groove's own buffer.
    EXPECT_FLOAT_EQ (groove->peak, groove->buffer.getMagnitude (0, frames / 2));
    EXPECT_GT (groove->peak, 0.3f);
}

TEST (SampleBankTab, FirstTrackBankLoadsFromTheSampleBankFolder)
{
    // createTempFile only names an unused path; createDirectory turns that path into the bank
    // folder.
    const auto folder = juce::File::createTempFile ("banks");
    ASSERT_TRUE (folder.createDirectory());

    const auto bytes = writeSong (*songWithBank (makeEncodedBank (4410)));
    ASSERT_TRUE (folder.getChildFile ("pads.tabfx").replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (folder.getSiblingFile ("outside.tabfx").replaceWithData (bytes.getData(), bytes.getSize()));

    const auto bank = TabFxFormat::readFirstTrackBank (folder, "pads");
    ASSERT_NE (bank, nullptr);
    EXPECT_NE (bank->findSound (64, 100), nullptr);
    EXPECT_EQ (bank->findSound (90, 100), nullptr);

    EXPECT_EQ (TabFxFormat::readFirstTrackBank (folder, "missing"), nullptr);
    // The file exists beside the folder, but a name that leads out of the folder still yields
    // null.
    EXPECT_EQ (TabFxFormat::readFirstTrackBank (folder, "../outside"), nullptr);

    folder.getSiblingFile ("outside.tabfx").deleteFile();
    folder.deleteRecursively();
}

TEST (SampleBankTab, DataThatIsNotOggLeavesSoundsWithoutSamples)
{
    // A single sound record with a frame count of 100, followed by five bytes of data that is not
    // Ogg.
    auto record = bankHeader (1, 0).int32 (100).bytes ({ 44, 60, 58, 62, 1, 32 }).int32 (5).bytes ({ 'n', 'o', 't', 'o', 'g', 1 });
    const auto bank = readBank (record);
    ASSERT_NE (bank, nullptr);
    ASSERT_EQ (bank->sounds.size(), 1u);
    EXPECT_EQ (bank->encodedAudio.getSize(), 5u);
    // The undecodable data is kept as it is. The sound keeps its frame count of 100 but has no
    // channels.
    EXPECT_EQ (bank->sounds[0]->getNumChannels(), 0);
    EXPECT_EQ (bank->sounds[0]->getNumSamples(), 100);
}

TEST (SampleBankTab, EncoderWritesEverySoundAtTheFirstSoundsChannelCount)
{
    SampleBank bank;
    bank.addSound (makeSineSound ({ 220.0, 330.0 }, 8820));
    bank.addSound (makeSineSound ({ 440.0 }, 8820));
    ASSERT_TRUE (encodeOggVorbis (bank));
    EXPECT_FALSE (encodeOggVorbis (bank)) << "a bank with data is not encoded again";

    decodeOggVorbis (bank);
    auto* mono = dynamic_cast<StereoSound*> (bank.sounds[1].get());
    // The mono 440 Hz sound comes back with two channels, both carrying the tone, because every
    // sound is written at the first sound's channel count.
    ASSERT_EQ (mono->buffer.getNumChannels(), 2);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (zeroCrossingFrequency (mono->buffer.getReadPointer (c), 8820, 44100.0), 440.0, 4.4) << c;

    auto* first = dynamic_cast<StereoSound*> (bank.sounds[0].get());
    // The first sound's second channel still holds 330 Hz, so the channels are not mixed together.
    EXPECT_NEAR (zeroCrossingFrequency (first->buffer.getReadPointer (1), 8820, 44100.0), 330.0, 3.3);
}

TEST (SampleBankTab, BankHoldingASixteenBitSoundIsNeitherEncodedNorWritten)
{
    SampleBank::Ptr bank (new SampleBank());
    bank->addSound (makeSineSound ({ 220.0 }, 4410));
    MonoSound::Ptr mono (new MonoSound());
    mono->samples.assign (4410, 1000);
    mono->numSamples = 4410;
    // A MonoSound with integer samples makes the encoder refuse the whole bank, and the writer
    // leaves the bank out, so the read track has none.
    bank->addSound (mono);

    EXPECT_FALSE (encodeOggVorbis (*bank));
    EXPECT_TRUE (bank->encodedAudio.isEmpty());

    const auto read = readBlock (writeSong (*songWithBank (bank)));
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->tracks[0]->sampleBank, nullptr);
}

TEST (SampleBankTab, RecordTagCases)
{
    // Velocity 0..0 comes back as 1..1; tag 44 with low above high keeps high.
    auto bank = readBank (bankHeader (1, 0).int32 (0).bytes ({ 44, 55, 60, 50, 23, 0, 23, 0, 34, 0xF6, 1, 1 }));
    ASSERT_NE (bank, nullptr);
    ASSERT_EQ (bank->sounds.size(), 1u);
    const auto& s = *bank->sounds[0];
    EXPECT_EQ (s.lowVelocity, 1);
    EXPECT_EQ (s.highVelocity, 1);
    EXPECT_EQ (s.lowKey, 50);
    EXPECT_EQ (s.highKey, 50);
    EXPECT_EQ (s.rootKey, 55);
    EXPECT_EQ (s.tuneCents, -10);

    // Older key form: the first key sets all three, later ones widen the range.
    struct Case
    {
        std::vector<int> keys;
        int low, high, root;
    };
    // Each case lists the keys given in the older form and the expected low, high and root keys. A
    // key of 0 reads back as 1, just as velocity 0 does.
    const Case cases[] = {
        { { 60 }, 60, 60, 60 },
        { { 60, 55 }, 55, 60, 60 },
        { { 60, 64 }, 60, 64, 60 },
        { { 55, 65, 60 }, 55, 65, 60 },
        { { 0 }, 1, 1, 1 },
    };
    for (const auto& c : cases)
    {
        // A frame count of 0 keeps each record free of audio.
        auto record = bankHeader (1, 0).int32 (0);
        for (int k : c.keys)
            record.bytes ({ 21, k });
        record.bytes ({ 1, 1 });
        const auto b = readBank (record);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->sounds.at (0)->lowKey, c.low) << c.keys.size();
        EXPECT_EQ (b->sounds.at (0)->highKey, c.high) << c.keys.size();
        EXPECT_EQ (b->sounds.at (0)->rootKey, c.root) << c.keys.size();
    }
}

TEST (SampleBankTab, LowestSoundOfEachChannelAnswersLowerKeys)
{
    auto record = bankHeader (5, 0);
    // Five sounds on channels 3, 3, 0, 9 and 3. Only the first channel-3 sound at 40 drops to 0.
    // The later tie at 40, the 52, and the lone sounds on channels 0 and 9 keep their low keys.
    for (auto [channel, low] : { std::pair { 3, 40 }, { 3, 52 }, { 0, 30 }, { 9, 30 }, { 3, 40 } })
        record.int32 (0).bytes ({ 44, low, low, low + 5, 19, channel, 1 });
    record.bytes ({ 1 });

    const auto bank = readBank (record);
    ASSERT_NE (bank, nullptr);
    std::vector<int> lows;
    for (const auto& s : bank->sounds)
        lows.push_back (s->lowKey);
    EXPECT_EQ (lows, (std::vector<int> { 0, 52, 30, 30, 40 }));
}

TEST (SampleBankTab, GroovesTakeTheirFramesAfterEverySound)
{
    // Sound A (441 frames of 220 Hz), then 441 of 330 Hz: a record with a mark in
    // the first run becomes a groove and takes the frames after the sound.
    auto sound = makeSineSound ({ 330.0 }, 4410);
    // Encoded in this order, the data holds 4410 frames of 220 Hz followed by 4410 frames of 330
    // Hz.
    auto source = makeSineSound ({ 220.0 }, 4410);
    SampleBank plain;
    plain.addSound (source);
    plain.addSound (sound);
    ASSERT_TRUE (encodeOggVorbis (plain));

    auto record = bankHeader (2, 0);
    record.int32 (4410).bytes ({ 8 }).int32 (5).bytes ({ 1 }); // groove in the first run
    record.int32 (4410).bytes ({ 44, 60, 60, 60, 1 });
    record.bytes ({ 32 }).block (plain.encodedAudio).bytes ({ 1 });

    const auto bank = readBank (record);
    ASSERT_NE (bank, nullptr);
    // The sound, though written second, takes the first run of frames (220 Hz). The groove takes
    // the frames after every sound (330 Hz).
    ASSERT_EQ (bank->sounds.size(), 1u);
    ASSERT_EQ (bank->grooves.size(), 1u);
    auto* first = dynamic_cast<StereoSound*> (bank->sounds[0].get());
    EXPECT_NEAR (zeroCrossingFrequency (first->buffer.getReadPointer (0), 4410, 44100.0), 220.0, 2.2);
    auto* groove = dynamic_cast<Groove*> (bank->grooves[0].get());
    EXPECT_NEAR (zeroCrossingFrequency (groove->buffer.getReadPointer (0), 4410, 44100.0), 330.0, 3.3);
}

TEST (SampleBankTab, DataBlocksAreAppendedAndAnEmptyBankKeepsItsData)
{
    const auto encoded = encodedOf (makeSineSound ({ 220.0 }, 4410));
    // The encoded audio is split into two data blocks to show that the reader appends them in
    // order.
    const auto half = encoded.getSize() / 2;
    juce::MemoryBlock front, back;
    front.append (encoded.getData(), half);
    back.append (static_cast<const char*> (encoded.getData()) + half, encoded.getSize() - half);

    auto record = bankHeader (1, 0).int32 (4410).bytes ({ 1 });
    record.bytes ({ 32 }).block (front).bytes ({ 32 }).block (back).bytes ({ 1 });

    const auto bank = readBank (record);
    ASSERT_NE (bank, nullptr);
    // Joined, the two blocks equal the original bytes, and the mono source decodes to one channel.
    EXPECT_EQ (bank->encodedAudio, encoded);
    EXPECT_EQ (bank->sounds.at (0)->getNumChannels(), 1);

    // A bank with no sounds still keeps its three data bytes.
    auto empty = bankHeader (0, 0).bytes ({ 32 }).int32 (3).bytes ({ 1, 2, 3, 1 });
    const auto emptyBank = readBank (empty);
    ASSERT_NE (emptyBank, nullptr);
    EXPECT_TRUE (emptyBank->sounds.empty());
    EXPECT_EQ (emptyBank->encodedAudio.getSize(), 3u);
}
} // namespace corvane
