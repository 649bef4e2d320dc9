#pragma once

#include "Gui/Editors/Visualization.h"

#include <array>

namespace corvane
{
/** The oscilloscope tool's column: a window of the tool module's latest
    output samples, which the module lines up on the sounding note's period.

    Message thread only.
*/
class OscilloscopeVisualization : public Visualization
{
public:
    /** The trace: every 66 ms while visible, the window that the tool slot's
        module published, at most as many samples as pixels across, drawn as
        one dot per sample around the centre row. An empty slot, or a module
        with nothing to show, leaves the last trace. */
    class OscillatorComponent : public juce::Component,
                                public juce::Timer
    {
    public:
        static constexpr int traceLength = 512;
        static constexpr int timerMilliseconds = 66;

        explicit OscillatorComponent (TarnwickInterface& controller);
        ~OscillatorComponent() override;

        void timerCallback() override;
        /** Copies the tool module's window when visible and asks for a
            repaint; true when it asked. */
        bool refreshTrace();
        void paint (juce::Graphics& g) override;

        /** The row of a sample at this height: a non-finite sample draws on
            the centre row, and rows far outside the display are held just
            outside it. */
        static int sampleRow (float sample, int height) noexcept;

        const std::array<float, traceLength>& getTrace() const noexcept { return trace; }

    private:
        TarnwickInterface& controller;
        std::array<float, traceLength> trace {};
        /** Nothing fills it: it draws along the centre row. */
        std::array<float, traceLength> secondTrace {};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscillatorComponent)
    };

    OscilloscopeVisualization (MainComponentBase& context, TarnwickInterface& controller);
    ~OscilloscopeVisualization() override;

    void resized() override;

    OscillatorComponent& getScope() noexcept { return *scope; }

private:
    std::unique_ptr<OscillatorComponent> scope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeVisualization)
};
} // namespace corvane
