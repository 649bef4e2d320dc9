#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** The samples of one impulse channel at a known rate, shared by reference
    count: a channel that needs no resampling is its own resampled copy.
    Built and read off the audio thread. */
class FloatBuffer final : public juce::ReferenceCountedObject
{
public:
    FloatBuffer (const float* samples, int count, double sampleRate)
        : data (samples, count), rate (sampleRate) {}
    FloatBuffer (int count, double sampleRate) : rate (sampleRate) { data.insertMultiple (0, 0.0f, count); }

    int size() const noexcept { return data.size(); }
    float* getData() noexcept { return data.getRawDataPointer(); }
    const float* getData() const noexcept { return data.getRawDataPointer(); }
    double getSampleRate() const noexcept { return rate; }

    /** Appends zeros up to length samples. */
    void padTo (int length)
    {
        if (length > data.size())
            data.insertMultiple (data.size(), 0.0f, length - data.size());
    }

    using Ptr = juce::ReferenceCountedObjectPtr<FloatBuffer>;

private:
    juce::Array<float> data;
    double rate;
};
} // namespace corvane
