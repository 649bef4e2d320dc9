#pragma once

#include "Engine/Dsp/LadderFilter.h"
#include "Engine/Dsp/StateVariableFilter.h"
#include "Engine/Dsp/WdfNonlinearStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace corvane
{
class VorlanAudio;
class VorlanFilterContext;
class VorlanSpectrum;

/** One node of a voice's filter graph: a filter, a gain ramp or a clipper
    chosen by its type code, that first pulls its optional upstream node.

    Every node keeps two state-variable sections, two ladders and two
    saturators (channels 0 and 1) in place, so processing allocates nothing.
    Filters are designed for 44100 Hz whatever the context's rate: at other
    rates corners sit proportionally off, as the sounds built on them expect.

    A node's gain moves from the current to the target gain within one block
    and then rests at the target until the next setup.

    Threads: setup and processing on the thread that renders the voice (the
    audio thread); reset allocates nothing.
*/
class VorlanFilter
{
public:
    /** Type codes; every other value renders nothing. */
    enum Type : int
    {
        none = 0,
        lowPass = 1,      // state-variable sections, kind = code
        bandPass = 2,
        highPass = 3,
        notch = 4,
        peak = 5,
        bell = 6,         // gain in dB
        lowShelf = 7,     // gain in dB
        highShelf = 8,    // gain in dB
        gainDecibels = 9, // gain ramp, gain given in dB
        gainLinear = 10,  // gain ramp, linear factor
        mixer = 11,
        ladder = 20,      // resonant low-pass, resonance q / 11.5
        hardClip = 30,
        softClip = 31,
        saturator = 32,
        sampler = 100,
        guitarSource = 101
    };

    /** Rate for which every node designs its filters, whatever the context's. */
    static constexpr double designRate = 44100.0;
    static constexpr float maximumCutoff = 20000.0f;

    explicit VorlanFilter (VorlanFilterContext* context);
    virtual ~VorlanFilter();

    VorlanFilter (const VorlanFilter&) = delete;
    VorlanFilter& operator= (const VorlanFilter&) = delete;

    /** Sets the type, the upstream node (rendered first, same renderer, not
        owned, may be null), the cutoff in Hz (at most 20000), q and the target
        gain; a type 9 gain is in dB and stored as a linear factor (0 from
        -100 dB down). */
    virtual void setup (int type, VorlanFilter* upstream, float cutoff, float q, float gain);

    /** position: samples the voice rendered before this block; releasePosition:
        0 until the note is released, then the position of the release; pitch and
        amplitude: the note's newest entries. The base passes them upstream. */
    virtual bool processSpectrum (int position, int releasePosition, float pitch, float amplitude, VorlanSpectrum& spectrum);

    /** Renders into a block of one or two channels; false for type 0, an
        unknown type, or when the upstream node fails (the block is then left
        as far as processing had got). */
    virtual bool processWave (int position, int releasePosition, float pitch, float amplitude, juce::AudioBuffer<float>& block);

    /** Dispatches a wave or a spectrum; false for any other block. */
    virtual bool process (int position, int releasePosition, float pitch, float amplitude, VorlanAudio* audio);

    /** Back to the constructed state: type 0, gains 0, no upstream, filter
        states cleared, nothing rendered. Allocates nothing. */
    virtual void reset() noexcept;

    VorlanFilterContext* getContext() const noexcept { return context; }
    int getType() const noexcept { return type; }
    float getCutoff() const noexcept { return cutoff; }
    float getQ() const noexcept { return q; }
    float getTargetGain() const noexcept { return targetGain; }
    float getCurrentGain() const noexcept { return currentGain; }
    VorlanFilter* getUpstream() const noexcept { return upstream; }
    std::int32_t getRenderedSamples() const noexcept { return renderedSamples; }

protected:
    VorlanFilterContext* context;
    std::int32_t type = none;
    float cutoff = 0.0f;
    float q = 0.0f;
    float targetGain = 0.0f;
    float currentGain = 0.0f;
    VorlanFilter* upstream = nullptr;
    std::array<StateVariableFilter, 2> sections {};
    std::array<LadderFilter, 2> ladders {};
    std::array<WdfNonlinearStage, 2> saturators {};
    std::int32_t renderedSamples = 0;

private:
    void clearFilterStates() noexcept;
};
} // namespace corvane
