/*
 * Checks the base effect through a test subclass that has one or two doubling units and three
 * parameters. The tests cover how processWithMix mixes dry and wet per channel and copies channel
 * 0's result into channel 2, how state is written as a version float followed by the parameter
 * floats, and how malformed states or refused values leave the parameters as they were. The
 * subclass throws for a third parameter above 1, so the tests can see a refusal caught and logged.
 */
#include "Effects/ATKEffect.h"

#include "Effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>

namespace corvane
{
namespace
{
/** Doubles its channel. */
class DoublingUnit : public ATKMonoUnit
{
public:
    void setSampleRate (int rate) override { sampleRate = rate; }
    void process (const float* source, float* destination, int n) noexcept override
    {
        for (int i = 0; i < n; ++i)
            destination[i] = 2.0f * source[i];
    }
    int sampleRate = 0;
};

/** Three parameters; the third refuses values above 1 as the delay's feedback does. */
class ThreeParameterEffect : public ATKEffect
{
public:
    // unit1 stays empty when secondUnit is false; the mix test uses this to show channel 1 falling
    // back to channel 0's wet signal.
    ThreeParameterEffect (bool secondUnit) : ATKEffect ("Test", "Test effect", EditorKind::genericParameterEditor)
    {
        unit0 = std::make_unique<DoublingUnit>();
        if (secondUnit)
            unit1 = std::make_unique<DoublingUnit>();
    }

    int getNumParameters() override { return 3; }
    juce::String getParameterName (int) override { return "p"; }
    float getParameter (int i) override { return i >= 0 && i < 3 ? values[(size_t) i].load() : 0.0f; }
    int getStateVersion() override { return 1; }

    std::array<std::atomic<float>, 3> values { 0.1f, 0.2f, 0.3f };

protected:
    // The refusal check runs before the range check, and the test ! (x <= 1) also refuses NaN.
    void applyParameter (int i, float x) override
    {
        if (i == 2 && ! (x <= 1.0f))
            throw std::out_of_range ("Third must stay at most 1");
        if (i >= 0 && i < 3)
            values[(size_t) i] = x;
    }
};

// Each sample is 0.001 times (index + 1) times (channel + 1), so channels differ and no sample is
// zero; for example, sample 0 of channel 1 is 0.002.
juce::AudioBuffer<float> ramp (int channels, int n)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            b.setSample (ch, i, 0.001f * (float) (i + 1) * (float) (ch + 1));
    return b;
}
} // namespace

// A block of 1025 samples comes back bit for bit unchanged, even with a wet mix of 1 and prepare
// given that size.
TEST (ATKEffect, LongBlocksPassUnchanged)
{
    ThreeParameterEffect effect (true);
    effect.prepare (44100, 1025);
    auto buffer = ramp (3, 1025);
    const auto before = buffer;
    effect.processWithMix (buffer, 0.5f, 1.0f);
    EXPECT_TRUE (test::bitIdentical (buffer, before));
}

TEST (ATKEffect, MixesDryAndWetAndCopiesChannelZeroUpwards)
{
    for (bool secondUnit : { true, false })
    {
        ThreeParameterEffect effect (secondUnit);
        auto buffer = ramp (3, 64);
        const auto input = buffer;

        effect.processWithMix (buffer, 1.0f, 0.0f);
        for (int i = 0; i < 64; ++i)
        {
            EXPECT_EQ (buffer.getSample (0, i), input.getSample (0, i));
            EXPECT_EQ (buffer.getSample (1, i), input.getSample (1, i));
            EXPECT_EQ (buffer.getSample (2, i), input.getSample (0, i));
        }

        buffer = input;
        effect.processWithMix (buffer, 0.5f, 0.25f);
        for (int i = 0; i < 64; ++i)
        {
            const float x0 = input.getSample (0, i), x1 = input.getSample (1, i);
            // Without a second unit channel 1 gets channel 0's wet signal.
            const float wet1 = secondUnit ? 2.0f * x1 : 2.0f * x0;
            EXPECT_FLOAT_EQ (buffer.getSample (0, i), 0.5f * x0 + 0.25f * 2.0f * x0);
            EXPECT_FLOAT_EQ (buffer.getSample (1, i), 0.5f * x1 + 0.25f * wet1);
            EXPECT_EQ (buffer.getSample (2, i), buffer.getSample (0, i));
        }
    }
}

