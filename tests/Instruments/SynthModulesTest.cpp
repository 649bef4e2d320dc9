/*
 * Checks the built-in synth modules (JX10, DX10, piano and electric piano) through the
 * ProgrammedSynth interface, with one table row per synth giving the counts each test relies on.
 * FramePlayer drives a module block by block through a VorlanFrame, and fingerprint combines
 * program count, saved state and 2048 samples of a note into one vector. Comparing fingerprints
 * shows whether two modules are indistinguishable. The tests cover state loading, clamping, names
 * and layouts, playing notes, voice stealing, every program, allocation-free blocks and edits made
 * from another thread while the audio thread runs.
 */
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/BuiltInModuleRegistry.h"
#include "Instruments/DX10Synth.h"
#include "Instruments/EPianoSynth.h"
#include "Instruments/InstrumentModules.h"
#include "Instruments/JX10Synth.h"
#include "Instruments/PianoSynth.h"

#include "Instruments/SynthTesting.h"
#include "Support/AllocationCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace corvane
{
namespace
{
    using namespace corvane::test;

    // One synth under test; make returns a new heap instance that the caller owns.
    struct Kind
    {
        const char* name;
        std::function<ProgrammedSynth*()> make;
        // stateSize is the byte count getStateInformation must produce. The tests read it as a
        // 4-byte program index, then one float per parameter, then a 24-byte name, so JX10 gives 4
        // + 24 * 4 + 24 = 124.
        int parameters, programs, stateSize;
        // A program number the module must ignore; every row uses the program count, the first
        // index past the table.
        int ignoredProgramChange;
        bool takesProgramChanges = true; // MIDI program changes inside the block
    };

    // The pianos reject program changes arriving as MIDI, so a MIDI change to program 2 leaves
    // them on program 0.
    const Kind kinds[] = {
        { "JX10 AM Synth", [] { return new JX10Synth(); }, 24, 45, 124, 45 },
        { "DX10 FM Synth", [] { return new DX10Synth(); }, 16, 22, 92, 22 },
        { "MDA Piano", [] { return new PianoSynth(); }, 12, 8, 76, 8, false },
        { "MDA E-Piano", [] { return new EPianoSynth(); }, 12, 5, 76, 5, false },
    };

    /** Plays a frame through a module, block by block; notes are added and
        removed by the caller between blocks. */
    struct FramePlayer
    {
        explicit FramePlayer (VSTHostProcessor& m, int rate = 44100) : module (m), sampleRate (rate) {}

        // Returns channel 0 only. The input buffer stays silent, and lastBlockClear records the
        // last block's cleared flag.
        std::vector<float> play (int blocks, int blockSize = 256)
        {
            std::vector<float> out;
            juce::AudioBuffer<float> in (2, blockSize), buffer (2, blockSize);
            in.clear();

            for (int b = 0; b < blocks; ++b)
            {
                EXPECT_TRUE (module.processBlock (in, buffer, sampleRate, frame));
                lastBlockClear = buffer.hasBeenCleared();
                // Ageing the notes and dropping the MIDI after each block makes every event the
                // caller adds act in exactly one block.
                frame.ageNotes();
                frame.clearMidi();

                for (int i = 0; i < blockSize; ++i)
                    out.push_back (buffer.getSample (0, i));
            }

            return out;
        }

        VSTHostProcessor& module;
        int sampleRate;
        VorlanFrame frame;
        bool lastBlockClear = true;
    };

    juce::MemoryBlock stateOf (ProgrammedSynth& module)
    {
        juce::MemoryBlock block;
        module.getStateInformation (block);
        return block;
    }

    /** Everything the module tells about itself, and its next blocks of a note. */
    std::vector<float> fingerprint (ProgrammedSynth& module)
    {
        // Compares as floats: the state bytes are reinterpreted four at a time, so a state whose
        // size is not a multiple of 4 loses its tail bytes.
        std::vector<float> values { (float) module.getNumPrograms() };
        const auto state = stateOf (module);
        values.insert (values.end(), (const float*) state.getData(), (const float*) state.getData() + state.getSize() / 4);
        FramePlayer player (module);
        // A fresh player on the current program: 8 blocks of 256 give 2048 samples of note 57 at
        // velocity 100.
        player.frame.addNote (1, 57, 100.0f, false);
        const auto audio = player.play (8);
        values.insert (values.end(), audio.begin(), audio.end());
        return values;
    }
} // namespace

// Each malformed block must be refused as a whole, leaving the module exactly like a fresh one.
// The source state is saved on program 3, so taking any part of it would change the fingerprint.
TEST (SynthModules, RefuseBadStateBlocksWhole)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        std::unique_ptr<ProgrammedSynth> reference (kind.make());
        const auto expected = fingerprint (*reference);

        auto valid = [&] {
            std::unique_ptr<ProgrammedSynth> source (kind.make());
            source->setCurrentProgram (3);
            return stateOf (*source);
        };

        std::vector<std::pair<const char*, juce::MemoryBlock>> blocks;
        blocks.push_back ({ "empty", juce::MemoryBlock() });
        // One byte short, one byte over, and four times the size. setSize with true zero-fills the
        // grown bytes.
        for (int size : { kind.stateSize - 1, kind.stateSize + 1, 4 * kind.stateSize })
        {
            juce::MemoryBlock block (valid());
            block.setSize ((size_t) size, true);
            blocks.push_back ({ "wrong size", block });
        }
        // The program index is the first 4 bytes; -1, the count itself and INT_MAX all lie outside
        // the table.
        for (int program : { -1, kind.programs, INT_MAX })
        {
            auto block = valid();
            std::memcpy (block.getData(), &program, 4);
            blocks.push_back ({ "program outside the table", block });
        }
        {
            auto block = valid();
            const float nan = std::numeric_limits<float>::quiet_NaN();
            // Offset 4 + 4 * 2 is the third float value, so parameter 2.
            std::memcpy ((char*) block.getData() + 4 + 4 * 2, &nan, 4);
            blocks.push_back ({ "NaN value", block });
        }

        for (const auto& [what, block] : blocks)
        {
            std::unique_ptr<ProgrammedSynth> module (kind.make());
            module->setStateInformation (block.getData(), (int) block.getSize());
            EXPECT_EQ (fingerprint (*module), expected) << what;
        }
    }
}

