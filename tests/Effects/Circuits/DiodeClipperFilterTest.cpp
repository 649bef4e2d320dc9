/*
 * Tests the two diode-clipper overdrive models, chosen by model 0 or 1. It checks output ranges
 * for small and large sines at drive 0, finite output and rare fallbacks at high drive, and that
 * silence comes out as silence. It also checks that a drive change keeps the state while
 * setSampleRate resets it, and that bad drive values are refused. clipperOf sets the drive before
 * the rate; since setSampleRate resets the history but keeps R, each test starts fresh at the
 * chosen drive.
 */
#include "Effects/Circuits/DiodeClipperFilter.h"

#include "Effects/Circuits/CircuitTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace corvane
{
namespace
{
// Every test in this file runs at 88200 Hz.
constexpr int fs = 88200;

std::unique_ptr<DiodeClipperFilter> clipperOf (int model, double drive)
{
    std::unique_ptr<DiodeClipperFilter> c;
    if (model == 0)
        c = std::make_unique<SD1OverdriveFilter>();
    else
        c = std::make_unique<TS9OverdriveFilter>();
    c->setDrive (drive);
    c->setSampleRate (fs);
    return c;
}
} // namespace

TEST (DiodeClipperFilter, SmallAndLargeSinesAtDriveZero)
{
    struct Case
    {
        int model;
        double amplitude, low, high, tolerance;
    };
    // A 0.01 V sine stays nearly linear, with a 2% tolerance on its peaks. A 1 V sine is clipped
    // to about 1.47 to 1.49 V, and model 0 clips slightly unevenly (-1.467 against 1.485).
    const Case cases[] = {
        { 0, 0.01, -0.065, 0.065, 0.02 * 0.065 },
        { 1, 0.01, -0.096, 0.096, 0.02 * 0.096 },
        { 0, 1.0, -1.467, 1.485, 0.01 },
        { 1, 1.0, -1.486, 1.486, 0.01 },
    };

    for (const auto& c : cases)
    {
        auto clipper = clipperOf (c.model, 0.0);
        // Runs 0.1 s of a 1 kHz sine and takes the range over the last 4410 samples (0.05 s), so
        // the start-up transient is left out.
        const auto out = test::runStage (*clipper, test::sineVolts (c.amplitude, 1000.0, fs, fs / 10));
        const auto [lo, hi] = test::rangeOfLast (out, fs / 20);
        EXPECT_NEAR (lo, c.low, c.tolerance) << c.model << " at " << c.amplitude << " V";
        EXPECT_NEAR (hi, c.high, c.tolerance) << c.model << " at " << c.amplitude << " V";
        EXPECT_EQ (clipper->getFallbackCount(), 0);
    }
}

TEST (DiodeClipperFilter, HighDrivesFallBackRarelyAndStayFinite)
{
    for (int model : { 0, 1 })
        for (double drive : { 0.5, 1.0 })
            for (double amplitude : { 0.1, 0.5, 2.0 })
            {
                auto clipper = clipperOf (model, drive);
                const auto out = test::runStage (*clipper, test::sineVolts (amplitude, 1000.0, fs, fs / 4));
                for (double v : out)
                    ASSERT_TRUE (std::isfinite (v));
                // At most one fallback per 80 samples is allowed: 0.25 s at 88200 Hz is 22050
                // samples, so up to 275.
                EXPECT_LE (clipper->getFallbackCount(), (long) out.size() / 80)
                    << model << " drive " << drive << " at " << amplitude << " V";
            }
}

TEST (DiodeClipperFilter, SilenceInSilenceOut)
{
    for (int model : { 0, 1 })
    {
        auto clipper = clipperOf (model, 0.7);
        // Zero input must give output that is exactly zero.
        for (double v : test::runStage (*clipper, std::vector<double> (4000, 0.0)))
            ASSERT_EQ (v, 0.0);
    }
}

TEST (DiodeClipperFilter, DriveChangesKeepTheHistoryWhileSetUpResetsIt)
{
    auto clipper = clipperOf (0, 0.2);
    test::runStage (*clipper, test::sineVolts (0.5, 700.0, fs, 1000));
    const auto before = clipper->getState();
    ASSERT_NE (before.h, 0.0);

    clipper->setDrive (0.9);
    const auto after = clipper->getState();
    EXPECT_EQ (after.h, before.h);
    EXPECT_EQ (after.i, before.i);
    EXPECT_EQ (after.e, before.e);
    EXPECT_EQ (after.einv, before.einv);
    // R = 1e6 * drive + 33000, so a drive of 0.9 gives 933000.
    EXPECT_EQ (after.R, 1000000.0 * 0.9 + 33000.0);

    clipper->setSampleRate (48000);
    const auto fresh = clipper->getState();
    // A new rate zeroes h and i and sets e and einv to 1. It also sets G = 9.4e-8 * fs, which is
    // 4.512e-3 at 48000 Hz, and leaves R as the drive set it.
    EXPECT_EQ (fresh.h, 0.0);
    EXPECT_EQ (fresh.i, 0.0);
    EXPECT_EQ (fresh.e, 1.0);
    EXPECT_EQ (fresh.einv, 1.0);
    EXPECT_DOUBLE_EQ (fresh.G, 9.4e-8 * 48000);
    EXPECT_EQ (fresh.R, after.R);
}

TEST (DiodeClipperFilter, DriveRangeIsChecked)
{
    SD1OverdriveFilter clipper;
    // 1.01, -0.01 and NaN must each throw without changing the stored drive, and 0 and 1 are both
    // accepted.
    for (double bad : { 1.01, -0.01, std::numeric_limits<double>::quiet_NaN() })
    {
        try
        {
            clipper.setDrive (bad);
            ADD_FAILURE() << bad << " accepted";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "Drive must be a value between 0 and 1");
        }
    }
    EXPECT_EQ (clipper.getDrive(), 0.0);
    EXPECT_NO_THROW (clipper.setDrive (0.0));
    EXPECT_NO_THROW (clipper.setDrive (1.0));
}
} // namespace corvane
