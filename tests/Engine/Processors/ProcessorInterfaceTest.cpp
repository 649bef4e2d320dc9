/*
 * Tests VSTHostProcessor through ProbeModule, a module that records what it is handed.
 * processBlock refuses mismatched lengths and adapts the caller's channel counts to the module's.
 * It prepares on the first block or after a release. prepareForRate prepares ahead, blocks at
 * other rates count as fallback preparations, and these paths must not allocate. Further tests pin
 * the base class's default answers and the parameter layout, exact-name program selection, the
 * descriptions of the built-in bases, display-name formatting, and the table of module slots with
 * their patch keys and categories.
 */
#include "Engine/Processors/Effect.h"
#include "Engine/Processors/MidiProcessor.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/Processors/ProcessorDescriptions.h"
#include "Engine/StubModule.h"
#include "Engine/Processors/Synth.h"
#include "Engine/Player/VorlanFrame.h"
#include "Support/AllocationCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <vector>

namespace corvane
{
namespace
{
/** A module with chosen channel counts. process records what it was handed and
    writes channel c as (what it found there) + 100 * (c + 1), for c < outs. */
class ProbeModule : public VSTHostProcessor
{
public:
    // Reserving eight floats keeps process's push_back from allocating for buffers of up to eight
    // channels while an AllocationCounter is watching.
    ProbeModule (int insIn, int outsIn) : ins (insIn), outs (outsIn) { seenFirstSamples.reserve (8); }

    juce::String getName() override { return "Probe"; }
    int getNumPrograms() override { return (int) programs.size(); }
    // The index is not checked, so callers must stay below getNumPrograms.
    juce::String getProgramName (int i) override { return programs[(size_t) i]; }
    // Every selection is appended in call order, so a test sees exactly which indices
    // selectProgramByName chose and how many times.
    void setCurrentProgram (int i) override { selectedPrograms.push_back (i); }
    int getNumParameters() override { return (int) parameterNames.size(); }
    juce::String getParameterName (int i) override { return parameterNames[(size_t) i]; }
    // A fixed 0.25 is what the default getParameterText is expected to format as "0.25".
    float getParameter (int) override { return 0.25f; }
    void setParameter (int, float) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
    int getNumInputChannels() override { return ins; }
    int getNumOutputChannels() override { return outs; }
    void fillInPluginDescription (juce::PluginDescription& d) override { d.name = getName(); }

    // The base prepare runs first, before the pair is recorded. The recorded pairs let tests count
    // preparations and check the rate and block size each one used.
    void prepare (int sampleRate, int blockSize) override
    {
        VSTHostProcessor::prepare (sampleRate, blockSize);
        prepares.push_back ({ sampleRate, blockSize });
    }

    // Sample 0 of each channel is recorded before anything is written, so a test sees the input
    // the adapter supplied. Only the first min(outs, channels) channels get the offset: for
    // example, a channel 1 holding 2 comes back as 202, while channels beyond outs pass through
    // unchanged.
    void process (juce::AudioBuffer<float>& buffer, VorlanFrame&) override
    {
        seenChannels = buffer.getNumChannels();
        seenFirstSamples.clear();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            seenFirstSamples.push_back (buffer.getSample (c, 0));
        for (int c = 0; c < std::min (outs, buffer.getNumChannels()); ++c)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
                buffer.setSample (c, s, buffer.getSample (c, s) + 100.0f * (float) (c + 1));
        ++processCalls;
    }

    int ins, outs;
    std::vector<juce::String> programs;
    std::vector<juce::String> parameterNames;
    std::vector<int> selectedPrograms;
    std::vector<std::pair<int, int>> prepares;
    int seenChannels = -1;
    std::vector<float> seenFirstSamples;
    int processCalls = 0;
};

/** Channel c, sample s holds c + 1 + s / 1000. */
juce::AudioBuffer<float> numberedBuffer (int channels, int samples)
{
    // Channel 1, sample 5 holds 2.005. At sample 0 every channel c holds c + 1, which the case
    // tables below rely on.
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int s = 0; s < samples; ++s)
            b.setSample (c, s, (float) (c + 1) + (float) s / 1000.0f);
    return b;
}

std::vector<float> firstSamples (const juce::AudioBuffer<float>& b)
{
    // Sample 0 per channel is enough to compare results, because ProbeModule adds the same
    // constant across a whole channel.
    std::vector<float> v;
    for (int c = 0; c < b.getNumChannels(); ++c)
        v.push_back (b.getSample (c, 0));
    return v;
}
} // namespace

