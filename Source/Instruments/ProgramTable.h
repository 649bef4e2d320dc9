#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <vector>

namespace corvane
{
/** The programs of a built-in synthesiser: N records of P parameter values
    (each normalised to 0..1) and a 24-byte name, and the current program.

    Editing a parameter changes the current program's record: there is no
    separate edited copy. Values and the current index are atomics, so the
    message thread (editors, patches) and the audio thread (MIDI program
    changes, the model reading its program) never tear a value; a change
    raises a request that the audio thread takes at its next block start.

    Threads: values, the current index and the request from any thread;
    names from the message thread only.
*/
class ProgramTable
{
public:
    static constexpr int nameSize = 24;

    struct FactoryProgram
    {
        const char* name;
        std::vector<float> values; // P values
    };

    ProgramTable (int numParameters, std::initializer_list<FactoryProgram> factory);

    int getNumPrograms() const noexcept { return numPrograms; }
    int getNumParameters() const noexcept { return numParameters; }

    int getCurrent() const noexcept { return current.load (std::memory_order_acquire); }

    /** Makes index current and raises the request; false (nothing changed) outside 0..N-1. */
    bool setCurrent (int index) noexcept;

    /** Value of a parameter of a program; 0 outside the table. */
    float getValue (int program, int index) const noexcept;
    float getCurrentValue (int index) const noexcept { return getValue (getCurrent(), index); }

    /** Stores a value (no range check on the value itself) and raises the request. */
    void setValue (int program, int index, float value) noexcept;

    /** Copies the current program's P values into out. Audio thread; no allocation. */
    void copyCurrentValues (float* out) const noexcept;

    /** The name of a program, "Default" outside the table. Message thread. */
    juce::String getName (int program) const;

    /** The raw 24-byte name field of a program. Message thread. */
    const std::array<char, nameSize>& getNameField (int program) const;
    void setNameField (int program, const char* field);

    /** Raised by every change; the audio thread takes it once per block. */
    void requestUpdate() noexcept { updateRequested.store (true, std::memory_order_release); }
    bool takeUpdateRequest() noexcept { return updateRequested.exchange (false, std::memory_order_acq_rel); }

private:
    const int numParameters;
    const int numPrograms;
    std::unique_ptr<std::atomic<float>[]> values;
    std::vector<std::array<char, nameSize>> names;
    std::atomic<int> current { 0 };
    std::atomic<bool> updateRequested { true };
};
} // namespace corvane
