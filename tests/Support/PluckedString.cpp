/*
 * Renders one note by summing decaying sine partials into a scratch buffer, scaling it so its
 * loudest sample equals peak, ramping the first 2 ms and adding it into out at onsetSample.
 */
#include "Support/PluckedString.h"

#include <cmath>
#include <numbers>

namespace corvane::test
{
// Note 69 gives 440 Hz; note 57 gives 440 * 2^-1 = 220 Hz.
double PluckedString::midiNoteToHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

void PluckedString::addNote (std::vector<float>& out, double midiNote, double peak, int onsetSample, int lengthSamples,
                             int releaseTailSamples) const
{
    const int total = lengthSamples + releaseTailSamples;
    // The buffer only grows, and new samples start at zero.
    if ((int) out.size() < onsetSample + total)
        out.resize ((size_t) (onsetSample + total), 0.0f);

    const double f0 = midiNoteToHz (midiNote);
    const double nyquist = sampleRate * 0.5;
    std::vector<double> mode (total, 0.0);
    double largest = 0.0;

    for (int k = 1; k <= harmonics; ++k)
    {
        const double f = k * f0 * std::sqrt (1.0 + inharmonicity * k * k);
        // Partial frequencies rise with k, so the first one at 90% of Nyquist ends the loop: 21.6
        // kHz at 48 kHz.
        if (f >= nyquist * 0.9)
            break;
        const double amplitude = std::sin (k * std::numbers::pi * pluckPosition) / (double) (k * k);
        // Harmonic 3 decays with tau 2.5 / 1.7 ≈ 1.47 s.
        const double tau = decaySeconds / (1.0 + 0.35 * (k - 1));
        const double phaseStep = 2.0 * std::numbers::pi * f / sampleRate;
        for (int i = 0; i < total; ++i)
        {
            const double t = i / sampleRate;
            double envelope = std::exp (-t / tau);
            if (i >= lengthSamples)
                envelope *= std::exp (-(i - lengthSamples) / (releaseSeconds * sampleRate));
            mode[(size_t) i] += amplitude * envelope * std::sin (phaseStep * i);
        }
    }

    for (double v : mode)
        largest = std::max (largest, std::abs (v));
    // With pluckPosition 0, or f0 already past the limit, no partial sounds: nothing is added and
    // no division by zero happens.
    if (largest <= 0.0)
        return;

    // A few samples of attack keep the onset free of a click.
    const int attack = (int) (0.002 * sampleRate);
    for (int i = 0; i < total; ++i)
    {
        const double ramp = i < attack ? (double) i / attack : 1.0;
        // Adds to earlier notes instead of overwriting them.
        out[(size_t) (onsetSample + i)] += (float) (peak * ramp * mode[(size_t) i] / largest);
    }
}
} // namespace corvane::test