TEST (SynthModules, ClampValuesAndIgnoreNonFiniteOnes)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        std::unique_ptr<ProgrammedSynth> module (kind.make());
        // Out-of-range values clamp to 0..1. A NaN is ignored, leaving the 0 that -3 produced.
        module->setParameter (2, 1.5f);
        EXPECT_EQ (module->getParameter (2), 1.0f);
        module->setParameter (2, -3.0f);
        EXPECT_EQ (module->getParameter (2), 0.0f);
        module->setParameter (2, std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (module->getParameter (2), 0.0f);
        // Parameter indices outside the table read as 0, with empty text and name, and writes to
        // them change nothing.
        module->setParameter (kind.parameters, 0.5f);
        EXPECT_EQ (module->getParameter (kind.parameters), 0.0f);
        EXPECT_EQ (module->getParameterText (kind.parameters), "");
        EXPECT_EQ (module->getParameterName (-1), "");

        auto block = stateOf (*module);
        const float values[] = { 1.5f, -3.0f };
        // Overwrites parameters 0 and 1 in the saved state with out-of-range values; loading must
        // clamp them just as setParameter does.
        std::memcpy ((char*) block.getData() + 4, values, sizeof (values));
        std::unique_ptr<ProgrammedSynth> copy (kind.make());
        copy->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (copy->getParameter (0), 1.0f);
        EXPECT_EQ (copy->getParameter (1), 0.0f);
    }
}

TEST (SynthModules, StateCopiesProgramValuesAndNameAndTheSound)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        std::unique_ptr<ProgrammedSynth> source (kind.make()), copy (kind.make());
        // The electric piano has only 5 programs, so it uses program 4.
        source->setCurrentProgram (std::min (5, kind.programs - 1));
        source->setParameter (1, 0.123f);

        auto block = stateOf (*source);
        ASSERT_EQ ((int) block.getSize(), kind.stateSize);
        // A name field without a terminator is read to its 24th byte only.
        std::memset ((char*) block.getData() + kind.stateSize - 24, 'x', 24);
        source->setStateInformation (block.getData(), (int) block.getSize());
        copy->setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (copy->getCurrentProgramName(), juce::String::repeatedString ("x", 24));
        EXPECT_EQ (copy->getParameter (1), 0.123f);
        EXPECT_EQ (fingerprint (*copy), fingerprint (*source));
    }
}

