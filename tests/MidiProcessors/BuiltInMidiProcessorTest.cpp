/*
 * Tests what the built-in MIDI machines have in common and how the module registry builds modules
 * by name. machines() lists each machine with a factory and one non-default value per parameter,
 * so the same table drives the state round-trip, the rejection of badly sized state and the checks
 * on out-of-range values. parametersOf() and stateOf() read a processor's parameters in index
 * order and its saved state. The registry tests check case-insensitive lookup, aliases,
 * per-edition construction and unknown names, and that entries are tried in the order added, with
 * exact entries compared case-sensitively.
 */
#include "Engine/Processors/BuiltInModuleRegistry.h"
#include "MidiProcessors/ArpeggiatorProcessor.h"
#include "MidiProcessors/BassMidiProcessor.h"
#include "MidiProcessors/BasslineMidiProcessor.h"
#include "MidiProcessors/ChordWheelProcessor.h"
#include "MidiProcessors/MidiProcessorModules.h"
#include "MidiProcessors/SustainMidiProcessor.h"
#include "MidiProcessors/TransposeMidiProcessor.h"
#include "Engine/Music/Tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace corvane
{
namespace
{
// One machine under test: a display name for traces, a factory for new instances, and the values
// to set.
struct MachineCase
{
    const char* name;
    std::function<VSTHostProcessor::Ptr()> make;
    // The first test asserts this length equals the machine's parameter count, so adding a
    // parameter means adding a value here.
    std::vector<float> values; // one per parameter, none of them the default
};

// Six machines with 5, 2, 7, 2, 2 and 6 values, in parameter index order.
std::vector<MachineCase> machines()
{
    return {
        { "Transposer", [] { return VSTHostProcessor::Ptr (new TransposeMidiProcessor()); }, { 0.75f, 7.0f / 24.0f, 0.5f, 64.0f / 127.0f, 1.0f } },
        { "Sustain", [] { return VSTHostProcessor::Ptr (new SustainMidiProcessor()); }, { 0.03f, 66.0f / 128.0f } },
        { "Bassline", [] { return VSTHostProcessor::Ptr (new BasslineMidiProcessor (ProductKinds::bass)); },
          { 45.0f / 127.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.25f, 20.0f / 127.0f } },
        { "Bassline only", [] { return VSTHostProcessor::Ptr (new BassMidiProcessor (ProductKinds::guitar)); }, { 5.0f / 17.0f, 0.5f } },
        { "Chord Wheel", [] { return VSTHostProcessor::Ptr (new ChordWheelProcessor()); }, { 4.0f / 11.0f, 1.0f } },
        { "Arpeggiator", [] { return VSTHostProcessor::Ptr (new ArpeggiatorProcessor()); },
          { 9.0f / 11.0f, 1.0f, 0.2f, 0.45f, 0.0f, 0.0f } },
    };
}

// Reads every parameter in index order, so two vectors compare equal only when each parameter
// matches.
std::vector<float> parametersOf (VSTHostProcessor& p)
{
    std::vector<float> values;
    for (int i = 0; i < p.getNumParameters(); ++i)
        values.push_back (p.getParameter (i));
    return values;
}

// Returns the bytes the processor saves as its state.
juce::MemoryBlock stateOf (VSTHostProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

// For each machine, the saved state is exactly four bytes per parameter, the first four bytes are
// the first parameter's float, and restoring into a new instance reproduces both the parameters
// and the bytes.
TEST (BuiltInMidiMachines, StateRoundTripsAsOneLittleEndianFloatPerParameter)
{
    for (const auto& m : machines())
    {
        SCOPED_TRACE (m.name);
        auto source = m.make();
        ASSERT_EQ ((int) m.values.size(), source->getNumParameters());
        for (int i = 0; i < source->getNumParameters(); ++i)
            source->setParameter (i, m.values[(size_t) i]);

        const auto block = stateOf (*source);
        // Seven Bassline parameters, for example, must save 28 bytes.
        ASSERT_EQ ((int) block.getSize(), 4 * source->getNumParameters());
        const float first = source->getParameter (0);
        EXPECT_EQ (std::memcmp (block.getData(), &first, 4), 0); // this machine is little-endian

        auto restored = m.make();
        restored->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (parametersOf (*restored), parametersOf (*source));
        EXPECT_EQ (stateOf (*restored), block);
    }
}

TEST (BuiltInMidiMachines, StateOfAnyOtherSizeOrNullChangesNothing)
{
    for (const auto& m : machines())
    {
        SCOPED_TRACE (m.name);
        auto source = m.make();
        for (int i = 0; i < source->getNumParameters(); ++i)
            source->setParameter (i, m.values[(size_t) i]);
        // Appending four bytes gives a buffer long enough for every size tried below, and its
        // first n bytes are valid state.
        auto block = stateOf (*source);
        block.append ("xxxx", 4);

        auto target = m.make();
        const auto defaults = parametersOf (*target);
        const int n = 4 * target->getNumParameters();
        // Sizes 0, n - 1, n + 1 and n + 4 are all rejected, leaving the defaults untouched.
        for (int size : { 0, n - 1, n + 1, n + 4 })
        {
            target->setStateInformation (block.getData(), size);
            EXPECT_EQ (parametersOf (*target), defaults) << size << " bytes";
        }
        // A null pointer with the correct size is rejected as well.
        target->setStateInformation (nullptr, n);
        EXPECT_EQ (parametersOf (*target), defaults) << "null";
    }
}

// Feeds every parameter one value through state, including NaN, infinities and numbers far outside
// 0–1.
TEST (BuiltInMidiMachines, ValuesOutsideZeroToOneKeepEveryMemberInRange)
{
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1.0e30f, -5.0f, 50.0f, 1.27f };
    for (const auto& m : machines())
    {
        SCOPED_TRACE (m.name);
        for (float x : hostile)
        {
            SCOPED_TRACE (x);
            auto p = m.make();
            const auto before = parametersOf (*p);
            std::vector<float> state ((size_t) p->getNumParameters(), x);
            p->setStateInformation (state.data(), (int) (state.size() * sizeof (float)));
            for (int i = 0; i < p->getNumParameters(); ++i)
            {
                const float value = p->getParameter (i);
                // A value that is not finite is not taken: the parameter keeps what it had before.
                if (! std::isfinite (x))
                {
                    EXPECT_EQ (value, before[(size_t) i]) << "parameter " << i << " took a value that is not finite";
                }
                // Any finite input, however large, must still leave a finite parameter.
                EXPECT_TRUE (std::isfinite (value)) << "parameter " << i;
            }
        }
    }

    TransposeMidiProcessor t;
    t.setParameter (TransposeMidiProcessor::octavesParameter, 50.0f);
    t.setParameter (TransposeMidiProcessor::semitonesParameter, -5.0f);
    // Direct setting clamps too: 50 gives 2 octaves and -5 gives -12 semitones.
    EXPECT_EQ (t.getOctaves(), 2);
    EXPECT_EQ (t.getSemitones(), -12);
    SustainMidiProcessor s;
    s.setParameter (SustainMidiProcessor::typeParameter, 1.0e30f);
    s.setParameter (SustainMidiProcessor::controllerParameter, 1.27f);
    // 1e30 gives the highest sustain type, 3, and 1.27 the highest controller, 127.
    EXPECT_EQ (s.getSustainType(), 3);
    EXPECT_EQ (s.getSustainController(), 127);

    for (float x : { 50.0f, -5.0f, 1.27f })
    {
        SCOPED_TRACE (x);
        BasslineMidiProcessor b (ProductKinds::bass);
        ArpeggiatorProcessor a;
        BassMidiProcessor o (ProductKinds::bass);
        // Sets every parameter of each machine (7, 6 and 2) to the same out-of-range value, then
        // checks each getter stays within its range.
        for (int i = 0; i < 7; ++i)
            b.setParameter (i, x);
        for (int i = 0; i < 6; ++i)
            a.setParameter (i, x);
        for (int i = 0; i < 2; ++i)
            o.setParameter (i, x);
        EXPECT_TRUE (b.getHighestPitch() >= 0 && b.getHighestPitch() <= 127);
        EXPECT_TRUE (b.getVelocityThreshold() >= 0 && b.getVelocityThreshold() <= 127);
        EXPECT_TRUE (b.getOctave() >= -2 && b.getOctave() <= 0);
        EXPECT_TRUE (b.getBassChannel() >= 0 && b.getBassChannel() <= 16);
        EXPECT_TRUE (b.getPedalController() >= 0 && b.getPedalController() <= 127);
        EXPECT_TRUE (a.getTonic() >= 0 && a.getTonic() <= 11);
        EXPECT_TRUE (a.getMode() >= 0 && a.getMode() <= 8);
        EXPECT_TRUE (a.getSteps() >= 1 && a.getSteps() <= 6);
        EXPECT_TRUE (a.getBpm() >= 0 && a.getBpm() <= 200);
        // The mode text must exist even after the mode was pushed past its range.
        EXPECT_FALSE (a.getParameterText (ArpeggiatorProcessor::modeParameter).isEmpty());
        EXPECT_TRUE (o.getHighestPitch() >= 0 && o.getHighestPitch() <= 127);
        EXPECT_TRUE (o.getMinVelocity() >= 0 && o.getMinVelocity() <= 127);
    }
}

TEST (BuiltInModuleRegistry, BuildsTheMidiMachinesAndToolsByNameInAnyCase)
{
    BuiltInModuleRegistry registry;
    registerMidiProcessorModules (registry);

    // A lookup name, the name the built module reports, and the editor kind it must have.
    struct Case
    {
        const char* name;
        const char* builtName;
        int editorKind;
    };
    // Names match in any case, "Bassline Only" builds "Bassline only", and "piano keys" builds the
    // Keyboard.
    const Case cases[] = {
        { "Sustain", "Sustain", sustainEditor },
        { "sustain", "Sustain", sustainEditor },
        { "SUSTAIN", "Sustain", sustainEditor },
        { "Transposer", "Transposer", transposeEditor },
        { "tRANSPOSER", "Transposer", transposeEditor },
        { "bassline", "Bassline", bassLineEditor },
        { "ARPEGGIATOR", "Arpeggiator", genericParameterEditor },
        { "Bassline Only", "Bassline only", genericParameterEditor },
        { "MIDI Monitor", "MIDI Monitor", midiMonitorView },
        { "midi monitor", "MIDI Monitor", midiMonitorView },
        { "POLY TUNER", "Poly Tuner", polyTunerView },
        { "chord wheel", "Chord Wheel", chordWheelView },
        { "WAVEFORM", "Waveform", waveformView },
        { "Keyboard", "Keyboard", keyboardView },
        { "piano keys", "Keyboard", keyboardView },
        { "oscilloSCOPE", "Oscilloscope", oscilloscopeView },
        { "frequency response", "Frequency Response", toneEditor },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto module = registry.create (c.name, ProductKinds::bass);
        ASSERT_NE (module, nullptr);
        EXPECT_EQ (module->getName(), c.builtName);
        EXPECT_EQ (module->getEditorKind(), c.editorKind);
        // A count of 1 means the returned pointer is the only holder of the new module.
        EXPECT_EQ (module->getReferenceCount(), 1);
    }
    // Each call builds a module of its own.
    EXPECT_NE (registry.create ("Sustain", ProductKinds::bass), registry.create ("Sustain", ProductKinds::bass));

    // The bass-line machines take their lowest pitch from the edition the registry is asked for.
    for (const auto& [kind, lowest] : { std::pair { ProductKinds::bass, 28 }, std::pair { ProductKinds::guitar, 38 } })
    {
        // The same names built for the bass and guitar editions give lowest pitches of 28 and 38.
        auto bassline = registry.create ("Bassline", kind);
        auto bassOnly = registry.create ("Bassline only", kind);
        EXPECT_EQ (dynamic_cast<BasslineMidiProcessor&> (*bassline).getLowestPitch(), lowest);
        EXPECT_EQ (dynamic_cast<BassMidiProcessor&> (*bassOnly).getLowestPitch(), lowest);
    }

    // An empty name, a trailing space, a longer name and prefixes all fail: there is no trimming
    // or prefix matching.
    for (const char* unknown : { "", "Sustain ", "Sustainer", "Transpose", "Bassline onl" })
        EXPECT_EQ (registry.create (unknown, ProductKinds::bass), nullptr) << unknown;
}

TEST (BuiltInModuleRegistry, ChecksEntriesInOrderAndComparesExactNamesExactly)
{
    BuiltInModuleRegistry registry;
    std::vector<int> built;
    // Each factory records id * 100 + kind, so the recorded numbers show which entry built each
    // module and for which kind.
    auto maker = [&built] (int id) {
        return [&built, id] (int kind) {
            built.push_back (id * 100 + kind);
            return VSTHostProcessor::Ptr (new SustainMidiProcessor());
        };
    };
    EXPECT_TRUE (registry.add ("Delay", BuiltInModuleRegistry::Comparison::exact, maker (1)));
    EXPECT_TRUE (registry.add ("delay", BuiltInModuleRegistry::Comparison::anyCase, maker (2)));
    EXPECT_TRUE (registry.add ("Delay", BuiltInModuleRegistry::Comparison::anyCase, maker (3)));
    // An entry without a factory is refused and not stored.
    EXPECT_FALSE (registry.add ("Empty", BuiltInModuleRegistry::Comparison::exact, {}));

    // "Delay" matches the first, exact entry: 1 * 100 + 20 = 120.
    registry.create ("Delay", 20);
    // "DELAY" fails the exact entry and matches the anyCase "delay" entry: 2 * 100 + 30 = 230. The
    // third entry is never reached.
    registry.create ("DELAY", 30);
    EXPECT_EQ (built, (std::vector<int> { 120, 230 }));
    EXPECT_FALSE (registry.contains ("Empty"));
    // The repeated name "Delay" is accepted as its own entry, giving three.
    EXPECT_EQ (registry.getEntries().size(), 3u);
}
} // namespace corvane
