/*
 * Tests MidiMedia, which renders a song's tracks into audio blocks and returns a playback position
 * per block, in milliseconds in these tests. The tests cover which renderer each track gets, and
 * how the position advances or holds under match tracks, loops, seeks, lead-ins and transport
 * stops. They also cover the level history, frame delivery and zero allocation in steady playback.
 * A final test changes tracks and banks from the main thread while another thread renders.
 * PreparedMedia pairs a media prepared for a rate and block size with the buffer it renders into.
 */
#include "Song/MidiMedia.h"

#include "Song/AudioTrackRenderer.h"
#include "Song/SamplerTrackRenderer.h"
#include "Song/SongMediaFixtures.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace corvane
{
namespace
{
/** A media prepared for 10 ms blocks at 44100 Hz. */
struct PreparedMedia
{
    explicit PreparedMedia (int rate = 44100, int block = 441)
        : buffer (2, block)
    {
        // Preparing is needed before blocks advance; unprepared media stays silent at position 0.
        media->prepareToPlay (rate, block);
    }

    int block()
    {
        // Returns the position at the block's start: with 441 samples at 44100 Hz the first block
        // gives 0 and the next 10.
        return media->renderBlock (buffer);
    }

    /** Renders blocks until the reported position reaches ms (at most limit blocks). */
    int runUntil (int ms, int limit = 2000)
    {
        int position = 0;
        // Stops at the first block reporting ms or more, or after limit blocks, so a held position
        // cannot loop forever.
        for (int i = 0; i < limit && (position = block()) < ms; ++i)
        {
        }
        return position;
    }

    MidiMedia::Ptr media { new MidiMedia() };
    juce::AudioBuffer<float> buffer;
};

Track::Ptr noteTrack (int at = 0, int until = 1000)
{
    // One note at at and an empty beat at until, which ends the track.
    return test::trackOf ({ test::beat (at, { test::tabNote (2, 3) }), test::beat (until) });
}

Track::Ptr samplerTrack (int at = 0, int until = 1000)
{
    auto track = noteTrack (at, until);
    // A bank makes the media give the track a sampler renderer.
    track->sampleBank = test::a440Bank();
    return track;
}

std::string kindOf (const TrackRenderer* r)
{
    if (r == nullptr)
        return "none";
    if (dynamic_cast<const SamplerTrackRenderer*> (r) != nullptr)
        return "sampler";
    if (dynamic_cast<const AudioTrackRenderer*> (r) != nullptr)
        return "audio";
    return "other";
}
} // namespace

TEST (MidiMedia, RendererChoice)
{
    struct Case
    {
        bool bank, audio, prefer;
        const char* expected;
    };
    // With both a bank and audio, audio wins unless preferSampleBank is set; either alone decides;
    // neither gives no renderer.
    const Case cases[] = {
        { true, true, false, "audio" },     { true, true, true, "sampler" }, { true, false, false, "sampler" },
        { true, false, true, "sampler" },   { false, true, false, "audio" }, { false, true, true, "audio" },
        { false, false, false, "none" },    { false, false, true, "none" },
    };

    for (const auto& c : cases)
    {
        auto track = noteTrack();
        if (c.bank)
            track->sampleBank = test::a440Bank();
        if (c.audio)
            track->audioBlock = test::wavBlock ({ std::vector<float> (441, 0.1f) });
        track->preferSampleBank = c.prefer;

        MidiMedia::Ptr media (new MidiMedia());
        media->addTrack (track);
        EXPECT_EQ (kindOf (media->getRenderers().getRenderer (track.get())), c.expected)
            << "bank " << c.bank << " audio " << c.audio << " prefer " << c.prefer;
    }
}

TEST (MidiMedia, SilentAndStillUntilPrepared)
{
    MidiMedia::Ptr media (new MidiMedia());
    auto track = samplerTrack();
    media->addTrack (track);
    juce::AudioBuffer<float> buffer (2, 441);
    buffer.clear();
    // Unprepared, a block reports 0 and leaves the position at 0.
    EXPECT_EQ (media->renderBlock (buffer), 0);
    EXPECT_EQ (media->getPosition(), 0);

    media->prepareToPlay (44100, 441);
    juce::AudioBuffer<float> empty (2, 0);
    // Once prepared, a zero-length buffer still reports position 0.
    EXPECT_EQ (media->renderBlock (empty), 0);
}

TEST (MidiMedia, PlaysItsTracksAndQueuesTheirDueEvents)
{
    PreparedMedia p (48000, 480);
    auto track = samplerTrack (0, 2000);
    // addTrack returns the new track's index, 0 for the first.
    EXPECT_EQ (p.media->addTrack (track), 0);

    EXPECT_EQ (p.block(), 0);
    // 480 samples at 48000 Hz is 10 ms per block.
    EXPECT_EQ (p.block(), 10);
    EXPECT_GT (p.buffer.getMagnitude (0, 0, 480), 0.05f);
    EXPECT_GT (p.media->getLevel(), 0.01f);

    Track::Ptr due;
    // The track whose event at 0 has played is queued once; a second pop finds nothing.
    ASSERT_TRUE (p.media->popDueTrack (due));
    EXPECT_EQ (due, track);
    EXPECT_FALSE (p.media->popDueTrack (due));
    // The length is the last event's position, 2000.
    EXPECT_EQ (p.media->getLength(), 2000);
}

TEST (MidiMedia, MatchTrackHoldsAtItsNextEventUntilMatchNext)
{
    PreparedMedia p;
    p.media->setMatchTrack (test::trackOf ({ test::beat (2000), test::beat (3000) }));

    // Every block holds at the match track's next event, 2000, until matchNext is called.
    EXPECT_EQ (p.runUntil (2000), 2000);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (p.block(), 2000);

    p.media->matchNext();
    EXPECT_EQ (p.runUntil (3000), 3000);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (p.block(), 3000);

    // Past the last event nothing holds.
    p.media->matchNext();
    // After the last event at 3000, matchNext leaves nothing to hold at.
    EXPECT_EQ (p.runUntil (3100), 3100);
}

TEST (MidiMedia, LoopSeeksBackOnTheFirstBlockAtItsEnd)
{
    PreparedMedia p;
    p.media->setLoop (1000, 3000);
    EXPECT_EQ (p.media->getLoop(), std::make_pair (1000, 3000));

    EXPECT_EQ (p.runUntil (2990), 2990);
    // The block after the one at 2990 would start at 3000, the loop end, so it starts at 1000
    // instead.
    EXPECT_EQ (p.block(), 1000);
    EXPECT_EQ (p.block(), 1010);

    // An end at or before the start loops nothing.
    p.media->setLoop (500, 200);
    // An end of 200 before a start of 500 is stored as 500, an empty loop, so playback continues
    // to 1020.
    EXPECT_EQ (p.media->getLoop(), std::make_pair (500, 500));
    EXPECT_EQ (p.block(), 1020);
}

TEST (MidiMedia, SeekMovesThePositionTheWalkersAndTheRenderers)
{
    PreparedMedia p;
    auto track = test::trackOf ({ test::beat (0, { test::tabNote (2, 3) }), test::beat (4000, { test::tabNote (0, 0) }), test::beat (6000) });
    track->sampleBank = test::a440Bank();
    p.media->addTrack (track);
    // Playing past 0 makes the event at 0 due before the seek.
    p.runUntil (100);

    // Seek returns true, and the next blocks start at 3990 and then 4000.
    EXPECT_TRUE (p.media->seek (3990));
    EXPECT_EQ (p.block(), 3990);
    EXPECT_EQ (p.block(), 4000);

    Track::Ptr due;
    int count = 0;
    while (p.media->popDueTrack (due))
        ++count;
    EXPECT_EQ (count, 2); // the event at 0, then the one at 4000; none in between
}

TEST (MidiMedia, LevelHistoryHasAnEntryPer20ms)
{
    PreparedMedia p;
    // Notes at 0 and at 121000, far apart, so the level is recorded at two distant points.
    auto track = test::trackOf ({ test::beat (0, { test::tabNote (2, 3) }), test::beat (200),
                                  test::beat (121000, { test::tabNote (2, 3) }), test::beat (122000) });
    track->sampleBank = test::a440Bank();
    p.media->addTrack (track);

    p.block();
    p.block();
    EXPECT_GT (p.media->getLevelAt (0), 0.0f);
    EXPECT_EQ (p.media->getLevelAt (-100), p.media->getLevelAt (0)); // before the start: entry 0
    // A position never played reads 0.
    EXPECT_EQ (p.media->getLevelAt (250000), 0.0f);

    // After the seek only positions from 121000 on are played, yet the reading at 250000 must
    // become nonzero.
    p.media->seek (121000);
    for (int i = 0; i < 5; ++i)
        p.block();
    EXPECT_GT (p.media->getLevelAt (250000), 0.0f); // entry 6000
    EXPECT_EQ (p.media->getLevelAt (250000), p.media->getLevelAt (120000));
}

TEST (MidiMedia, LeadInHoldsThePositionWhileItsCursorRuns)
{
    PreparedMedia p;
    auto track = samplerTrack (500, 3000);
    p.media->addTrack (track);
    p.runUntil (200);

    // While the lead-in runs, every block reports 500 and is silent; after 100 blocks it has
    // ended, one more block starts at 500, and then the position advances.
    p.media->setLeadIn (500, 1500);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ (p.block(), 500) << "block " << i;
        EXPECT_EQ (p.buffer.getMagnitude (0, 441), 0.0f); // nothing plays during the lead-in
    }
    EXPECT_FALSE (p.media->isLeadInActive());
    EXPECT_EQ (p.block(), 500);
    EXPECT_EQ (p.block(), 510);
    EXPECT_GT (p.buffer.getMagnitude (0, 441), 0.0f);
}

