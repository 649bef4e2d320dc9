#pragma once

#include "Recognition/PitchSalience.h"
#include "Recognition/SalienceAnalysis.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace corvane::test
{
constexpr float binWidth48k = 48000.0f / 8192.0f;
constexpr float binWidth44k = 44100.0f / 8192.0f;

inline float binWidthOf (int baseRate) { return baseRate == 48000 ? binWidth48k : binWidth44k; }

/** The fundamental, in bins of the 8192-point grid, of an equal-tempered analysis slot. */
inline float slotToF0Bin (double slot, int baseRate)
{
    return static_cast<float> (440.0 * std::pow (2.0, (slot - 69.0) / 12.0) / binWidthOf (baseRate));
}

/** Builds a 1024-bin power spectrum from harmonic tones, single peaks and a noise floor.

    Magnitudes add (phases ignored): each partial is a main lobe of a few bins
    around its fractional position, about as wide as a windowed transform's.
    Bin 0 is cleared, as the recognisers do.
*/
class SpectrumBuilder
{
public:
    /** Harmonic h (1-based) at h * f0Bin with magnitude amplitudes[h - 1]. */
    SpectrumBuilder& tone (float f0Bin, std::initializer_list<float> amplitudes)
    {
        int h = 1;
        for (float amplitude : amplitudes)
            partial (f0Bin * static_cast<float> (h++), amplitude);
        return *this;
    }

    /** Eleven harmonics of equal magnitude. */
    SpectrumBuilder& flatTone (float f0Bin, float amplitude)
    {
        for (int h = 1; h <= 11; ++h)
            partial (f0Bin * static_cast<float> (h), amplitude);
        return *this;
    }

    /** One lobe centred at a fractional bin. */
    SpectrumBuilder& partial (float centreBin, float amplitude)
    {
        const int centre = static_cast<int> (std::floor (centreBin + 0.5f));
        for (int b = centre - 3; b <= centre + 3; ++b)
        {
            if (b < 0 || b >= 1024)
                continue;
            const float d = static_cast<float> (b) - centreBin;
            magnitudes[static_cast<size_t> (b)] += amplitude * std::exp (-0.5f * d * d / (0.7f * 0.7f));
        }
        return *this;
    }

    /** A single raised bin. */
    SpectrumBuilder& bin (int index, float magnitude)
    {
        magnitudes[static_cast<size_t> (index)] += magnitude;
        return *this;
    }

    /** A uniform pseudo-random magnitude floor in [0, level), reproducible from seed. */
    SpectrumBuilder& noise (float level, std::uint32_t seed = 1)
    {
        std::uint32_t state = seed * 2654435761u + 1u;
        for (auto& m : magnitudes)
        {
            state = state * 1664525u + 1013904223u;
            m += level * static_cast<float> (state >> 8) / static_cast<float> (1u << 24);
        }
        return *this;
    }

    /** The power spectrum handed to computeSalience (magnitude squared, bin 0 cleared). */
    std::array<float, 1024> power() const
    {
        std::array<float, 1024> out {};
        for (size_t i = 1; i < out.size(); ++i)
            out[i] = magnitudes[i] * magnitudes[i];
        return out;
    }

private:
    std::array<float, 1024> magnitudes {};
};

struct AnalysisSettings
{
    int kind = 20;
    int baseRate = 48000;
    int exponent = 10;
    float threshold = 1.5f; // ten times the default sensitivity
    float evidence = 1.0f;  // stored for every pitch after the salience stage, as a recogniser does
};

/** A record filled from a spectrum (heap-held: the record is tens of kilobytes). */
inline std::unique_ptr<SalienceAnalysis> analyse (const std::array<float, 1024>& spectrum, const AnalysisSettings& settings = {})
{
    auto analysis = std::make_unique<SalienceAnalysis>();
    computeSalience (*analysis, settings.kind, spectrum.data(), settings.baseRate, settings.exponent, settings.threshold);
    for (auto& e : analysis->evidence)
        e = settings.evidence;
    return analysis;
}

inline std::unique_ptr<SalienceAnalysis> analyse (const SpectrumBuilder& builder, const AnalysisSettings& settings = {})
{
    return analyse (builder.power(), settings);
}

/** A bass-like tone at an analysis slot: falling harmonic magnitudes over a faint noise floor. */
inline SpectrumBuilder bassTone (int slot, int baseRate, float level = 10.0f)
{
    SpectrumBuilder builder;
    builder.tone (slotToF0Bin (slot, baseRate),
                  { level, 0.8f * level, 0.6f * level, 0.5f * level, 0.4f * level, 0.3f * level,
                    0.25f * level, 0.2f * level, 0.15f * level, 0.12f * level, 0.1f * level });
    builder.noise (0.02f * level, static_cast<std::uint32_t> (slot));
    return builder;
}

inline bool acceptedHas (const SalienceAnalysis& analysis, int pitch)
{
    for (const auto& c : analysis.accepted)
        if (c.pitch == pitch)
            return true;
    return false;
}
} // namespace corvane::test
