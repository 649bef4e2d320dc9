#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace corvane
{
/** The ids of the fifteen global controls of the rack (in a namespace of their
    own: "Tuning" is also the tuning type's name). */
namespace ControlIds
{
enum ControlId
{
    NoiseGate = 0,
    Polyphony = 1,
    VelocityGain = 2,
    VelocityTone = 3,
    VelocityCurve = 4,
    PitchBends = 5,
    PitchBendRange = 6,
    AfterTouch = 7,
    Legato = 8,
    InstrumentGain = 9,
    AmpGain = 10,
    MasterMix = 11,
    MasterSync = 12,
    MasterGain = 13,
    Tuning = 14,
};
} // namespace ControlIds
using ControlIds::ControlId;

/** One row of the control table: id, name, default, minimum and maximum.

    The table holds 15 rows in a fixed order that is not the id order (tuning is
    the third row, legato comes before after touch); lookups by id and the MIDI
    learn map walk the rows in this order. It is process-wide: the controller's
    construction sets the noise gate's default for its edition (0.4 bass, 0.15
    other) and nothing changes it afterwards.

    Message thread.
*/
struct ControlInfo
{
    int id;
    const char* name;
    float defaultValue;
    int minimum;
    int maximum;

    static constexpr int numControls = 15;

    /** The rows in table order. */
    static const std::array<ControlInfo, numControls>& getRows();

    /** The first row with that id, or null. */
    static const ControlInfo* find (int id);

    /** The edition's noise-gate default (controller construction). */
    static void setNoiseGateDefault (float value);

    /** The control's patch key: the name with blanks as "-". */
    static juce::String patchKeyOf (int id);
};

/** The name of a control; the shared "Undefined" for another id. */
juce::String getControlName (int id);

/** The row's default, 0 for an id not in the table. */
float getControlDefault (int id);

/** floor(default + 0.5), 0 for an id not in the table. */
int getControlDefaultInt (int id);

/** The name with blanks as "-", in lower case, followed by "-cc". */
juce::String makeMidiLearnKey (const juce::String& controlName);

/** 0 below min, else (min(v, max) - min) / |max - min|. */
float normaliseInRange (int v, int min, int max);

/** min + |max - min| * x, rounded to the nearest integer, halves to even. */
int denormaliseInRange (float x, int min, int max);

/** The nearest integer, halves to even. */
int roundHalfToEven (double value);
} // namespace corvane