TEST (ProcessorBlock, RefusesInAndOutOfDifferentLengthAndLeavesEverythingAlone)
{
    ProbeModule module (2, 2);
    VorlanFrame frame;
    auto in = numberedBuffer (2, 64);
    auto out = numberedBuffer (2, 65);
    const auto before = firstSamples (out);

    // The lengths are 64 and 65, so the block is refused before any preparation, processing or
    // write to out.
    EXPECT_FALSE (module.processBlock (in, out, 48000, frame));
    EXPECT_EQ (firstSamples (out), before);
    EXPECT_EQ (module.processCalls, 0);
    EXPECT_TRUE (module.prepares.empty());
    EXPECT_FALSE (module.isPrepared());
}

TEST (ProcessorBlock, AdaptsChannelCountsBetweenCallerAndModule)
{
    // The input's channel c holds c + 1 at sample 0; what reaches process and
    // what the caller gets back at sample 0, per output channel.
    struct Case
    {
        const char* what;
        int ins, outs, inChannels, outChannels;
        int processedChannels;
        std::vector<float> seen;
        std::vector<float> result;
    };
    // Worked case, mono module fills both outputs: process sees {1, 2}, only channel 0 gains 100
    // and becomes 101, and output channel 1 also ends at 101, so the module's single output
    // reaches both. In the four-output case the module sees four channels, {1, 2, 2, 2}, and
    // outputs 2 and 3 take channel 0's 101.
    const std::vector<Case> cases = {
        { "stereo effect, stereo buffers", 2, 2, 2, 2, 2, { 1, 2 }, { 101, 202 } },
        { "mono module fills both outputs", 1, 1, 2, 2, 2, { 1, 2 }, { 101, 101 } },
        { "mono in, stereo out from a mono input", 1, 2, 1, 2, 2, { 1, 1 }, { 101, 201 } },
        { "instrument keeps the copied input under its output", 0, 2, 2, 2, 2, { 1, 2 }, { 101, 202 } },
        { "stereo module into one channel goes through scratch", 2, 2, 1, 1, 2, { 1, 1 }, { 101 } },
        { "stereo module, stereo input, mono output", 2, 2, 2, 1, 2, { 1, 2 }, { 101 } },
        { "instrument into one channel: scratch starts silent", 0, 2, 1, 1, 2, { 0, 0 }, { 100 } },
        { "no input channels clears the output first", 2, 2, 0, 2, 2, { 0, 0 }, { 100, 200 } },
        { "a MIDI-only module leaves the copied input", 0, 0, 2, 2, 2, { 1, 2 }, { 1, 2 } },
        { "more outputs than the module: the extra copy channel 0", 2, 2, 2, 4, 4, { 1, 2, 2, 2 }, { 101, 202, 101, 101 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProbeModule module (c.ins, c.outs);
        VorlanFrame frame;
        auto in = numberedBuffer (c.inChannels, 32);
        juce::AudioBuffer<float> out (c.outChannels, 32);
        out.clear();
        // No case expects -7, so each one checks that the adapter overwrites or clears whatever
        // the output held.
        for (int ch = 0; ch < c.outChannels; ++ch)
            out.setSample (ch, 0, -7.0f); // must not leak into the result

        // The module is not prepared beforehand, so this first block also prepares it, at 44100
        // with 32 samples.
        ASSERT_TRUE (module.processBlock (in, out, 44100, frame));
        EXPECT_EQ (module.seenChannels, c.processedChannels);
        EXPECT_EQ (module.seenFirstSamples, c.seen);
        EXPECT_EQ (firstSamples (out), c.result);
    }
}

TEST (ProcessorBlock, PreparesOnceWithTheFirstBlockAndAgainAfterRelease)
{
    ProbeModule module (2, 2);
    VorlanFrame frame;
    juce::AudioBuffer<float> in (2, 100), out (2, 100);
    in.clear();

    // Two blocks at the same rate and size give a single preparation, recorded as (48000, 100).
    module.processBlock (in, out, 48000, frame);
    module.processBlock (in, out, 48000, frame);
    ASSERT_EQ (module.prepares.size(), 1u);
    EXPECT_EQ (module.prepares[0], std::make_pair (48000, 100));

    // After releaseResources, the next block prepares again with its own rate and size, (44100,
    // 37), not the earlier ones.
    module.releaseResources();
    EXPECT_FALSE (module.isPrepared());
    juce::AudioBuffer<float> in2 (2, 37), out2 (2, 37);
    in2.clear();
    module.processBlock (in2, out2, 44100, frame);
    ASSERT_EQ (module.prepares.size(), 2u);
    EXPECT_EQ (module.prepares[1], std::make_pair (44100, 37));
}

TEST (ProcessorBlock, PreparedAheadAtTheBlockRateTheBlockDoesNotPrepareAndOtherRatesAreCountedFallbacks)
{
    ProbeModule module (2, 1);
    VorlanFrame frame;
    juce::AudioBuffer<float> in (2, 64), out (1, 64);
    in.clear();

    // Asking again at the same rate returns false even with a different block size, and the
    // prepared rate stays 48000.
    EXPECT_TRUE (module.prepareForRate (48000, 256));
    EXPECT_FALSE (module.prepareForRate (48000, 512)) << "already prepared at that rate";
    EXPECT_EQ (module.getPreparedRate(), 48000);

    // The fallback counter is static and shared by every module, so the test compares against its
    // value before the blocks.
    const int fallbacksBefore = VSTHostProcessor::getFallbackPrepareCount();
    {
        // The scratch for the mono output was reserved by the preparation.
        test::AllocationCounter counter;
        // The block is 64 samples against a preparation for 256. At the prepared rate it must
        // neither prepare again nor allocate its mono-output scratch.
        module.processBlock (in, out, 48000, frame);
        EXPECT_EQ (counter.allocations(), 0u);
    }
    EXPECT_EQ (VSTHostProcessor::getFallbackPrepareCount(), fallbacksBefore);

    // A new rate prepares once as a fallback, with the block's own 64 samples. The second block at
    // 44100 is then already prepared, so the count rises by exactly one.
    module.processBlock (in, out, 44100, frame);
    module.processBlock (in, out, 44100, frame);
    EXPECT_EQ (VSTHostProcessor::getFallbackPrepareCount(), fallbacksBefore + 1);
    EXPECT_EQ (module.prepares, (std::vector<std::pair<int, int>> { { 48000, 256 }, { 44100, 64 } }));

    module.release();
    // After release, prepareForRate at the rate the fallback used returns true again.
    EXPECT_TRUE (module.prepareForRate (44100, 64)) << "a released module prepares again";
}

TEST (ProcessorBlock, ScratchPathDoesNotAllocateWhenTheBlockSizeChanges)
{
    ProbeModule module (2, 2);
    VorlanFrame frame;
    // The first block, of one sample, prepares the module. Every later size up to 2048 must go
    // through the scratch path without allocating, so whatever the first block reserves already
    // covers 2048 samples.
    const std::vector<int> sizes = { 1, 64, 2048, 7, 1024, 333, 2 };
    std::vector<juce::AudioBuffer<float>> ins, outs;
    for (int n : sizes)
    {
        ins.emplace_back (1, n);
        ins.back().clear();
        outs.emplace_back (1, n);
    }
    module.processBlock (ins[0], outs[0], 48000, frame); // first block prepares

    test::AllocationCounter counter;
    for (size_t i = 0; i < sizes.size(); ++i)
        module.processBlock (ins[i], outs[i], 48000, frame);
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (ProcessorDefaults, AnswerWhatAModuleThatOverridesNothingShouldAnswer)
{
    ProbeModule module (2, 2);
    // An empty parameter name comes back as "Unnamed" from getParameterNames.
    module.parameterNames = { "Drive", "", "Tone" };
    module.programs = { "Warm", "Bright" };

    juce::StringArray names;
    module.getParameterNames (names);
    EXPECT_EQ (names, juce::StringArray ({ "Drive", "Unnamed", "Tone" }));

    juce::StringArray programNames;
    module.getProgramNames (programNames);
    EXPECT_EQ (programNames, juce::StringArray ({ "Warm", "Bright" }));

    double minimum = -1, maximum = -1, step = -1;
    bool stepped = true;
    // The default range ignores the index: 0 to 1 in continuous steps of 0.01.
    module.getParameterRange (0, minimum, maximum, step, stepped);
    EXPECT_EQ (minimum, 0.0);
    EXPECT_EQ (maximum, 1.0);
    EXPECT_EQ (step, 0.01);
    EXPECT_FALSE (stepped);

    EXPECT_EQ (module.getParameterKind (0), Parameterized::slider);
    EXPECT_EQ (module.getParameterText (0), "0.25");
    EXPECT_EQ (module.getParameterLabel (0), "");
    EXPECT_EQ (module.getCurrentProgramName(), "Default");
    EXPECT_EQ (module.getDescriptiveName(), "");
    EXPECT_EQ (module.getEditorHeightUnits (400), 8);
    EXPECT_EQ (module.getPitchBendRange(), 12);
    EXPECT_EQ (module.getEditorKind(), noEditor);
    EXPECT_EQ (module.getOutputGain(), 0.0f);
    EXPECT_FALSE (module.getPreviewImage().isValid());
    EXPECT_FALSE (module.hasEditor());
    EXPECT_EQ (module.createEditor(), nullptr);
    float samples[4] {};
    EXPECT_FALSE (module.getDisplaySamples (samples, 4));

    juce::AudioBuffer<float> buffer (2, 8);
    juce::MidiBuffer midi;
    // The same buffer serves as input and output. Both defaults return -1 without needing a
    // callback.
    EXPECT_EQ (module.processTop (buffer, buffer, midi, nullptr), -1);
    EXPECT_EQ (module.processLane (buffer, buffer, midi, nullptr, 0, 48000), -1);
}

TEST (ProcessorDefaults, ParameterLayoutPutsEachParameterOnItsOwnRowAndPadsTheRest)
{
    struct Case
    {
        int parameters, cells;
        std::vector<int> layout;
    };
    // In every case, consecutive parameter indices are separated by -2, and the remaining entries
    // are padded with -2.
    const std::vector<Case> cases = {
        { 3, 5, { 0, -2, 1, -2, 2, -2, -2 } },
        { 3, 2, { 0, -2, 1, -2, 2 } },
        { 0, 2, { -2, -2 } },
        { 1, 0, { 0 } },
    };
    for (const auto& c : cases)
    {
        ProbeModule module (2, 2);
        module.parameterNames.resize ((size_t) c.parameters);
        // The leading 99 is erased after the call; it proves getParameterLayout appends to the
        // vector and does not replace it.
        std::vector<int> layout = { 99 }; // appended to, not replaced
        module.getParameterLayout (c.cells, layout);
        layout.erase (layout.begin());
        EXPECT_EQ (layout, c.layout) << c.parameters << " parameters, " << c.cells << " cells";
    }
}

TEST (ProcessorPrograms, SelectByNameIsExactAndFallsBackToTheFirst)
{
    struct Case
    {
        const char* name;
        std::vector<int> selected;
    };
    // The match is case-sensitive, and a name with no exact match selects index 0. Of the two
    // "Twin" programs, only index 2 is chosen, and only one selection is ever made.
    const std::vector<Case> cases = {
        { "Bright", { 1 } },
        { "Warm", { 0 } },
        { "bright", { 0 } },  // differs only in case
        { "Missing", { 0 } },
        { "Twin", { 2 } },    // the first of two equal names
    };
    for (const auto& c : cases)
    {
        ProbeModule module (2, 2);
        module.programs = { "Warm", "Bright", "Twin", "Twin" };
        selectProgramByName (&module, c.name);
        EXPECT_EQ (module.selectedPrograms, c.selected) << c.name;
    }

    // A module with no programs gets no selection, and a null module is accepted without effect.
    ProbeModule empty (2, 2);
    selectProgramByName (&empty, "Warm");
    EXPECT_TRUE (empty.selectedPrograms.empty());
    selectProgramByName (nullptr, "Warm"); // nothing to do, and no crash
}

namespace
{
// Only the name is overridden, so everything else checked below comes from MidiProcessor's
// defaults.
class TestMachine : public MidiProcessor
{
public:
    TestMachine() : MidiProcessor (transposeEditor) {}
    juce::String getName() override { return "Transpose"; }
};
} // namespace

TEST (ProcessorDescription, BuiltInBasesDescribeThemselves)
{
    struct Expected
    {
        const char* name;
        const char* descriptiveName;
        const char* getDescriptiveName;
        const char* format;
        const char* category;
        int uniqueId;
        bool instrument;
        int ins, outs;
        int editorKind;
        // Each case takes 2015 unless it sets fileYear itself, as the synth does.
        int fileYear = 2015; // instruments carry 2016
    };
    // The description filled in by fillInPluginDescription is checked against the module's own
    // getters, so both report the same channel counts.
    auto check = [] (VSTHostProcessor& p, const Expected& e) {
        SCOPED_TRACE (e.name);
        juce::PluginDescription d;
        p.fillInPluginDescription (d);
        EXPECT_EQ (d.name, e.name);
        EXPECT_EQ (d.descriptiveName, e.descriptiveName);
        EXPECT_EQ (p.getDescriptiveName(), e.getDescriptiveName);
        EXPECT_EQ (d.pluginFormatName, e.format);
        EXPECT_EQ (d.category, e.category);
        EXPECT_EQ (d.uniqueId, e.uniqueId);
        EXPECT_EQ (d.isInstrument, e.instrument);
        EXPECT_EQ (d.numInputChannels, e.ins);
        EXPECT_EQ (d.numOutputChannels, e.outs);
        EXPECT_EQ (p.getNumInputChannels(), e.ins);
        EXPECT_EQ (p.getNumOutputChannels(), e.outs);
        EXPECT_EQ (p.getEditorKind(), e.editorKind);
        EXPECT_EQ (d.manufacturerName, "Vennor");
        EXPECT_EQ (d.version, "1.0");
        EXPECT_EQ (d.fileOrIdentifier, e.name);
        EXPECT_FALSE (d.hasSharedContainer);
        // The juce::Time arguments are, in order, year, zero-based month, day, hours, minutes,
        // seconds, milliseconds and the local-time flag.
        EXPECT_EQ (d.lastFileModTime, juce::Time (e.fileYear, 1, 1, 1, 1, 0, 0, true));
        EXPECT_EQ (d.lastFileModTime.getMonth(), 1); // February, months counted from 0
        EXPECT_EQ (d.lastFileModTime.getHours(), 1);
    };

    test::SilentModule<Effect> effect ("Chorus", "Stereo chorus", genericParameterEditor);
    check (effect, { "Chorus", "Stereo chorus", "Stereo chorus", "Built-in", "Effects", 4, false, 2, 2, genericParameterEditor });
    test::SilentModule<Synth> synth ("Piano", "Grand piano", samplerEditor);
    // The synth base reports itself as an instrument with uniqueId 0, no inputs, two outputs and
    // the later year.
    check (synth, { "Piano", "Grand piano", "Grand piano", "Built-in", "Synths", 0, true, 0, 2, samplerEditor, 2016 });
    EXPECT_EQ (synth.getAudioInputMode(), Synth::noAudioInput);
    TestMachine machine;
    // For the MIDI machine, getDescriptiveName differs from the description's descriptiveName
    // field; for the effect and the synth the two agree.
    check (machine, { "Transpose", "Transpose", "Vennor", "MidiMachine", "MidiMachine", 0, false, 0, 0, transposeEditor });

    // A plain MidiProcessor is usable as it is: it is named "Abstract", has one unnamed program
    // and no parameters.
    MidiProcessor abstractMachine;
    EXPECT_EQ (abstractMachine.getName(), "Abstract");
    EXPECT_EQ (abstractMachine.getNumPrograms(), 1);
    EXPECT_EQ (abstractMachine.getProgramName (0), "");
    EXPECT_EQ (abstractMachine.getNumParameters(), 0);
}

TEST (ProcessorDescription, DisplayNameShowsTheFormatOrANumericIdentifier)
{
    struct Case
    {
        const char* format;
        const char* identifier;
        const char* shown;
    };
    // VST, VST3, AudioUnit (shown as AU) and SFZ append their format. For Built-in, only "12_3" is
    // appended; a plain name, "12-3" and the empty string are not. MidiMachine and LADSPA add
    // nothing.
    const std::vector<Case> cases = {
        { "VST", "/plugins/Delay.so", "Delay (VST)" },
        { "VST3", "/plugins/Delay.vst3", "Delay (VST3)" },
        { "AudioUnit", "aufx:dly", "Delay (AU)" },
        { "SFZ", "/banks/Delay.sfz", "Delay (SFZ)" },
        { "Built-in", "12_3", "Delay (12_3)" },
        { "Built-in", "Piano", "Delay" },
        { "Built-in", "12-3", "Delay" },
        { "Built-in", "", "Delay" },
        { "MidiMachine", "7", "Delay" },
        { "LADSPA", "/x.so", "Delay" },
    };
    for (const auto& c : cases)
    {
        juce::PluginDescription d;
        d.name = "Delay";
        d.pluginFormatName = c.format;
        d.fileOrIdentifier = c.identifier;
        EXPECT_EQ (formatPluginDisplayName (d), c.shown) << c.format << " " << c.identifier;
    }

    test::SilentModule<Effect> effect ("Chorus", "Stereo chorus", genericParameterEditor);
    // For a built-in effect module, getDisplayName gives just its name, with no suffix.
    EXPECT_EQ (getDisplayName (effect), "Chorus");
}

TEST (ModuleSlots, PatchKeysAndCategoriesFollowTheChainOrder)
{
    // The entries are in chain order, so entry i holds the patch key and category of slot i.
    const std::vector<std::pair<const char*, const char*>> expected = {
        { "midimachine1", "MIDI Machines" }, { "midimachine2", "MIDI Machines" },
        { "midimachine3", "MIDI Machines" }, { "midimachine4", "MIDI Machines" },
        { "tool", "Tools" }, { "instrument", "Instruments" },
        { "instrument-effect", "Effects" }, { "stomp-effect", "Effects" },
        { "amp", "Amps" }, { "amp-effect", "Effects" },
        { "amp-cabinet", "Amp Cabinets" }, { "master-effect", "Effects" },
        { "reverb-cabinet", "Cabinets" }, { "reverb", "Reverbs" },
    };
    ASSERT_EQ ((int) expected.size(), numProcessedSlots);
    for (int i = 0; i < numProcessedSlots; ++i)
    {
        EXPECT_EQ (getSlotPatchKey (i), expected[(size_t) i].first) << i;
        EXPECT_EQ (getSlotCategoryName (i), expected[(size_t) i].second) << i;
    }
    // unusedSlot, a negative index and an index past the table all give empty strings for both
    // lookups.
    for (int i : { (int) unusedSlot, -1, 99 })
    {
        EXPECT_EQ (getSlotPatchKey (i), "") << i;
        EXPECT_EQ (getSlotCategoryName (i), "") << i;
    }
    // The totals are pinned: the 14 processed slots checked above, 15 slots in all, and the reverb
    // at index 13, the last processed slot.
    EXPECT_EQ (numModuleSlots, 15);
    EXPECT_EQ (reverbSlot, 13);
}
} // namespace corvane