// A cleared buffer processed with a wet mix comes back marked as not cleared, so the written
// samples count.
TEST (ATKEffect, ClearedBuffersGetACopyOfTheWetSignal)
{
    ThreeParameterEffect effect (true);
    auto buffer = ramp (2, 32);
    buffer.clear();
    effect.processWithMix (buffer, 0.0f, 0.5f);
    EXPECT_FALSE (buffer.hasBeenCleared());
}

TEST (ATKEffect, PrepareSetsUpTheUnits)
{
    ThreeParameterEffect effect (true);
    effect.prepare (96000, 256);
    EXPECT_EQ (effect.getSampleRate(), 96000);
}

// Version 1 and the defaults 0.1, 0.2 and 0.3 give a four-float state. Restoring it into a changed
// effect brings parameter 0 back to 0.1.
TEST (ATKEffect, StateIsVersionThenParameters)
{
    ThreeParameterEffect effect (false);
    juce::MemoryBlock state;
    effect.getStateInformation (state);
    EXPECT_EQ (state, test::floatState ({ 1.0f, 0.1f, 0.2f, 0.3f }));

    ThreeParameterEffect other (false);
    other.values[0] = 0.9f;
    other.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (other.getParameter (0), 0.1f);

    // 1.4 rounds to version 1.
    const auto nearOne = test::floatState ({ 1.4f, 0.5f, 0.6f, 0.7f });
    other.setStateInformation (nearOne.getData(), (int) nearOne.getSize());
    EXPECT_EQ (other.getParameter (2), 0.7f);
}

// Each of these must leave the defaults in place: empty or truncated data (5 and 15 bytes), too
// few or too many values, and versions 2, 1.5, NaN, the infinities or 1e30.
TEST (ATKEffect, BadStatesChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const juce::MemoryBlock states[] = {
        juce::MemoryBlock(),
        test::floatState ({ 1.0f }),
        juce::MemoryBlock (test::floatState ({ 1.0f, 0.5f }).getData(), 5),
        juce::MemoryBlock (test::floatState ({ 1.0f, 0.5f, 0.5f, 0.5f }).getData(), 15),
        test::floatState ({ 2.0f, 0.5f, 0.5f, 0.5f }),
        test::floatState ({ 1.5f, 0.5f, 0.5f, 0.5f }),
        test::floatState ({ nan, 0.5f, 0.5f, 0.5f }),
        test::floatState ({ inf, 0.5f, 0.5f, 0.5f }),
        test::floatState ({ -inf, 0.5f, 0.5f, 0.5f }),
        test::floatState ({ 1e30f, 0.5f, 0.5f, 0.5f }),
        test::floatState ({ 1.0f, 0.5f, 0.5f }),
        test::floatState ({ 1.0f, 0.5f, 0.5f, 0.5f, 0.5f }),
    };

    for (const auto& state : states)
    {
        ThreeParameterEffect effect (false);
        EXPECT_NO_THROW (effect.setStateInformation (state.getData(), (int) state.getSize())) << state.getSize();
        EXPECT_EQ (effect.getParameter (0), 0.1f) << state.getSize();
        EXPECT_EQ (effect.getParameter (1), 0.2f);
        EXPECT_EQ (effect.getParameter (2), 0.3f);
    }
}

// Restoring applies values in order until one is refused: 0.7 and 0.8 are kept, while 1.5 for the
// third is dropped, and the error is logged rather than thrown. setParameter refuses 2.0 the same
// way.
TEST (ATKEffect, RefusedValueStopsTheRestoreAndIsLogged)
{
    test::CapturingLogger log;
    ThreeParameterEffect effect (false);
    const auto state = test::floatState ({ 1.0f, 0.7f, 0.8f, 1.5f });
    EXPECT_NO_THROW (effect.setStateInformation (state.getData(), (int) state.getSize()));
    EXPECT_EQ (effect.getParameter (0), 0.7f);
    EXPECT_EQ (effect.getParameter (1), 0.8f);
    EXPECT_EQ (effect.getParameter (2), 0.3f);

    EXPECT_NO_THROW (effect.setParameter (2, 2.0f));
    EXPECT_EQ (effect.getParameter (2), 0.3f);
    EXPECT_EQ (log.lines, juce::StringArray ({ "Error: Third must stay at most 1", "Error: Third must stay at most 1" }));
}
} // namespace corvane
