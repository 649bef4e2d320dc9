/*
 * Constructs each requested transform as a PFFFT object of size n.
 */
#include "Engine/Dsp/FFT.h"

#include "Engine/Dsp/PFFFT.h"

namespace corvane
{
std::unique_ptr<FFT> createFFT (int n)
{
    return std::make_unique<PFFFT> (n);
}
} // namespace corvane
