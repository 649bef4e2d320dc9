/*
 * Creates the FFT implementation, a PFFFT of size n.
 */
#include "Engine/FFT.h"

#include "Engine/PFFFT.h"

namespace corvane
{
std::unique_ptr<FFT> createFFT (int n)
{
    return std::make_unique<PFFFT> (n);
}
} // namespace corvane
