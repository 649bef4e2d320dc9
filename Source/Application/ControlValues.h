#pragma once

#include "Application/ControlInfo.h"
#include "Engine/Music/Tuning.h"
#include "Patches/PatchTree.h"

namespace corvane
{
class VorlanPlayer;

/** The controller's fifteen controls: their values live in the current patch
    (under the control's name with blanks as "-"; an absent key reads as the
    table default), and every typed setter also hands the value to player 0.

    The normalised 0..1 view addresses any control by id for MIDI learn and the
    share text; setControlNormalised records a given CC under the patch's
    "midilearn" child, applies the value unless it is within 1e-6 of the current
    one, and tells the control observers. Setters do not check ranges, except
    that a negative noise gate becomes 0.15 and a tuning a patch cannot hold is
    refused.

    A base of the controller (TarnwickInterface), which attaches player 0 once
    its engine exists. Message thread.
*/
class ControlValues
{
public:
    /** Follows control values. Message thread. */
    class ControlObserver
    {
    public:
        virtual ~ControlObserver() = default;
        /** A control was set from MIDI, a share text or the interface; the fresh normalised value. */
        virtual void controlChanged (int controlId, float normalisedValue) {}
        /** A control value was stored in the patch (never for the tuning). */
        virtual void controlValueStored (int controlId, float normalisedValue) {}
    };

    virtual ~ControlValues() = default;

    void addControlObserver (ControlObserver* observer) { controlObservers.addIfNotAlreadyThere (observer); }
    void removeControlObserver (ControlObserver* observer) { controlObservers.removeFirstMatchingValue (observer); }

    PatchTree& getPatch() noexcept { return patch; }

    float getControlFloat (int id) const;
    int getControlInt (int id) const;
    void setControlFloat (int id, float value);
    void setControlInt (int id, int value);
    void notifyControlStored (int id);

    float getControlNormalised (int id) const;
    /** cc: the MIDI controller that sent the value, or -1. */
    void setControlNormalised (int id, float x, int cc);

    /** The patch's tuning, or the edition's default when none is stored. */
    Tuning getTuning() const;
    /** Hands the tuning to player 0 and stores it; false (nothing changed) for a
        tuning a patch cannot hold (open notes outside 28..91 or repeated). */
    bool setTuning (const Tuning& tuning);

    void setNoiseGate (float gate);
    void setPolyphony (int voices);
    void setVelocityGain (float gain);
    void setVelocityTone (float tone);
    void setVelocityCurve (float curve);
    void setPitchBends (int mode);
    void setPitchBendRange (int semitones);
    void setAfterTouch (bool on);
    void setLegato (int holdMs);
    void setInstrumentGain (float gain);
    void setAmpGain (float gain);
    void setMasterMix (float mix);
    void setMasterSync (float ms);
    void setMasterGain (float gain);

    float getNoiseGate() const { return getControlFloat (ControlIds::NoiseGate); }
    int getPolyphony() const;
    float getVelocityGain() const { return getControlFloat (ControlIds::VelocityGain); }
    float getVelocityTone() const { return getControlFloat (ControlIds::VelocityTone); }
    float getVelocityCurve() const { return getControlFloat (ControlIds::VelocityCurve); }
    int getPitchBends() const;
    int getPitchBendRange() const { return getControlInt (ControlIds::PitchBendRange); }
    bool getAfterTouch() const { return getControlInt (ControlIds::AfterTouch) > 0; }
    int getLegato() const { return getControlInt (ControlIds::Legato); }
    float getInstrumentGain() const { return getControlFloat (ControlIds::InstrumentGain); }
    float getAmpGain() const { return getControlFloat (ControlIds::AmpGain); }
    float getMasterMix() const { return getControlFloat (ControlIds::MasterMix); }
    float getMasterSync() const { return getControlFloat (ControlIds::MasterSync); }
    float getMasterGain() const { return getControlFloat (ControlIds::MasterGain); }

    /** Every control through its setter with the patch's value (the table
        default where the patch has none), as applying a patch does. */
    void applyPatchControls();

    /** The patch key of the edition's tuning: "tuning-" and the instrument word. */
    static juce::String tuningKey();

protected:
    /** kind: the edition (ProductKinds); sets the table's noise-gate default for it. */
    explicit ControlValues (int productKind);

    void attachPlayer (VorlanPlayer* player0) noexcept { player = player0; }

    /** Writes cc under the control's MIDI-learn key; when it was just learned,
        also drops every other control's entry for that cc. */
    void recordMidiLearn (int id, int cc, bool dropOtherControls);

    /** Drops every "midilearn" entry naming cc. */
    void forgetMidiLearn (int cc);

    PatchTree patch;
    VorlanPlayer* player = nullptr;
    const bool bassEdition;
    juce::Array<ControlObserver*> controlObservers;

private:
    bool applyNormalised (int id, float x);
};
} // namespace corvane
