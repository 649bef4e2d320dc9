#pragma once

#include <juce_core/juce_core.h>

namespace corvane::sfzero
{
class Sample;

/** The seven envelope values of a region, in this order: delay, start,
    attack, hold, decay, sustain, release. Times in seconds, start and sustain
    in percent. As velocity amounts they are added per unit of velocity. */
struct EGParameters
{
    float delay = 0.0f;
    float start = 0.0f;
    float attack = 0.0f;
    float hold = 0.0f;
    float decay = 0.0f;
    float sustain = 100.0f;
    float release = 0.0f;

    static EGParameters zero() noexcept
    {
        EGParameters p;
        p.sustain = 0.0f;
        return p;
    }
};

/** The playback settings of one region of an SFZ instrument, as the reader
    fills them from the opcodes. A plain value type: the reader copies the
    group defaults into each new region. The sample belongs to the sound. */
struct Region
{
    enum Trigger : int { attack = 0, release = 1, first = 2, legato = 3 };
    enum LoopMode : int { sampleLoop = 0, noLoop = 1, oneShot = 2, loopContinuous = 3 };

    Sample* sample = nullptr;
    int lokey = 0;
    int hikey = 127;
    int lovel = 0;
    int hivel = 127;
    int trigger = attack;
    int group = 0;
    juce::int64 off_by = 0;
    juce::int64 offset = 0;
    juce::int64 end = 0;
    bool negativeEnd = false;
    int loop_mode = sampleLoop;
    juce::int64 loop_start = 0;
    juce::int64 loop_end = 0;
    int transpose = 0;
    int tune = 0;
    int pitch_keycenter = 60;
    int pitch_keytrack = 100;
    int bend_up = 200;
    int bend_down = -200;
    float volume = 0.0f;
    float pan = 0.0f;
    float amp_veltrack = 100.0f;
    EGParameters ampeg;
    EGParameters ampegVelocity = EGParameters::zero();

    bool matches (int note, int velocity) const noexcept
    {
        return lokey <= note && note <= hikey && lovel <= velocity && velocity <= hivel;
    }
};
} // namespace corvane::sfzero
