/*
 * Tests the module factory against a real engine over a temporary data folder. The tests cover
 * `createBuiltInModule`'s name table, how `createModule` picks a module from a description's
 * format and identifier, and `GeneratedModuleId::parse`. They also cover `loadModule`, which
 * restores a state and pitch bend range before installing a module into a `PluginManager` slot and
 * leaves the slot empty on any error. Each test gets a fresh folder, engine and empty slot. A
 * `LogCollector` observer captures the engine's log so refused states can be checked. `TearDown`
 * clears the slot, detaches the observer and deletes the folder, in that order.
 */
#include "Application/ModuleFactory.h"
#include "Effects/AmpEffect.h"
#include "Effects/ChorusEffect.h"
#include "Effects/Convolution/ConvolverEffect.h"
#include "Effects/Convolution/ReverbEffect.h"
#include "Effects/DelayEffect.h"
#include "Effects/DirectEffect.h"
#include "Effects/FlangerEffect.h"
#include "Effects/SD1Effect.h"
#include "Effects/Scripted/DeepEQEffect.h"
#include "Effects/Scripted/DeepSustainerEffect.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Processors/ExternalProcessor.h"
#include "Engine/Processors/PluginManager.h"
#include "Instruments/DX10Synth.h"
#include "Instruments/EPianoSynth.h"
#include "Instruments/JX10Synth.h"
#include "Instruments/Nimbrel2Synth.h"
#include "Instruments/PianoSynth.h"
#include "Instruments/Sfz/SFZSamplerSynth.h"
#include "MidiProcessors/ArpeggiatorProcessor.h"
#include "MidiProcessors/BassMidiProcessor.h"
#include "MidiProcessors/BasslineMidiProcessor.h"
#include "MidiProcessors/ChordWheelProcessor.h"
#include "MidiProcessors/FrequencyResponseProcessor.h"
#include "MidiProcessors/Lua/LuaMidiProcessor.h"
#include "MidiProcessors/MidiMonitorProcessor.h"
#include "MidiProcessors/OscilloscopeProcessor.h"
#include "MidiProcessors/PianoKeysProcessor.h"
#include "MidiProcessors/PolyTuneProcessor.h"
#include "MidiProcessors/SustainMidiProcessor.h"
#include "MidiProcessors/TransposeMidiProcessor.h"
#include "MidiProcessors/WaveformProcessor.h"
#include "Patches/ModuleStateText.h"
#include "Support/ScopedGuiForTests.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane
{
namespace
{
// The generic text returned when no factory path accepts a description. Tests compare it exactly,
// so it must match the factory's wording character for character.
const juce::String noFormat = "No compatible plug-in format exists for this plug-in";
// Returned for recognised formats whose path yields no module, such as a non-Lua file or a
// relative script path. Keeping it distinct from `noFormat` lets a test tell which branch refused.
const juce::String notLoaded = "Plugin could not be loaded";

template <typename Module>
bool isA (VSTHostProcessor* module)
{
    // A `dynamic_cast` of a null pointer gives null, so `isA` is false both for a missing module
    // and for a wrong class, and one check covers both.
    return dynamic_cast<Module*> (module) != nullptr;
}

// Fills only format, identifier and name. An empty name falls back to the identifier, so
// `describe("Built-in", "Sustain")` is named "Sustain".
juce::PluginDescription describe (const juce::String& format, const juce::String& identifier, const juce::String& name = {})
{
    juce::PluginDescription d;
    d.pluginFormatName = format;
    d.fileOrIdentifier = identifier;
    d.name = name.isNotEmpty() ? name : identifier;
    return d;
}

// Keeps each log text and drops its level, so tests can look for the "Ignored invalid module
// state" line that a refused state produces.
struct LogCollector : VorlanEngineObserver
{
    juce::StringArray lines;
    void logMessage (int, const juce::String& text) override { lines.add (text); }
};

/** An engine over a temporary data folder (no device: rate and block size 0),
    the message manager, and an empty slot. */
class ModuleFactoryTest : public ::testing::Test
{
protected:
    test::ScopedGuiForTests gui;
    // A new Uuid per fixture instance keeps tests from sharing files. `SetUp` creates the folder
    // and `TearDown` deletes it recursively.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("factory-" + juce::Uuid().toString());
    VorlanEngine::Ptr engine;
    LogCollector log;
    // Target of every `loadModule` call. It starts empty in each test.
    PluginManager slot;

    void SetUp() override
    {
        setProductIdentity (20, "Corvane", "1.2.1", false, "Standalone");
        // A fatal failure here returns from `SetUp` before any engine is built.
        ASSERT_TRUE (folder.createDirectory());
        engine = new VorlanEngine (folder, {});
        engine->addObserver (&log);
    }
    void TearDown() override
    {
        // Teardown runs in reverse of setup: the module in the slot goes first, while the engine
        // still exists, then the observer, then the folder.
        slot.clear();
        engine->removeObserver (&log);
        folder.deleteRecursively (false);
    }

    // `stateFollows` tells `createModule` that a saved state will be restored next; for a reverb
    // that means no impulse is generated. The result may be null, with the reason in `error`.
    VSTHostProcessor::Ptr create (const juce::PluginDescription& d, juce::String& error, bool stateFollows = false)
    {
        return createModule (*engine, d, stateFollows, error);
    }

    // Overwrites any earlier file of the same name. `EXPECT` rather than `ASSERT` lets a failed
    // write still return the file for the test to load.
    juce::File write (const juce::String& name, const void* data, size_t size)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (data, size));
        return file;
    }
    // Writes the UTF-8 bytes without a terminator, so an empty string gives a zero-byte file, as
    // the junk-file test needs.
    juce::File write (const juce::String& name, const juce::String& text) { return write (name, text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    // Encodes a module's state as the text `loadModule` accepts, so a state taken from a directly
    // built module can be replayed into the slot.
    static juce::String stateOf (VSTHostProcessor& module)
    {
        juce::MemoryBlock block;
        module.getStateInformation (block);
        return ModuleStateText::encode (block);
    }
};
} // namespace

// Every alias in `names` must build the class its check names. An alias listed in `pending` must
// instead give null. Unknown and empty names give null rather than a default module.
TEST_F (ModuleFactoryTest, EveryBuiltInNameBuildsItsClass)
{
    using Check = std::function<bool (VSTHostProcessor*)>;
    const std::pair<const char*, Check> names[] = {
        { "Nimbrel", isA<Nimbrel2Synth> },
        { "mda Piano", isA<PianoSynth> }, { "MDA Piano", isA<PianoSynth> },
        { "mda ePiano", isA<EPianoSynth> }, { "MDA E-Piano", isA<EPianoSynth> },
        { "mda JX10", isA<JX10Synth> }, { "JX10 AM Synth", isA<JX10Synth> },
        { "mda DX10", isA<DX10Synth> }, { "DX10 FM Synth", isA<DX10Synth> },
        { "Sustain", isA<SustainMidiProcessor> }, { "Transposer", isA<TransposeMidiProcessor> },
        { "Bassline", isA<BasslineMidiProcessor> }, { "Arpeggiator", isA<ArpeggiatorProcessor> },
        { "Bassline only", isA<BassMidiProcessor> }, { "MIDI Monitor", isA<MidiMonitorProcessor> },
        { "Poly Tuner", isA<PolyTuneProcessor> }, { "Chord Wheel", isA<ChordWheelProcessor> },
        { "Waveform", isA<WaveformProcessor> }, { "Keyboard", isA<PianoKeysProcessor> },
        { "Piano Keys", isA<PianoKeysProcessor> }, { "Oscilloscope", isA<OscilloscopeProcessor> },
        { "Frequency Response", isA<FrequencyResponseProcessor> },
        { "Direct", isA<DirectEffect> }, { "Venno Amp", isA<AmpEffect> }, { "Tube Amp", isA<AmpEffect> },
        { "Tube Amp (HQ)", isA<AmpEffect> }, { "Solid State Amp", isA<AmpEffect> },
        { "VD1 Overdrive", isA<SD1Effect> }, { "VS9 Screamer", isA<SD1Effect> },
        { "Delay", isA<DelayEffect> }, { "Flanger", isA<FlangerEffect> }, { "Chorus", isA<ChorusEffect> },
        { "Rara Vevevuve RI", isA<DeepEQEffect> }, { "Zuvu Vaderiduz", isA<DeepSustainerEffect> },
    };
    // The names whose modules have not been built yet: none.
    const juce::StringArray pending;
    for (const auto& [name, check] : names)
    {
        auto module = createBuiltInModule (name);
        // An empty `pending` list means every entry goes through the class check.
        if (pending.contains (name))
            EXPECT_EQ (module, nullptr) << name;
        else
            EXPECT_TRUE (check (module.get())) << name;
    }
    EXPECT_EQ (createBuiltInModule ("Gadget"), nullptr);
    EXPECT_EQ (createBuiltInModule (""), nullptr);
}

// "Tube Amp (HQ)" reaches the built-in amp under every format tried, including an empty one and
// "Reverb". Sustain matches in any case, while "chorus" and "tube amp" must match exactly and
// otherwise fall through to `noFormat`.
TEST_F (ModuleFactoryTest, NamesAreComparedExactlyOrInAnyCaseAsEachModuleAsks)
{
    for (const auto* format : { "Built-in", "VST3", "", "Reverb" })
    {
        juce::String error;
        auto amp = create (describe (format, "Tube Amp (HQ)"), error);
        ASSERT_TRUE (isA<AmpEffect> (amp.get())) << format;
        // The HQ variant reports the same display name as plain "Tube Amp".
        EXPECT_EQ (amp->getName(), createBuiltInModule ("Tube Amp")->getName());
        EXPECT_TRUE (error.isEmpty());
    }
    for (const auto* name : { "sustain", "SUSTAIN", "Sustain" })
    {
        juce::String error;
        EXPECT_TRUE (isA<SustainMidiProcessor> (create (describe ("Built-in", name), error).get())) << name;
    }
    for (const auto* name : { "chorus", "Gadget", "tube amp" })
    {
        juce::String error;
        EXPECT_EQ (create (describe ("Built-in", name), error), nullptr);
        EXPECT_EQ (error, noFormat) << name;
    }
}

// Identifiers are kind_seed. Kind must be a positive int and seed a positive value no larger than
// the signed 64-bit maximum: "2147483647_9223372036854775807" parses, but one more in either part
// does not. Leading zeros pass ("007_08" gives 7 and 8). Zero, signs, spaces, letters, extra
// underscores and empty parts fail.
TEST_F (ModuleFactoryTest, GeneratedIdentifiersParseOnlyWhenBothNumbersFit)
{
    const std::tuple<const char*, int, std::uint64_t> valid[] = {
        { "1_1681741292344781854", 1, 1681741292344781854ull },
        { "100_123", 100, 123 },
        { "2147483647_9223372036854775807", 2147483647, 9223372036854775807ull },
        { "007_08", 7, 8 },
    };
    for (const auto& [text, kind, seed] : valid)
    {
        const auto id = GeneratedModuleId::parse (text);
        ASSERT_TRUE (id.has_value()) << text;
        EXPECT_EQ (id->kind, kind);
        EXPECT_EQ (id->seed, seed);
    }
    for (const auto* text : { "1_0", "0_5", "1_9223372036854775808", "2147483648_1", "1_99999999999999999999999",
                              "", "_", "1_", "_5", "15", "1_2_3", "-1_5", "1_-5", "a_1", " 1_5" })
        EXPECT_FALSE (GeneratedModuleId::parse (text).has_value()) << text;
}

// Kind 1 gives a `ConvolverEffect` that keeps its kind and seed and has a non-empty impulse. Kind
// 100 gives a generated, not file-based, `ReverbEffect`. "7_5" parses but builds nothing, so, like
// the unparsable ids, it ends in `noFormat`.
TEST_F (ModuleFactoryTest, GeneratedCabinetsAndReverbsComeFromBuiltInKindAndSeed)
{
    juce::String error;
    auto cabinet = create (describe ("Built-in", "1_1681741292344781854", "Cabinet 2"), error);
    auto* convolver = dynamic_cast<ConvolverEffect*> (cabinet.get());
    ASSERT_NE (convolver, nullptr);
    EXPECT_EQ (convolver->getSeed(), 1681741292344781854ull);
    EXPECT_EQ (convolver->getKind(), 1);
    // The description's name, not the identifier, becomes the module's name.
    EXPECT_EQ (convolver->getName(), "Cabinet 2");
    EXPECT_GT (convolver->getImpulse().getNumSamples(), 0);

    auto reverb = create (describe ("Built-in", "100_123"), error);
    auto* generated = dynamic_cast<ReverbEffect*> (reverb.get());
    ASSERT_NE (generated, nullptr);
    EXPECT_GT (generated->getImpulse().getNumSamples(), 0);
    EXPECT_FALSE (generated->isFileReverb());
    EXPECT_TRUE (error.isEmpty());

    for (const auto* identifier : { "1_0", "0_5", "1_9223372036854775808", "7_5" })
    {
        juce::String fallThrough;
        EXPECT_EQ (create (describe ("Built-in", identifier), fallThrough), nullptr);
        EXPECT_EQ (fallThrough, noFormat) << identifier;
    }
}

// With `stateFollows` the reverb is built with an empty impulse, leaving the impulse to the state
// that follows.
TEST_F (ModuleFactoryTest, AReverbDescriptionGeneratesItsImpulseUnlessAStateFollows)
{
    juce::String error;
    auto fresh = create (describe ("Reverb", ""), error);
    ASSERT_TRUE (isA<ReverbEffect> (fresh.get()));
    EXPECT_GT (static_cast<ReverbEffect&> (*fresh).getImpulse().getNumSamples(), 0);

    auto restored = create (describe ("Reverb", ""), error, true);
    ASSERT_TRUE (isA<ReverbEffect> (restored.get()));
    EXPECT_EQ (static_cast<ReverbEffect&> (*restored).getImpulse().getNumSamples(), 0);

    // Through a slot: the state's impulse, and a refused state gives the default impulse.
    ASSERT_EQ (loadModule (slot, *engine, describe ("Reverb", "", "Reverb"), stateOf (*fresh), 12), "");
    // The state taken from the fresh reverb carries its non-empty impulse into the slot.
    EXPECT_GT (static_cast<ReverbEffect&> (*slot.getProcessor()).getImpulse().getNumSamples(), 0);
    // "-1.A" is refused, yet the load succeeds, logs the refusal and ends with a generated impulse
    // rather than the empty one `stateFollows` would leave.
    ASSERT_EQ (loadModule (slot, *engine, describe ("Reverb", "", "Reverb"), "-1.A", 12), "");
    EXPECT_GT (static_cast<ReverbEffect&> (*slot.getProcessor()).getImpulse().getNumSamples(), 0);
    EXPECT_TRUE (log.lines.contains ("Ignored invalid module state: Reverb"));
    EXPECT_TRUE (error.isEmpty());
}

// Each format case that cannot produce a module returns `notLoaded` and leaves the slot empty. The
// last case, a valid Lua script, loads a `LuaMidiProcessor`.
TEST_F (ModuleFactoryTest, FormatPathsWithoutAModuleFailWithTheirTexts)
{
    const auto text = write ("notes.txt", "function OnStart() end");
    const auto broken = write ("broken.lua", "function OnStart( this is no lua");
    const auto good = write ("Good.lua", "function OnStart() end");
    struct Case
    {
        juce::PluginDescription description;
        juce::String error;  // "" = a module
    };
    const Case cases[] = {
        { describe ("MidiMachine", text.getFullPathName()), notLoaded },
        { describe ("MidiMachine", "relative.lua"), notLoaded },
        { describe ("NHX", ""), notLoaded },
        { describe ("EQX", text.getFullPathName()), notLoaded },
        { describe ("SFZ", "bank.sfz"), notLoaded },
        { describe ("Cabinet", "cab.wav"), notLoaded },
        { describe ("MidiMachine", good.getFullPathName()), "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (loadModule (slot, *engine, c.description, {}, 12), c.error) << c.description.fileOrIdentifier;
        // An error always leaves the slot empty, and success always fills it.
        EXPECT_EQ (slot.hasProcessor(), c.error.isEmpty());
    }
    EXPECT_TRUE (isA<LuaMidiProcessor> (slot.getProcessor().get()));
    // Loading a MidiMachine leaves a MIDIMachines folder in the engine's data folder.
    EXPECT_TRUE (folder.getChildFile ("MIDIMachines").isDirectory());

    // A script that fails to compile reports its own message rather than `notLoaded`. It also
    // empties the slot the previous good script had filled.
    const auto error = loadModule (slot, *engine, describe ("MidiMachine", broken.getFullPathName()), {}, 12);
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_NE (error, notLoaded);
    EXPECT_FALSE (slot.hasProcessor());
}

// The state sets parameter 0 to 0.75 and the pitch bend range argument is 7. Both must appear on
// the installed module, which shows the state is applied during loading.
TEST_F (ModuleFactoryTest, LoadModuleRestoresTheStateBeforeInstallingAndLeavesAFailedSlotEmpty)
{
    auto configured = createBuiltInModule ("Transposer");
    configured->setParameter (0, 0.75f);
    const auto state = stateOf (*configured);
    const auto defaultValue = createBuiltInModule ("Transposer")->getParameter (0);
    // Guards the test: if 0.75 were the default, restoring it would prove nothing.
    ASSERT_NE (defaultValue, 0.75f);

    ASSERT_EQ (loadModule (slot, *engine, describe ("MidiMachine", "Transposer"), state, 7), "");
    EXPECT_EQ (slot.getProcessor()->getParameter (0), 0.75f);
    EXPECT_EQ (slot.getProcessor()->getPitchBendRange(), 7);

    // Loading without a state gives defaults, not the values of the module previously in the slot.
    ASSERT_EQ (loadModule (slot, *engine, describe ("MidiMachine", "Transposer"), {}, 12), "");
    EXPECT_EQ (slot.getProcessor()->getParameter (0), defaultValue);

    // Malformed or out-of-range state strings are refused, but the module still loads with
    // defaults. Exactly one log line names the description's name.
    for (const auto* refused : { "-1.A", "4294967295.A", "2000000000.A", "x" })
    {
        log.lines.clear();
        ASSERT_EQ (loadModule (slot, *engine, describe ("MidiMachine", "Transposer", "Transposer"), refused, 12), "");
        EXPECT_EQ (slot.getProcessor()->getParameter (0), defaultValue) << refused;
        EXPECT_EQ (log.lines, juce::StringArray ("Ignored invalid module state: Transposer"));
    }

    // A failed load empties a slot that held a module.
    EXPECT_EQ (loadModule (slot, *engine, describe ("Built-in", "Gadget"), state, 12), noFormat);
    EXPECT_FALSE (slot.hasProcessor());
    ASSERT_EQ (loadModule (slot, *engine, describe ("", "Sustain"), {}, 12), "");
    clearModule (slot);
    EXPECT_FALSE (slot.hasProcessor());
    // A second `clearModule` on an already empty slot is exercised as well.
    clearModule (slot);
}

// The random bytes come from a fixed seed (44), so every run tries the same bytes. Junk, empty and
// missing files are tried for each format and extension pair.
TEST_F (ModuleFactoryTest, JunkFilesOfEveryFormatGiveAnErrorOrAModule)
{
    juce::Random random (44);
    juce::MemoryBlock bytes (3000);
    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
    for (const auto* format : { "MidiMachine", "NHX", "EQX", "SFZ", "Cabinet", "Reverb", "VST3", "VST" })
    {
        for (const auto* extension : { ".lua", ".so", ".sfz", ".wav", ".vst3" })
        {
            const auto junk = write (juce::String ("junk") + extension, bytes.getData(), bytes.getSize());
            const auto empty = write (juce::String ("empty") + extension, "");
            for (const auto& file : { junk, empty, folder.getChildFile ("missing") })
            {
                const auto error = loadModule (slot, *engine, describe (format, file.getFullPathName()), {}, 12);
                // Holds only when an error comes with an empty slot or success comes with a
                // module; any other pairing fails.
                EXPECT_NE (error.isEmpty(), ! slot.hasProcessor()) << format << " " << file.getFileName();
            }
        }
    }
}
} // namespace corvane

namespace corvane
{
// Scanning the fixture bundle with every format the engine has must find one description. That
// description loads as an `ExternalProcessor`, while the same description relabelled "VST" returns
// `noFormat` and empties the slot.
TEST_F (ModuleFactoryTest, AScreenedPlugInLoadsAsAHostedModuleAndAnotherFormatGetsTheFrameworksText)
{
    // The path comes from a build-time definition.
    const juce::File fixture (CORVANE_GAIN_FIXTURE_BUNDLE);
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : engine->getPluginFormats().getFormats())
        format->findAllTypesForFile (found, fixture.getFullPathName());
    ASSERT_EQ (found.size(), 1);
    // As the catalogue reads it back from the scanner's file.
    juce::PluginDescription screened;
    // A round trip through XML gives the description as the catalogue reads it back, not the
    // scanner's own object.
    ASSERT_TRUE (screened.loadFromXml (*found[0]->createXml()));

    ASSERT_EQ (loadModule (slot, *engine, screened, {}, 12), "");
    EXPECT_TRUE (isA<ExternalProcessor> (slot.getProcessor().get()));

    auto asVst = screened;
    asVst.pluginFormatName = "VST";
    EXPECT_EQ (loadModule (slot, *engine, asVst, {}, 12), noFormat);
    EXPECT_FALSE (slot.hasProcessor());
}
} // namespace corvane
