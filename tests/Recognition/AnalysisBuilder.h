#pragma once

#include "Recognition/SalienceAnalysis.h"

#include <cmath>
#include <memory>

namespace corvane::test
{
/** Builds SalienceAnalysis records by hand for the tracking and attribution tests:
    peak regions with chosen magnitudes and notes with chosen harmonic bins, without
    running the salience computation, so each test controls exactly what it reads. */
struct AnalysisBuilder
{
    std::unique_ptr<SalienceAnalysis> analysis = std::make_unique<SalienceAnalysis>();

    AnalysisBuilder()
    {
        // The record's arrays other than those the constructor zeroes are only
        // written by the salience computation; start every fixture from zeros.
        auto& a = *analysis;
        for (auto* table : { &a.harmonicPeak, &a.harmonicCapped, &a.harmonicShare })
            for (auto& row : *table)
                for (auto& v : row)
                    v = 0.0f;
        for (auto& row : a.harmonicBin)
            for (auto& v : row)
                v = 0;
        for (int i = 0; i < SalienceAnalysis::numPitches; ++i)
        {
            a.bandSalience[i] = -10000.0f;
            a.f0Bin[i] = 0.0f;
            a.salience[i] = 0.0f;
        }
        for (int i = 0; i < SalienceAnalysis::numBins; ++i)
        {
            a.sharpened[i] = a.magnitude[i] = a.maskedBin[i] = a.envelope[i] = 0.0f;
            a.peakOfBin[i] = 0;
        }
        a.binWidthHz = 5.859375f;
    }

    /** A peak region [start, end) whose bins all get the given magnitude (and
        sharpened value), with its peak at the centre unless given. Regions must be
        added in ascending order. Returns the peak's index. */
    int addRegion (int start, int end, float level, int peak = -1)
    {
        auto& a = *analysis;
        const int index = (int) a.peakBin.size();
        a.peakStart.push_back (start);
        a.peakEnd.push_back (end);
        a.peakBin.push_back (peak >= 0 ? peak : (start + end) / 2);
        for (int j = start; j < end; ++j)
        {
            a.magnitude[j] = level;
            a.sharpened[j] = level;
            a.peakOfBin[j] = index;
        }
        return index;
    }

    /** A narrow region of 3 bins around bin. */
    int addPeak (int bin, float level) { return addRegion (bin - 1, bin + 2, level, bin); }

    /** Harmonic bins of a note from a fundamental in bins, as the salience stage
        fills them: floor(h * f0 + 0.5), 0 at and above 1024. */
    void setNote (int note, float f0)
    {
        auto& a = *analysis;
        a.f0Bin[note] = f0;
        for (int h = 0; h < SalienceAnalysis::numHarmonics; ++h)
        {
            const int bin = (int) std::floor ((float) h * f0 + 0.5f);
            a.harmonicBin[note][h] = (h > 0 && bin < SalienceAnalysis::numBins) ? bin : 0;
        }
    }

    SalienceAnalysis& operator*() { return *analysis; }
    SalienceAnalysis* operator->() { return analysis.get(); }
};
} // namespace corvane::test
