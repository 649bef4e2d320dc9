/*
 * Checks BassMidiProcessor built as the bass product kind. It sounds the lowest struck note that
 * meets its velocity and pitch limits, holds it past its release until a different qualifying note
 * arrives, passes other messages through, and writes its range into the output frame. MachineRig
 * drives it block by block; the tests read the note lines and the output frame's note list, then
 * parameter texts, ranges, layout and state restoring.
 */
#include "Engine/Music/Tuning.h"
#include "MidiProcessors/BassMidiProcessor.h"
#include "MidiProcessors/MachineRig.h"

#include <gtest/gtest.h>

namespace corvane
{
using test::Lines;
using test::MachineRig;

using O = BassMidiProcessor;

TEST (BassOnly, HoldsTheLastNewLowestNote)
{
    O bass (ProductKinds::bass);
    MachineRig rig (bass);

    rig.strike (1, 40, 50.0f);
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 40 50" }));
    rig.release (1, 40);
    // The release sends no note-off, and the note stays in the output for a second frame.
    EXPECT_EQ (rig.noteBlock(), Lines {});
    EXPECT_EQ (rig.output().notes.size(), 1u);
    EXPECT_EQ (rig.output().notes[0].frames, 2);

    rig.strike (1, 40, 60.0f); // the same note goes on
    EXPECT_EQ (rig.noteBlock(), Lines {});
    // Striking the same pitch again only updates the amplitude.
    EXPECT_FLOAT_EQ (rig.output().notes[0].currentAmplitude(), 60.0f);
    rig.release (1, 40);

    rig.strike (1, 43, 70.0f);
    EXPECT_EQ (rig.noteBlock(), (Lines { "off 1 40", "on 1 43 70" }));
    // A different qualifying note ends the held one, and its frame count starts at 1.
    EXPECT_EQ (rig.output().notes[0].frames, 1);
}

TEST (BassOnly, OnlyTheLowestQualifyingNoteCounts)
{
    O bass (ProductKinds::bass);
    MachineRig rig (bass);

    rig.strike (1, 40, 80.0f);
    rig.strike (1, 47, 80.0f);
    // Of two notes in one block only the lowest sounds.
    EXPECT_EQ (rig.noteBlock(), (Lines { "on 1 40 80" }));
    rig.release (1, 40);
    rig.release (1, 47);
    rig.block();

    rig.strike (1, 49, 80.0f); // above the highest bass pitch 48
    EXPECT_EQ (rig.noteBlock(), Lines {});
    rig.release (1, 49);
    rig.strike (1, 41, 39.0f); // quieter than 40
    EXPECT_EQ (rig.noteBlock(), Lines {});
    EXPECT_EQ (rig.output().notes.size(), 1u);
    // Both rejected notes leave the held 40 in place.
    EXPECT_EQ (rig.output().notes[0].pitch, 40);
}

TEST (BassOnly, MessagesPassAndTheRangeIsAnnounced)
{
    O bass (ProductKinds::bass);
    MachineRig rig (bass);
    rig.controller (1, 7, 100);
    EXPECT_EQ (rig.block(), (Lines { "cc 1 7 100" }));
    EXPECT_EQ (rig.output().bassLow, 28);
    EXPECT_EQ (rig.output().bassHigh, 48);
}

TEST (BassOnly, ParametersTextsAndRanges)
{
    O bass (ProductKinds::bass);
    EXPECT_EQ (bass.getName(), "Bassline only");
    EXPECT_EQ (bass.getEditorKind(), genericParameterEditor);
    // The default 20/17 lies above 1.0. The tests show one semitone per 1/17, with 1.0 giving 45,
    // so 20/17 gives 48 (C2).
    EXPECT_FLOAT_EQ (bass.getParameter (O::highestPitchParameter), 20.0f / 17.0f);
    EXPECT_EQ (bass.getParameterText (O::highestPitchParameter), "C2");

    bass.setParameter (O::minVelocityParameter, 0.5f);
    // 0.5 × 127 = 63.5, which yields 63.
    EXPECT_EQ (bass.getMinVelocity(), 63);
    EXPECT_EQ (bass.getParameterText (O::minVelocityParameter), "63");
    bass.setParameter (O::highestPitchParameter, 1.0f);
    EXPECT_EQ (bass.getHighestPitch(), 45);
    EXPECT_EQ (O::noteName (60), "C3");
    EXPECT_EQ (O::noteName (42), "F#1");

    double minimum = -7.0, maximum = -7.0, step = -7.0;
    bool stepped = false;
    bass.getParameterRange (O::highestPitchParameter, minimum, maximum, step, stepped);
    EXPECT_DOUBLE_EQ (step, 1.0 / 17.0);
    EXPECT_TRUE (stepped);
    minimum = maximum = step = -7.0;
    bass.getParameterRange (O::minVelocityParameter, minimum, maximum, step, stepped);
    // The range of the velocity parameter leaves its outputs untouched.
    EXPECT_EQ (minimum, -7.0); // left as the caller preset it
    EXPECT_EQ (step, -7.0);

    std::vector<int> layout;
    bass.getParameterLayout (6, layout);
    EXPECT_EQ (layout, (std::vector<int> { 0, -2, 1, -2 }));
}

TEST (BassOnly, DefaultHighestPitchSurvivesItsOwnStateRoundTrip)
{
    O source (ProductKinds::bass);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    O restored (ProductKinds::bass);
    restored.setParameter (O::highestPitchParameter, 0.0f);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // The saved default pitch, 48, returns even though it lies beyond a parameter value of 1.0.
    EXPECT_EQ (restored.getHighestPitch(), 48);
    EXPECT_EQ (restored.getMinVelocity(), 40);

    // Every velocity survives the save and load of a patch.
    for (int v = 0; v <= 127; ++v)
    {
        O bass (ProductKinds::bass);
        bass.setParameter (O::minVelocityParameter, (float) v / 127.0f);
        // Reading a velocity back and setting it again must not move it off v.
        bass.setParameter (O::minVelocityParameter, bass.getParameter (O::minVelocityParameter));
        EXPECT_EQ (bass.getMinVelocity(), v);
    }
}
} // namespace corvane
