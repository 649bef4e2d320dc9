/*
 * Keeps every program's values in one flat array of atomics, indexed as program·P + i. For
 * example, with P = 12, parameter 3 of program 2 sits at slot 27. setCurrent and setValue raise
 * the update request; name changes do not.
 */
#include "Instruments/ProgramTable.h"

#include <algorithm>
#include <cstring>

namespace corvane
{
ProgramTable::ProgramTable (int parameters, std::initializer_list<FactoryProgram> factory)
    : numParameters (parameters),
      numPrograms ((int) factory.size()),
      values (new std::atomic<float>[(size_t) (parameters * (int) factory.size())]),
      names (factory.size())
{
    int program = 0;

    for (const auto& record : factory)
    {
        jassert ((int) record.values.size() == numParameters);

        for (int i = 0; i < numParameters; ++i)
            values[(size_t) (program * numParameters + i)].store (i < (int) record.values.size() ? record.values[(size_t) i] : 0.0f);

        auto& name = names[(size_t) program];
        name.fill (0);
        // Because of the fill(0) before it, at most 23 bytes are copied, the last byte stays 0,
        // and longer names are cut to 23 characters.
        std::strncpy (name.data(), record.name, nameSize - 1);
        ++program;
    }
}

bool ProgramTable::setCurrent (int index) noexcept
{
    if (index < 0 || index >= numPrograms)
        return false;

    // This release pairs with the acquire in getCurrent.
    current.store (index, std::memory_order_release);
    requestUpdate();
    return true;
}

float ProgramTable::getValue (int program, int index) const noexcept
{
    if (program < 0 || program >= numPrograms || index < 0 || index >= numParameters)
        return 0.0f;

    // Relaxed ordering is used because each float is atomic on its own, and no order between
    // values is promised.
    return values[(size_t) (program * numParameters + index)].load (std::memory_order_relaxed);
}

void ProgramTable::setValue (int program, int index, float value) noexcept
{
    if (program < 0 || program >= numPrograms || index < 0 || index >= numParameters)
        return;

    values[(size_t) (program * numParameters + index)].store (value, std::memory_order_relaxed);
    requestUpdate();
}

void ProgramTable::copyCurrentValues (float* out) const noexcept
{
    // The index is read once, so every copied value comes from the same program.
    const int program = getCurrent();

    for (int i = 0; i < numParameters; ++i)
        out[i] = values[(size_t) (program * numParameters + i)].load (std::memory_order_relaxed);
}

juce::String ProgramTable::getName (int program) const
{
    if (program < 0 || program >= numPrograms)
        return "Default";

    // The field need not hold a terminator: read at most its 24 bytes.
    const auto& field = names[(size_t) program];
    const auto length = (size_t) (std::find (field.begin(), field.end(), '\0') - field.begin());
    return juce::String (field.data(), length);
}

const std::array<char, ProgramTable::nameSize>& ProgramTable::getNameField (int program) const
{
    // An out-of-range index gives the nearest program's field.
    return names[(size_t) std::clamp (program, 0, numPrograms - 1)];
}

void ProgramTable::setNameField (int program, const char* field)
{
    // Exactly 24 bytes are copied, no terminator is needed, and the caller must supply all 24.
    if (program >= 0 && program < numPrograms)
        std::memcpy (names[(size_t) program].data(), field, nameSize);
}
} // namespace corvane
