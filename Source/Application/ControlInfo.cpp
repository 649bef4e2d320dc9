/*
 * Holds one process-wide table of the global controls, giving each id a display name, a default
 * and an integer range. Lookups scan the rows linearly by id. The free functions build patch keys,
 * MIDI-learn keys and defaults from the table, and convert between integer control values and the
 * 0..1 scale.
 */
#include "Application/ControlInfo.h"

#include "Engine/Platform/ProductIdentity.h"

#include <cmath>

namespace corvane
{
namespace
{
using namespace ControlIds;

// The only field changed at run time is the first row's default, through setNoiseGateDefault.
std::array<ControlInfo, ControlInfo::numControls> rows {
    ControlInfo { NoiseGate, "noise gate", 0.15f, 0, 1 },
    ControlInfo { Polyphony, "polyphony", 6.0f, 1, 6 },
    ControlInfo { Tuning, "tuning", 0.0f, 0, 0 },
    ControlInfo { VelocityGain, "velocity gain", 0.5f, 0, 1 },
    ControlInfo { VelocityTone, "velocity tone", 0.66f, 0, 1 },
    ControlInfo { VelocityCurve, "velocity curve", 0.0f, -2, 2 },
    ControlInfo { PitchBends, "pitch bends", 0.0f, 0, 1 },
    ControlInfo { PitchBendRange, "pitch bend range", 2.0f, 1, 12 },
    ControlInfo { Legato, "legato", 0.0f, 0, 1000 },
    ControlInfo { AfterTouch, "after touch", 0.0f, 0, 1 },
    ControlInfo { InstrumentGain, "instrument gain", 1.0f, 0, 2 },
    ControlInfo { AmpGain, "amp gain", 1.0f, 0, 2 },
    ControlInfo { MasterMix, "master mix", 0.5f, 0, 1 },
    ControlInfo { MasterSync, "master sync", 0.0f, 0, 20 },
    ControlInfo { MasterGain, "master gain", 1.0f, 0, 2 },
};
} // namespace

const std::array<ControlInfo, ControlInfo::numControls>& ControlInfo::getRows() { return rows; }

// With 15 rows a linear scan is enough; the first match wins.
const ControlInfo* ControlInfo::find (int id)
{
    for (const auto& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// This writes by index, so it relies on the noise gate staying the first row.
void ControlInfo::setNoiseGateDefault (float value) { rows[0].defaultValue = value; }

// Case is kept, so "pitch bend range" becomes "pitch-bend-range".
juce::String ControlInfo::patchKeyOf (int id) { return getControlName (id).replaceCharacter (' ', '-'); }

juce::String getControlName (int id)
{
    const auto* row = ControlInfo::find (id);
    return row != nullptr ? juce::String (row->name) : getUndefinedText();
}

float getControlDefault (int id)
{
    const auto* row = ControlInfo::find (id);
    return row != nullptr ? row->defaultValue : 0.0f;
}

// Rounds half up: 0.15 gives 0, 0.66 gives 1 and 6.0 gives 6.
int getControlDefaultInt (int id) { return (int) std::floor (getControlDefault (id) + 0.5f); }

juce::String makeMidiLearnKey (const juce::String& controlName)
{
    // For example "pitch bend range" gives "pitch-bend-range-cc".
    return controlName.replaceCharacter (' ', '-').toLowerCase() + "-cc";
}

float normaliseInRange (int v, int min, int max)
{
    if (v < min)
        return 0.0f;
    // Values above max clamp to 1. For v = 7 in 1..12: (7 - 1) / 11 ≈ 0.545.
    return (float) (std::min (v, max) - min) / (float) std::abs (max - min);
}

// Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
int roundHalfToEven (double value) { return (int) std::nearbyint (value); }

// For x = 0.5 in 1..12: 11 * 0.5 = 5.5, which rounds to 6, giving 7.
int denormaliseInRange (float x, int min, int max) { return min + roundHalfToEven ((double) std::abs (max - min) * x); }
} // namespace corvane
