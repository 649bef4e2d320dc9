/*
 * Stores each global control in the current patch and passes it to player 0. Each typed setter
 * calls the player first and then writes the patch key. That write tells the control observers
 * through controlValueStored, except for the tuning. The normalised view maps every control to
 * 0..1 and back; setControlNormalised records the CC, skips unchanged values, runs the typed
 * setter and then sends controlChanged under the message-manager lock. The tuning is kept as a
 * 64-bit note mask under its own key. The setters dereference player, so attachPlayer must run
 * before any of them.
 */
#include "Application/ControlValues.h"

#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Player/VorlanPlayer.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace corvane
{
namespace
{
// Normalised values closer than this to the current one count as unchanged, so no setter runs and
// no observer is told.
constexpr float unchangedWithin = 0.000001f;
// This is the noise-gate default outside the bass edition, and the value any negative gate is
// replaced with.
constexpr float defaultNoiseGate = 0.15f;

// Keeps the low 8 bits as a signed value: 7 stays 7, while 200 becomes -56.
int asSignedByte (int value) { return (int) (std::int8_t) value; }
} // namespace

ControlValues::ControlValues (int productKind) : bassEdition (productKind == ProductKinds::bass)
{
    // The table is shared by the whole process, so every later default lookup for the noise gate
    // sees this edition's value.
    ControlInfo::setNoiseGateDefault (bassEdition ? 0.4f : defaultNoiseGate);
}

// Each instrument word gets its own tuning key, in lower case, so editions do not read each
// other's tuning.
juce::String ControlValues::tuningKey() { return "tuning-" + getInstrumentTypeName().toLowerCase(); }

float ControlValues::getControlFloat (int id) const
{
    // An absent key reads as the table default; the key comes from patchKeyOf, for example
    // "master-gain".
    return (float) patch.getFloat (ControlInfo::patchKeyOf (id), getControlDefault (id));
}

int ControlValues::getControlInt (int id) const { return patch.getInt (ControlInfo::patchKeyOf (id), getControlDefaultInt (id)); }

void ControlValues::setControlFloat (int id, float value)
{
    patch.setFloat (ControlInfo::patchKeyOf (id), value);
    if (id != ControlIds::Tuning)
        notifyControlStored (id);
}

void ControlValues::setControlInt (int id, int value)
{
    patch.setInt (ControlInfo::patchKeyOf (id), value);
    if (id != ControlIds::Tuning)
        notifyControlStored (id);
}

// Each observer gets the value read back from the patch through getControlNormalised, so a master
// gain of 1.5 arrives as 0.75.
void ControlValues::notifyControlStored (int id)
{
    for (auto* observer : controlObservers)
        observer->controlValueStored (id, getControlNormalised (id));
}

float ControlValues::getControlNormalised (int id) const
{
    switch (id)
    {
        case ControlIds::NoiseGate:
        case ControlIds::VelocityGain:
        case ControlIds::VelocityTone:
        case ControlIds::MasterMix: return getControlFloat (id);
        // Polyphony is only on or off: any stored count above 1 gives 1, and the bass edition
        // always gives 0.
        case ControlIds::Polyphony: return ! bassEdition && getControlInt (ControlIds::Polyphony) > 1 ? 1.0f : 0.0f;
        // The stored float is truncated toward zero first. A curve of 1 gives (1 + 2) / 4 = 0.75,
        // and -0.5 gives 0, which reads as 0.5.
        case ControlIds::VelocityCurve: return normaliseInRange ((int) getControlFloat (ControlIds::VelocityCurve), -2, 2);
        case ControlIds::PitchBends: return bassEdition ? 0.0f : normaliseInRange (getControlInt (ControlIds::PitchBends), 0, 1);
        // 7 semitones gives (7 - 1) / 11 ≈ 0.545. A stored 0 falls below the minimum and reads as
        // 0.
        case ControlIds::PitchBendRange: return normaliseInRange (asSignedByte (getControlInt (ControlIds::PitchBendRange)), 1, 12);
        case ControlIds::AfterTouch: return getControlInt (ControlIds::AfterTouch) > 0 ? 1.0f : 0.0f;
        case ControlIds::Legato: return normaliseInRange (getControlInt (ControlIds::Legato), 0, 1000);
        case ControlIds::InstrumentGain:
        case ControlIds::AmpGain:
        case ControlIds::MasterGain: return getControlFloat (id) * 0.5f;
        // A stored 10 gives 0.5.
        case ControlIds::MasterSync: return getControlFloat (ControlIds::MasterSync) / 20.0f;
        // The tuning and unknown ids have no normalised view and read as 0.
        default: return 0.0f;
    }
}

void ControlValues::recordMidiLearn (int id, int cc, bool dropOtherControls)
{
    const auto* row = ControlInfo::find (id);
    // A negative cc, such as -1 for "no controller", or an unknown id writes nothing.
    if (cc < 0 || row == nullptr)
        return;
    auto midiLearn = getOrCreateChildTree (patch.getValueTree(), "midilearn");
    const auto key = makeMidiLearnKey (row->name);
    // The loop runs backwards so that removeChild does not shift indices still to be visited. This
    // control's own entry is kept and overwritten below.
    if (dropOtherControls)
        for (int i = midiLearn.getNumChildren(); --i >= 0;)
        {
            const auto entry = midiLearn.getChild (i);
            if (entry.getType().toString() != key && PatchTree::parseInteger (entry.getProperty ("value").toString()) == cc)
                midiLearn.removeChild (i, nullptr);
        }
    // There is one child per control, for example "master-gain-cc", holding cc in "value";
    // learning again overwrites it.
    getOrCreateChildTree (midiLearn, key).setProperty ("value", cc, nullptr);
}

void ControlValues::forgetMidiLearn (int cc)
{
    auto midiLearn = getChildTree (patch.getValueTree(), "midilearn");
    // Removal runs backwards here too. Unlike recordMidiLearn, this creates no child.
    for (int i = midiLearn.getNumChildren(); --i >= 0;)
        if (PatchTree::parseInteger (midiLearn.getChild (i).getProperty ("value").toString()) == cc)
            midiLearn.removeChild (i, nullptr);
}

void ControlValues::setControlNormalised (int id, float x, int cc)
{
    // The child is created even when cc is -1 and nothing is recorded.
    getOrCreateChildTree (patch.getValueTree(), "midilearn");
    // Other controls that use the same cc keep their entries here.
    recordMidiLearn (id, cc, false);

    // The test is in normalised units: with a master gain of 1.0 (0.5), x = 0.5000005 returns
    // early.
    if (std::abs (getControlNormalised (id) - x) <= unchangedWithin)
        return;
    // applyNormalised returns false only for the tuning and unknown ids, which have no setter.
    if (! applyNormalised (id, x))
        return;

    // The setter has already sent controlValueStored, so observers get that before controlChanged.
    const juce::MessageManagerLock lock;
    for (auto* observer : controlObservers)
        observer->controlChanged (id, getControlNormalised (id));
}

bool ControlValues::applyNormalised (int id, float x)
{
    switch (id)
    {
        case ControlIds::NoiseGate: setNoiseGate (x); break;
        // x = 0.5 rounds to 0 and gives one voice; any x that rounds to 1 gives five.
        case ControlIds::Polyphony: setPolyphony (roundHalfToEven (x) > 0 ? 5 : 1); break;
        case ControlIds::VelocityGain: setVelocityGain (x); break;
        case ControlIds::VelocityTone: setVelocityTone (x); break;
        // Rounds 4x - 2 half up: x = 0.6 gives 0.9, so 0; x = 0.75 gives 1.5, so 1.
        case ControlIds::VelocityCurve: setVelocityCurve ((float) std::floor (4.0f * x - 2.0f + 0.5f)); break;
        case ControlIds::PitchBends: setPitchBends (roundHalfToEven (x)); break;
        // x = 0.5 gives 5.5, which rounds to 6, so the range is 7 semitones.
        case ControlIds::PitchBendRange: setPitchBendRange (roundHalfToEven (11.0f * x) + 1); break;
        case ControlIds::AfterTouch: setAfterTouch (roundHalfToEven (x) > 0); break;
        case ControlIds::Legato: setLegato (roundHalfToEven (1000.0f * x)); break;
        case ControlIds::InstrumentGain: setInstrumentGain (2.0f * x); break;
        case ControlIds::AmpGain: setAmpGain (2.0f * x); break;
        case ControlIds::MasterMix: setMasterMix (x); break;
        case ControlIds::MasterSync: setMasterSync (20.0f * x); break;
        case ControlIds::MasterGain: setMasterGain (2.0f * x); break;
        // Reaching here means no setter ran and no observer is told.
        default: return false;
    }
    return true;
}

Tuning ControlValues::getTuning() const
{
    // A mask of 0 means no tuning is stored. The cast to uint64 keeps the bits unchanged.
    const auto mask = patch.getInt64 (tuningKey(), 0);
    if (mask != 0)
        return Tuning::fromNoteMask (PitchMask ((std::uint64_t) mask));
    return Tuning (getProductKind());
}

bool ControlValues::setTuning (const Tuning& tuning)
{
    // A mask holds notes 28..91 once each: anything else would come back as other notes.
    if (! tuning.fitsNoteMask() || ! player->setTuning (tuning))
        return false;
    // After the tuning is accepted, the player's current recognition mode is set again with the
    // same value.
    player->setRecognitionMode (player->getRecognitionMode());
    // The patch is written only after the player has accepted the tuning.
    patch.setInt64 (tuningKey(), (juce::int64) tuning.toNoteMask().getBits());
    return true;
}

void ControlValues::setNoiseGate (float gate)
{
    // A negative gate becomes 0.15 even in the bass edition, whose table default is 0.4.
    if (gate < 0.0f)
        gate = defaultNoiseGate;
    player->setNoiseGate (gate);
    setControlFloat (ControlIds::NoiseGate, gate);
}

void ControlValues::setPolyphony (int voices)
{
    // A count of 0 reaches the player as 1, but the patch stores 0.
    player->setPolyphony (voices == 0 ? 1 : voices);
    player->setRecognitionMode (player->getRecognitionMode());
    setControlInt (ControlIds::Polyphony, voices);
}

void ControlValues::setVelocityGain (float gain)
{
    player->setVelocityGain (gain);
    setControlFloat (ControlIds::VelocityGain, gain);
}

void ControlValues::setVelocityTone (float tone)
{
    player->setVelocityTone (tone);
    setControlFloat (ControlIds::VelocityTone, tone);
}

void ControlValues::setVelocityCurve (float curve)
{
    player->setVelocityCurve (curve);
    setControlFloat (ControlIds::VelocityCurve, curve);
}

void ControlValues::setPitchBends (int mode)
{
    // In the bass edition neither the player nor the patch changes.
    if (bassEdition)
        return;
    // The range is read back from the patch as a signed byte.
    player->setPitchBends (mode, asSignedByte (getControlInt (ControlIds::PitchBendRange)));
    setControlInt (ControlIds::PitchBends, mode);
}

void ControlValues::setPitchBendRange (int semitones)
{
    // The bass edition always sends mode 0, so the range still reaches the player.
    player->setPitchBends (bassEdition ? 0 : getControlInt (ControlIds::PitchBends), semitones);
    setControlInt (ControlIds::PitchBendRange, semitones);
}

void ControlValues::setAfterTouch (bool on)
{
    player->setAfterTouch (on);
    // Stored as 1 or 0; getAfterTouch reads any value above 0 as on.
    setControlInt (ControlIds::AfterTouch, on ? 1 : 0);
}

void ControlValues::setLegato (int holdMs)
{
    player->setLegato (holdMs);
    setControlInt (ControlIds::Legato, holdMs);
}

void ControlValues::setInstrumentGain (float gain)
{
    player->setInstrumentGain (gain);
    setControlFloat (ControlIds::InstrumentGain, gain);
}

void ControlValues::setAmpGain (float gain)
{
    player->setAmpGain (gain);
    setControlFloat (ControlIds::AmpGain, gain);
}

void ControlValues::setMasterMix (float mix)
{
    player->setMasterMix (mix);
    setControlFloat (ControlIds::MasterMix, mix);
}

void ControlValues::setMasterSync (float ms)
{
    player->setMasterSync (ms);
    setControlFloat (ControlIds::MasterSync, ms);
}

void ControlValues::setMasterGain (float gain)
{
    player->setMasterGain (gain);
    setControlFloat (ControlIds::MasterGain, gain);
}

// The bass edition reports one voice whatever the patch holds.
int ControlValues::getPolyphony() const { return bassEdition ? 1 : getControlInt (ControlIds::Polyphony); }

int ControlValues::getPitchBends() const { return bassEdition ? 0 : getControlInt (ControlIds::PitchBends); }

void ControlValues::applyPatchControls()
{
    // The pitch-bend mode is not applied on its own: the range's setter passes it on.
    setPolyphony (getPolyphony());
    // A tuning the player refuses is ignored here, and the remaining controls are still applied.
    setTuning (getTuning());
    setNoiseGate (getNoiseGate());
    setVelocityGain (getVelocityGain());
    setVelocityTone (getVelocityTone());
    setVelocityCurve (getVelocityCurve());
    // This also hands the patch's pitch-bend mode to the player (0 in the bass edition).
    setPitchBendRange (getPitchBendRange());
    setLegato (getLegato());
    setAfterTouch (getAfterTouch());
    setInstrumentGain (getInstrumentGain());
    setAmpGain (getAmpGain());
    setMasterMix (getMasterMix());
    setMasterSync (getMasterSync());
    setMasterGain (getMasterGain());
}
} // namespace corvane
