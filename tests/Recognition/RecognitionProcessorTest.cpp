/*
 * Tests the base recognition processor through two paths: the static rule that splits a host
 * sample rate into a base rate and a multiplier, and the defaults a subclass inherits for
 * pitch-bend options and capture. A minimal subclass answers its overridden calls with zeros and
 * false, so only base-class behaviour is exercised.
 */
#include "Engine/Player/RecognitionProcessor.h"

#include <gtest/gtest.h>

namespace corvane
{
TEST (RecognitionProcessor, SampleRateRule)
{
    struct Case
    {
        double rate;
        int base, multiplier;
    };
    // The cases expect acceptance only within 200 Hz of 44100 or 48000 times 1, 2 or 4. So 44300
    // and 192200 pass, while 44301 and 192201 fail, and the window does not grow with the
    // multiplier. 132300 (44100 times 3) and 22050 are rejected.
    const Case cases[] = {
        { 44100, 44100, 1 },  { 44300, 44100, 1 },  { 43900, 44100, 1 },  { 44301, 0, 0 },
        { 43899, 0, 0 },      { 46050, 0, 0 },      { 48000, 48000, 1 },   { 48200, 48000, 1 },
        { 47800, 48000, 1 },  { 48201, 0, 0 },      { 88200, 44100, 2 },   { 96000, 48000, 2 },
        { 176400, 44100, 4 }, { 192000, 48000, 4 }, { 192200, 48000, 4 },  { 192201, 0, 0 },
        { 22050, 0, 0 },      { 0, 0, 0 },          { -44100, 0, 0 },      { 132300, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto r = RecognitionProcessor::resolveSampleRate (c.rate);
        EXPECT_EQ (r.baseRate, c.base) << c.rate;
        EXPECT_EQ (r.multiplier, c.multiplier) << c.rate;
        // accepted() must agree with a nonzero base rate, so a rejected rate reports zero for both
        // the base and the multiplier.
        EXPECT_EQ (r.accepted(), c.base != 0) << c.rate;
    }
    EXPECT_FALSE (RecognitionProcessor::resolveSampleRate (std::numeric_limits<double>::quiet_NaN()).accepted());
    EXPECT_FALSE (RecognitionProcessor::resolveSampleRate (std::numeric_limits<double>::infinity()).accepted());
}

namespace
{
class MinimalRecogniser : public RecognitionProcessor
{
public:
    bool process (const float*, int, int, VorlanFrame&) override { return false; }
    float getPitchLevel (int) override { return 0.0f; }
    float getLevel() override { return 0.0f; }
    void setSensitivity (float) override {}
    float getConfidence() override { return 0.0f; }
};
} // namespace

TEST (RecognitionProcessor, DefaultsAndSharedEmptyCapture)
{
    RecognitionProcessor::Ptr a (new MinimalRecogniser());
    RecognitionProcessor::Ptr b (new MinimalRecogniser());
    EXPECT_EQ (a->getPitchBendMode(), 0);
    EXPECT_EQ (a->getPitchBendRange(), 0);
    a->setPitchBendOptions (1, 12);
    EXPECT_EQ (a->getPitchBendMode(), 1);
    EXPECT_EQ (a->getPitchBendRange(), 12);
    EXPECT_FALSE (a->startCapture (40));
    EXPECT_FALSE (a->isCaptureDone());
    EXPECT_TRUE (a->getCapture().empty());
    EXPECT_EQ (&a->getCapture(), &a->getCapture());
    // Equal addresses across two separate processors show that the empty capture is one shared
    // object rather than a member of each instance.
    EXPECT_EQ (&a->getCapture(), &b->getCapture());
}
} // namespace corvane