TEST (MidiMedia, TransportStoppingPauses)
{
    PreparedMedia p;
    auto track = samplerTrack (0, 3000);
    p.media->addTrack (track);
    p.runUntil (100);

    // Stopping pauses at 110: blocks report 110 and stay silent until the transport starts again.
    p.media->transportStopping();
    EXPECT_TRUE (p.media->isPaused());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (p.block(), 110);
        EXPECT_EQ (p.buffer.getMagnitude (0, 441), 0.0f);
    }

    // Starting resumes from 110, not from a later position.
    p.media->transportStarting();
    EXPECT_EQ (p.block(), 110);
    EXPECT_EQ (p.block(), 120);
}

TEST (MidiMedia, TrackSampleBankReplacesRenderers)
{
    MidiMedia::Ptr media (new MidiMedia());
    auto track = noteTrack();
    track->audioBlock = test::wavBlock ({ std::vector<float> (441, 0.1f) });
    media->addTrack (track);
    auto& set = media->getRenderers();
    ASSERT_EQ (kindOf (set.getRenderer (track.get())), "audio");

    // A bank replaces the track's audio renderer with a sampler.
    media->setTrackSampleBank (track, test::a440Bank());
    auto* sampler = dynamic_cast<SamplerTrackRenderer*> (set.getRenderer (track.get()));
    ASSERT_NE (sampler, nullptr);

    auto other = test::a440Bank (4);
    media->setTrackSampleBank (track, other);
    // A second bank goes to the same sampler rather than a new renderer.
    EXPECT_EQ (set.getRenderer (track.get()), sampler); // the same renderer takes the bank
    EXPECT_EQ (sampler->getSampler().getSounds()[0], other->sounds[0]);

    // Clearing the bank falls back to the audio renderer; clearing it again changes nothing.
    media->setTrackSampleBank (track, nullptr);
    EXPECT_EQ (kindOf (set.getRenderer (track.get())), "audio");
    media->setTrackSampleBank (track, nullptr);
    EXPECT_EQ (kindOf (set.getRenderer (track.get())), "audio");

    // A track without a renderer gets one for a bank.
    auto bare = test::trackOf ({ test::beat (0) });
    media->addTrack (bare);
    EXPECT_EQ (kindOf (set.getRenderer (bare.get())), "none");
    media->setTrackSampleBank (bare, test::a440Bank());
    EXPECT_EQ (kindOf (set.getRenderer (bare.get())), "sampler");
}

