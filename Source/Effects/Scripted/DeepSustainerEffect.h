#pragma once

#include "Effects/Scripted/ScriptedNHXEffect.h"

namespace corvane
{
/** "Zuvu Vaderiduz": the built-in resynthesis module. A note's first eight
    harmonics are rebuilt with a level per harmonic, a sustain curve, a
    dynamics curve, an optional edge and a crossfade against the attack
    transient; the rest of the signal is gated, darkened and joined by a
    separately processed sub-bass band. Its module object belongs to this
    instance alone. */
class DeepSustainerEffect final : public ScriptedNHXEffect
{
public:
    static constexpr const char* moduleName = "Zuvu Vaderiduz";

    explicit DeepSustainerEffect (std::uint8_t productKind);

    /** x^e from the bits of the double x (a coarse approximation, exact enough
        for gain curves): fastPow (x, 0) = 0.9710078239440918 for every x. */
    static double fastPow (double x, double e) noexcept;
};
} // namespace corvane
