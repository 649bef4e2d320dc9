#pragma once

#include "Recognition/SalienceAnalysis.h"

#include <initializer_list>
#include <memory>

namespace corvane::test
{
/** A zeroed record whose fields a test sets by hand, for rules that are easiest shown on a few bins. */
inline std::unique_ptr<SalienceAnalysis> blankAnalysis() { return std::make_unique<SalienceAnalysis>(); }

struct Region
{
    int start, end, peak; // [start, end) and the peak's bin
};

/** Sets the peak lists and peakOfBin from regions given in ascending order. */
inline void setRegions (SalienceAnalysis& a, std::initializer_list<Region> regions)
{
    a.peakBin.clear();
    a.peakStart.clear();
    a.peakEnd.clear();
    int index = 0;
    for (const auto& r : regions)
    {
        a.peakBin.push_back (r.peak);
        a.peakStart.push_back (r.start);
        a.peakEnd.push_back (r.end);
        for (int b = r.start; b < r.end; ++b)
            a.peakOfBin[b] = index;
        ++index;
    }
}

/** harmonicBin[p][1], [2], ... := bins (the rest stay as they are). */
inline void setHarmonicBins (SalienceAnalysis& a, int p, std::initializer_list<int> bins)
{
    int m = 1;
    for (int b : bins)
        a.harmonicBin[p][m++] = b;
}
} // namespace corvane::test
