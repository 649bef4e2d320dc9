#include "Recognition/SalienceAnalysis.h"
#include "Recognition/TemporalTracking.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace corvane
{
namespace
{
// Five frames per note, oldest first, pushed into every history that the onset
// logic reads; notes not listed stay at 0.
void pushNoteFrames (TemporalTracking& tracking, int history, const std::map<int, std::vector<float>>& perNote, int frames)
{
    for (int f = 0; f < frames; ++f)
    {
        float values[64] {};
        for (const auto& [note, series] : perNote)
            values[note - 28] = series[(size_t) f];
        tracking.pushHistory (history, values);
    }
}

struct OnsetFixture
{
    std::unique_ptr<TemporalTracking> tracking = std::make_unique<TemporalTracking>();
    std::unique_ptr<SalienceAnalysis> analysis = std::make_unique<SalienceAnalysis>();
    float out[92] {};

    // Every listed note rises steadily in its root and log sums and its sharpened sum
    // rises by the given strength over the last three frames.
    void riseNotes (const std::map<int, float>& strengths)
    {
        std::map<int, std::vector<float>> rising, sharpened;
        for (const auto& [note, s] : strengths)
        {
            rising[note] = { 1.0f, 1.1f, 1.2f, 1.3f, 1.4f };
            sharpened[note] = { 0.0f, 0.0f, 0.0f, 0.0f, s };
            analysis->harmonicBin[note][1] = 3 * note;
        }
        pushNoteFrames (*tracking, TemporalTracking::rootHistory, rising, 5);
        pushNoteFrames (*tracking, TemporalTracking::logHistory, rising, 5);
        pushNoteFrames (*tracking, TemporalTracking::sharpenedHistory, sharpened, 5);
    }

    void rank (const std::vector<int>& candidates, const std::vector<int>& accepted)
    {
        for (const int p : candidates)
            analysis->candidates.push_back ({ 1.0f, p });
        for (const int p : accepted)
            analysis->accepted.push_back ({ 1.0f, p });
    }
};
} // namespace

TEST (OnsetDetection, FlatHistoriesMarkNothing)
{
    OnsetFixture f;
    for (int n = 28; n <= 91; ++n)
        f.analysis->harmonicBin[n][1] = 2 * n;
    std::map<int, std::vector<float>> flat;
    for (int n = 28; n <= 91; ++n)
        flat[n] = std::vector<float> (5, 2.0f);
    for (int h = 0; h < 6; ++h)
        pushNoteFrames (*f.tracking, h, flat, 5);
    f.rank ({ 40, 52 }, { 40, 52 });
    f.tracking->steadyRiseCounter[40] = 3;
    f.tracking->onsetPeakCounter[40] = 1;

    for (float& v : f.out)
        v = 9.0f;
    f.tracking->detectOnsets (*f.analysis, f.out);

    for (int n = 0; n < 92; ++n)
        EXPECT_EQ (f.out[n], 0.0f) << n;
    EXPECT_TRUE (f.tracking->onsets.empty());
    EXPECT_EQ (f.tracking->steadyRiseCounter[40], 2); // counted down, not restarted
    EXPECT_EQ (f.tracking->onsetPeakCounter[40], 0);
}

TEST (OnsetDetection, StartsCountersOnRisingNotesThatStandOutAndMarksAcceptedCandidates)
{
    OnsetFixture f;
    // 62 is an octave above 50 and too weak against it; 40 comes after two higher
    // notes in strength order; 70 has no fundamental bin and is never considered.
    f.riseNotes ({ { 45, 3.0f }, { 60, 2.0f }, { 50, 1.0f }, { 62, 0.7f }, { 40, 0.5f }, { 70, 4.0f } });
    f.analysis->harmonicBin[70][1] = 0;

    f.rank ({ 50, 60, 45, 40, 62 }, { 50, 45, 40, 62 });
    {
        test::AllocationCounter counter;
        f.tracking->detectOnsets (*f.analysis, f.out);
        EXPECT_EQ (counter.allocations(), 0u);
    }

    const std::vector<std::pair<float, int>> expectedOrder { { 3.0f, 45 }, { 2.0f, 60 }, { 1.0f, 50 }, { 0.7f, 62 }, { 0.5f, 40 } };
    ASSERT_EQ (f.tracking->onsets.size(), 5);
    for (size_t i = 0; i < expectedOrder.size(); ++i)
    {
        EXPECT_FLOAT_EQ (f.tracking->onsets.items[i].strength, expectedOrder[i].first);
        EXPECT_EQ (f.tracking->onsets.items[i].note, expectedOrder[i].second);
    }

    for (const int n : { 45, 60, 50, 62, 40 })
        EXPECT_EQ (f.tracking->steadyRiseCounter[n], 10) << n;
    for (const int n : { 45, 60, 50 })
        EXPECT_EQ (f.tracking->onsetPeakCounter[n], 10) << n;
    EXPECT_EQ (f.tracking->onsetPeakCounter[62], 0);
    EXPECT_EQ (f.tracking->onsetPeakCounter[40], 0);
    EXPECT_EQ (f.tracking->steadyRiseCounter[70], 0);

    // Candidates walk: 50 is the highest so far, 60 is not accepted but still counts
    // as seen, 45 is then below both; 40 and 62 lack an active onset-peak counter.
    std::map<int, float> marks;
    for (int n = 0; n < 92; ++n)
        if (f.out[n] != 0.0f)
            marks[n] = f.out[n];
    EXPECT_EQ (marks, (std::map<int, float> { { 50, 0.75f }, { 45, 0.25f } }));

    // Ranking 45 before 60 moves it up: above 50's second place it gets 0.5.
    OnsetFixture g;
    g.riseNotes ({ { 45, 3.0f }, { 60, 2.0f }, { 50, 1.0f } });
    g.rank ({ 50, 45, 60 }, { 50, 45, 60 });
    g.tracking->detectOnsets (*g.analysis, g.out);
    EXPECT_EQ (g.out[50], 0.75f);
    EXPECT_EQ (g.out[45], 0.5f);
    EXPECT_EQ (g.out[60], 0.75f);
}

TEST (OnsetDetection, CountersRunDownOncePerFrameWhileNothingRises)
{
    OnsetFixture f;
    f.riseNotes ({ { 45, 3.0f } });
    f.rank ({ 45 }, { 45 });
    f.tracking->detectOnsets (*f.analysis, f.out);
    ASSERT_EQ (f.tracking->onsetPeakCounter[45], 10);

    // The root sums fall: no onset strength any more.
    pushNoteFrames (*f.tracking, TemporalTracking::rootHistory, { { 45, { 1.0f, 1.0f, 1.0f } } }, 3);
    for (int frame = 1; frame <= 12; ++frame)
    {
        f.tracking->detectOnsets (*f.analysis, f.out);
        EXPECT_EQ (f.tracking->onsetPeakCounter[45], std::max (0, 10 - frame));
        EXPECT_EQ (f.tracking->steadyRiseCounter[45], std::max (0, 10 - frame));
        EXPECT_EQ (f.out[45], frame < 10 ? 0.75f : 0.0f) << frame; // marked while both are active
    }
}
} // namespace corvane