TEST (MidiMedia, RemoveTrackTakesItsWalkerRendererAndFrames)
{
    MidiMedia::Ptr media (new MidiMedia());
    auto first = samplerTrack();
    auto second = samplerTrack();
    // Only the second track has a frame, so hasFrames turns true when it joins and false when it
    // is removed.
    second->frameBlock = std::make_unique<juce::MemoryBlock>();
    test::appendFrame (*second->frameBlock, 0, test::jpegOf (juce::Colours::red));
    second->frameCount = 1;

    media->addTrack (first);
    EXPECT_FALSE (media->hasFrames());
    EXPECT_EQ (media->addTrack (second), 1);
    EXPECT_TRUE (media->hasFrames());

    media->removeTrack (1);
    EXPECT_EQ (media->getSong()->tracks.size(), 1u);
    EXPECT_EQ (media->getNumWalkers(), 1);
    EXPECT_EQ (media->getRenderers().size(), 1);
    EXPECT_FALSE (media->hasFrames());

    // Index 5 is out of range and is ignored.
    media->removeTrack (5); // out of range: nothing
    EXPECT_EQ (media->getNumWalkers(), 1);
}

TEST (MidiMedia, ChangedFramesAreTakenInTrackOrder)
{
    PreparedMedia p;
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::blue };
    for (const auto& colour : colours)
    {
        auto track = test::trackOf ({ test::beat (0) });
        track->frameBlock = std::make_unique<juce::MemoryBlock>();
        test::appendFrame (*track->frameBlock, 0, test::jpegOf (colour));
        // The white frame at 44100 is reached when the test plays to 1000.
        test::appendFrame (*track->frameBlock, 44100, test::jpegOf (juce::Colours::white));
        track->frameCount = 2;
        p.media->addTrack (track);
    }

    // A reader shows the frame due at the position where its track joins.
    juce::Image image;
    // One block makes both tracks' first frames available, taken red then blue in track order.
    p.block();

    for (const auto& colour : colours)
    {
        ASSERT_TRUE (p.media->takeChangedFrame (image));
        const auto pixel = image.getPixelAt (4, 4);
        EXPECT_NEAR (pixel.getRed(), colour.getRed(), 8);
        EXPECT_NEAR (pixel.getBlue(), colour.getBlue(), 8);
    }
    EXPECT_FALSE (p.media->takeChangedFrame (image));

    p.runUntil (1000);
    // Only the first track's white frame is taken and checked.
    ASSERT_TRUE (p.media->takeChangedFrame (image));
    EXPECT_EQ (image.getPixelAt (4, 4).getRed(), 255);
    EXPECT_EQ (image.getPixelAt (4, 4).getBlue(), 255); // white: the first track's second frame
}