TEST (SynthModules, NamesTextsLayoutsAndDescriptions)
{
    JX10Synth jx10;
    DX10Synth dx10;

    for (ProgrammedSynth* module : { (ProgrammedSynth*) &jx10, (ProgrammedSynth*) &dx10 })
    {
        EXPECT_EQ (module->getProgramName (-1), "Default");
        // Names of indices outside the table fall back to "Default" on both ends.
        EXPECT_EQ (module->getProgramName (module->getNumPrograms()), "Default");
        EXPECT_EQ (module->getEditorKind(), genericParameterEditor);

        juce::PluginDescription d;
        module->fillInPluginDescription (d);
        EXPECT_EQ (d.name, module->getName());
        EXPECT_EQ (d.descriptiveName, module->getName());
        EXPECT_EQ (d.pluginFormatName, "Built-in");
        EXPECT_EQ (d.category, "Synths");
        EXPECT_TRUE (d.isInstrument);
        EXPECT_EQ (d.numOutputChannels, 2);
        // The description carries a fixed modification time, in UTC (last argument true).
        EXPECT_EQ (d.lastFileModTime, juce::Time (2016, 1, 1, 1, 1, 0, 0, true));
    }

    EXPECT_EQ (jx10.getProgramName (13), "303 Saw Bass");
    EXPECT_EQ (jx10.getProgramName (42), "Helicopter");
    EXPECT_EQ (jx10.getProgramName (44), "Squelchy Frog");
    EXPECT_EQ (dx10.getProgramName (21), "Scratch");
    EXPECT_EQ (jx10.getParameterName (23), "Tuning  ");
    EXPECT_EQ (jx10.getParameterName (60), "Tuning  ");
    EXPECT_EQ (dx10.getParameterName (15), "LFO Rate");

    // Every JX10 parameter text ends in a space, as "-12 semi " shows.
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE (jx10.getParameterText (i).endsWith (" ")) << i;

    EXPECT_EQ (jx10.getParameterText (1), "-12 semi ");
    EXPECT_EQ (dx10.getParameterText (11), "0 ");
    EXPECT_EQ (dx10.getParameterText (12), "0 cents");

    // getParameterLayout appends to the vector, so the leading 99 reveals whether anything was
    // added. For JX10, row counts 2 and 6 add nothing.
    auto layout = [] (ProgrammedSynth& module, int rows) {
        std::vector<int> out { 99 };
        module.getParameterLayout (rows, out);
        return out;
    };

    EXPECT_EQ (layout (jx10, 2), std::vector<int> { 99 });
    EXPECT_EQ (layout (jx10, 6), std::vector<int> { 99 });
    EXPECT_EQ (layout (jx10, 3), layout (jx10, 4));
    EXPECT_EQ (layout (jx10, 5).size(), 30u);
    EXPECT_EQ (layout (jx10, 3).size(), 30u);
    // Index 13 is the 13th appended entry, which differs by row count: -1 for 3 rows, -2 for 4.
    EXPECT_EQ (layout (dx10, 3)[13], -1); // after the leading 99
    EXPECT_EQ (layout (dx10, 4)[13], -2);
    EXPECT_EQ (layout (dx10, 2), layout (dx10, 6));

    BuiltInModuleRegistry registry;
    registerInstrumentModules (registry);
    // Both the lower-case legacy names and the display names are registered; lookups are
    // case-sensitive, so "MDA JX10" finds nothing.
    for (const char* name : { "mda JX10", "JX10 AM Synth", "mda DX10", "DX10 FM Synth" })
        EXPECT_NE (registry.create (name, 20), nullptr) << name;
    EXPECT_EQ (registry.create ("MDA JX10", 20), nullptr);
    EXPECT_EQ (registry.create ("mda DX10", 20)->getName(), "DX10 FM Synth");
}

