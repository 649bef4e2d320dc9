#pragma once

#include "Effects/Scripted/ScriptedEQXEffect.h"

namespace corvane
{
/** "Rara Vevevuve RI": the built-in harmonic EQ. The player sets a gain in dB
    for each of the first ten harmonics; every block the gains land on the
    harmonics of the sounding notes, so the EQ curve moves with the notes.
    Its module object belongs to this instance alone. */
class DeepEQEffect final : public ScriptedEQXEffect
{
public:
    static constexpr const char* moduleName = "Rara Vevevuve RI";

    explicit DeepEQEffect (std::uint8_t productKind);
};
} // namespace corvane
