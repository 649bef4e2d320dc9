#pragma once

#include "Engine/Dsp/AlignedFloatBuffer.h"
#include "Engine/Dsp/PFFFT.h"

namespace corvane
{
/** Short-time magnitude analyser: a sliding sample history, a window table
    and a zero-padded FFT.

    The newest windowLength samples of the history, times the window, are
    padded to fftSize and transformed. Short windows (below 2048) keep a
    history of twice their length so that the level (getRms) is measured over
    a longer stretch than the spectrum sees.

    Construction allocates and plans: message thread. pushSamples,
    computeMagnitudeSpectrum and getRms allocate nothing: audio thread.
*/
class STFT
{
public:
    /** windowLength L and fftSize N in samples (L is limited to N);
        windowKind is a WindowKind code. */
    STFT (int windowLength, int fftSize, int windowKind);
    virtual ~STFT() = default;

    STFT (const STFT&) = delete;
    STFT& operator= (const STFT&) = delete;

    /** Root mean square of the whole history (2L or L samples). */
    virtual float getRms();

    /** Appends count samples times gain to the history (ignored when count
        exceeds the history length). */
    virtual void pushSamples (const float* samples, int count, float gain);

    /** bins magnitudes (2 * |X_k|) of the newest L samples; bins past N/2 are 0. */
    virtual void computeMagnitudeSpectrum (float* out, int bins);

    int getWindowKind() const noexcept { return windowKind; }
    int getWindowLength() const noexcept { return static_cast<int> (window.size); }
    int getFftSize() const noexcept { return static_cast<int> (fft.getSize()); }
    bool isHistoryDoubled() const noexcept { return historyDoubled; }

    const AlignedFloatBuffer& getWindow() const noexcept { return window; }
    AlignedFloatBuffer& getHistory() noexcept { return history; }
    const AlignedFloatBuffer& getHistory() const noexcept { return history; }

private:
    int windowKind;
    PFFFT fft;
    AlignedFloatBuffer window;
    AlignedFloatBuffer input;
    AlignedFloatBuffer history;
    bool historyDoubled;
};
} // namespace corvane