TEST (SynthModules, PlayTheFramesNotes)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);

        // Velocity 100 against 50.
        auto levelAt = [&] (float velocity) {
            std::unique_ptr<ProgrammedSynth> module (kind.make());
            FramePlayer player (*module);
            player.frame.addNote (1, 57, velocity, false);
            const auto out = player.play (40);
            // Skips the first 10 blocks (2560 samples) and measures the remaining 30, so the
            // attack barely counts.
            return rmsOf (out, 2560, out.size());
        };
        EXPECT_GT (decibels (levelAt (100.0f) / levelAt (50.0f)), 3.0);

        // A note-off makes the output fall, then exactly zero once the voice is gone;
        // the buffer comes back written, not marked clear.
        std::unique_ptr<ProgrammedSynth> module (kind.make());
        FramePlayer player (*module);
        player.frame.addNote (1, 57, 100.0f, false);
        const auto held = player.play (20);
        player.frame.removeNote (1, 57, nullptr);
        // 2000 blocks give 512000 samples. A 256-sample window before the midpoint must be quieter
        // than the held note, and the last 2560 samples exactly zero.
        const auto released = player.play (2000);
        EXPECT_LT (rmsOf (released, released.size() / 2 - 256, released.size() / 2), rmsOf (held, 2560, held.size()));
        EXPECT_EQ (rmsOf (released, released.size() - 2560, released.size()), 0.0);
        EXPECT_FALSE (player.lastBlockClear);

        // A program change outside the table is ignored, one inside it taken.
        player.frame.addMidiEvent (juce::MidiMessage::programChange (1, kind.ignoredProgramChange));
        player.play (1);
        EXPECT_EQ (module->getCurrentProgramName(), module->getProgramName (0));
        player.frame.addMidiEvent (juce::MidiMessage::programChange (1, 2));
        player.play (1);
        EXPECT_EQ (module->getCurrentProgramName(), module->getProgramName (kind.takesProgramChanges ? 2 : 0));
    }
}

namespace
{
    /** Plays notes 50..58 at once; counts the sounding voices and whether note 58 is among them. */
    template <typename Model>
    std::pair<int, bool> nineNotes (bool (*sounding) (const typename Model::Voice&))
    {
        // The model is built straight from its program table, without a module wrapper, and
        // rendered for one 256-sample block.
        ProgramTable table = Model::makePrograms();
        Model model (table);
        std::vector<juce::MidiMessage> notes;

        for (int note = 50; note < 59; ++note)
            notes.push_back (noteOn (note, 100));

        renderModel (model, notes, 256);
        int count = 0;
        bool ninth = false;

        for (int v = 0; v < Model::numVoices; ++v)
        {
            // A voice counts when the lambda says it sounds; ninth is set if any voice, sounding
            // or not, holds note 58.
            count += sounding (model.getVoice (v)) ? 1 : 0;
            ninth = ninth || model.getVoice (v).note == 58;
        }

        return { count, ninth };
    }
} // namespace

TEST (SynthModules, NineNotesLeaveEightVoicesWithTheNinthSounding)
{
    // Nine simultaneous notes must leave exactly eight sounding voices, and the last note must
    // have taken one of them.
    EXPECT_EQ (nineNotes<JX10> ([] (const JX10::Voice& v) { return v.note > 0; }), std::make_pair (8, true));
    EXPECT_EQ (nineNotes<DX10> ([] (const DX10::Voice& v) { return v.level > 0.0f; }), std::make_pair (8, true));
}

// Every program plays a low and a middle note audibly and finitely; the
// invented JX10 programs stay within 6 dB of the level range of the listed ones.
TEST (SynthModules, EveryProgramSounds)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        std::vector<double> levels;

        for (int program = 0; program < kind.programs; ++program)
        {
            double level = 0.0;

            for (int note : { 40, 69 })
            {
                std::unique_ptr<ProgrammedSynth> module (kind.make());
                module->setCurrentProgram (program);
                FramePlayer player (*module);
                player.frame.addNote (1, note, 100.0f, false);
                // 80 blocks give 20480 samples; a single non-finite sample stops this synth's
                // checks.
                const auto out = player.play (80);

                for (float x : out)
                    ASSERT_TRUE (std::isfinite (x)) << program << " " << note;

                const double rms = rmsOf (out, 0, out.size());
                // Slow attacks (Helicopter) are still far from full level here.
                EXPECT_GT (decibels (rms), -80.0) << module->getProgramName (program) << " note " << note;
                // A program's level is the louder of its two notes.
                level = std::max (level, rms);
            }

            levels.push_back (level);
        }

        // Only JX10 has this many programs, so the range check applies to it alone.
        if (kind.programs == JX10::numPrograms)
        {
            double lowest = 1e9, highest = 0.0;
            // Programs 0, 6, 13, 36 and 42 set the reference range; each program must lie within 6
            // dB below the quietest of them and 6 dB above the loudest.
            for (int listed : { 0, 6, 13, 36, 42 })
            {
                lowest = std::min (lowest, levels[(size_t) listed]);
                highest = std::max (highest, levels[(size_t) listed]);
            }

            for (int program = 0; program < kind.programs; ++program)
            {
                EXPECT_GT (decibels (levels[(size_t) program] / lowest), -6.0) << program;
                EXPECT_LT (decibels (levels[(size_t) program] / highest), 6.0) << program;
            }
        }
    }
}