TEST (MidiMedia, SteadyStateBlocksAllocateNothing)
{
    PreparedMedia p (48000, 256);
    for (int i = 0; i < 4; ++i)
    {
        auto track = test::trackOf ({ test::beat (0, { test::tabNote (0, 0), test::tabNote (1, 2), test::tabNote (2, 2), test::tabNote (3, 1), test::tabNote (4, 0) }),
                                      test::beat (300, { test::tabNote (2, 5) }), test::beat (60000) });
        // Two sampler tracks with different banks and two audio tracks with rising and falling
        // ramps cover both renderer kinds.
        if (i < 2)
            track->sampleBank = test::a440Bank (i);
        else
            track->audioBlock = test::wavBlock ({ test::ramp (44100, 1.0e-5f), test::ramp (44100, -1.0e-5f) });
        p.media->addTrack (track);
    }
    // 400 blocks of 256 samples at 48000 Hz play about 2133 ms, passing the 800 ms loop end
    // several times.
    p.media->setLoop (0, 800);

    // Warm-up blocks before counting.
    for (int i = 0; i < 4; ++i)
        p.block();

    // Counts allocations from here until its check.
    test::AllocationCounter counter;
    for (int i = 0; i < 400; ++i) // passes the loop end several times
        p.block();
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (MidiMediaThreads, TracksBanksAndSeeksChangeWhileBlocksRun)
{
    PreparedMedia p (48000, 256);
    auto kept = samplerTrack (0, 60000);
    p.media->addTrack (kept);
    p.media->setMatchTrack (test::trackOf ({ test::beat (100000) }));

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // The audio thread renders continuously while the main thread changes tracks, banks, seeks,
    // loops and lead-ins.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        while (running.load())
        {
            p.media->renderBlock (buffer);
            blocks.fetch_add (1);
        }
    });

    for (int round = 0; round < 30; ++round)
    {
        auto track = noteTrack (round * 10, 60000);
        if (round % 2 == 0)
            track->sampleBank = test::a440Bank();
        else
            track->audioBlock = test::wavBlock ({ std::vector<float> (4410, 0.1f) });
        // Each round adds a track, alternating bank and audio, changes kept's bank, then removes
        // the added track at the end of the round.
        const int index = p.media->addTrack (track);
        p.media->setTrackSampleBank (kept, test::a440Bank (round % 3));
        p.media->seek (round * 37);
        p.media->setLoop (0, 500 + round);
        p.media->setLeadIn (0, 20);
        juce::Image image;
        p.media->takeChangedFrame (image);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        p.media->removeTrack (index);
        p.media->releaseRetired();
    }

    running.store (false);
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    // Only kept is left after every added track has been removed.
    EXPECT_EQ (p.media->getNumWalkers(), 1);
}
} // namespace corvane