TEST (SynthModules, SteadyBlocksAllocateNothing)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        std::unique_ptr<ProgrammedSynth> module (kind.make());
        VorlanFrame frame;
        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        in.clear();
        auto block = [&] {
            EXPECT_TRUE (module->processBlock (in, out, 44100, frame));
            frame.ageNotes();
            frame.clearMidi();
        };
        // A block outside the counter lets first-use allocations happen before counting starts.
        block();

        AllocationCounter counter;

        for (int round = 0; round < 20; ++round)
        {
            // Each round adds a note, a pitch wheel step, sustain (controller 64) alternately on
            // and off, a MIDI program change and direct parameter and program edits, then renders
            // three blocks.
            frame.addNote (1, 40 + round, 100.0f, false);
            frame.addMidiEvent (juce::MidiMessage::pitchWheel (1, 4096 + 100 * round));
            frame.addMidiEvent (juce::MidiMessage::controllerEvent (1, 64, round % 2 == 0 ? 127 : 0));
            frame.addMidiEvent (juce::MidiMessage::programChange (1, round % 4));
            module->setParameter (3, 0.05f * (float) round);
            module->setCurrentProgram (round % 3);

            for (int i = 0; i < 3; ++i)
                block();

            if (round > 3)
                frame.removeNote (1, 36 + round, nullptr);
        }

        EXPECT_EQ (counter.allocations(), 0u);
        // The last block must still carry sound, so the silent-output path is not what was
        // measured.
        EXPECT_GT (out.getMagnitude (0, 256), 0.0f);
    }
}
} // namespace corvane

namespace corvane
{
// The message thread edits parameters, programs and state while blocks run;
// every change reaches the model by the next block start. Run under the
// thread sanitizer as well.
TEST (SynthModules, EditsWhileBlocksRun)
{
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        std::unique_ptr<ProgrammedSynth> module (kind.make());
        std::atomic<bool> done { false };
        std::atomic<int> blocks { 0 };

        std::thread audio ([&] {
            VorlanFrame frame;
            juce::AudioBuffer<float> in (2, 128), out (2, 128);
            in.clear();

            // Runs at least 50 blocks, then stops once the editing loop sets done.
            for (int i = 0; ! done.load() || i < 50; ++i)
            {
                if (i % 16 == 0)
                    frame.addNote (1, 40 + (i / 16) % 30, 90.0f, true);
                if (i % 16 == 8)
                    frame.clearNotes();
                if (i % 40 == 0)
                    frame.addMidiEvent (juce::MidiMessage::programChange (1, (i / 40) % kind.programs));

                module->processBlock (in, out, 44100, frame);
                frame.ageNotes();
                frame.clearMidi();
                blocks.fetch_add (1);
            }
        });

        // The state is saved while the audio thread already runs, then loaded again on every tenth
        // edit.
        const auto state = stateOf (*module);

        // Edits continue for at least 400 rounds and until the audio thread has done 200 blocks,
        // so edits and blocks overlap.
        for (int i = 0; i < 400 || blocks.load() < 200; ++i)
        {
            module->setParameter (i % kind.parameters, (float) (i % 7) / 6.0f);
            module->setCurrentProgram (i % kind.programs);
            if (i % 10 == 0)
                module->setStateInformation (state.getData(), (int) state.getSize());
            module->getParameterText (i % kind.parameters);
            module->getCurrentProgramName();
        }

        done = true;
        audio.join();
        EXPECT_GE (blocks.load(), 200);
    }
}
} // namespace corvane
