/*
 * Hosts VST3 plug-ins through the engine's format manager. The plug-ins are a gain fixture, whose
 * bundle path comes from a build definition, and a compressor at a fixed system path when it is
 * installed. The fixture halves left and right, and writes the events it received into the start
 * of its left output so they can be read back. Tests load an instance from a bundle, wrap it with
 * createExternalProcessor, and run 256-sample blocks either directly or through a PluginManager
 * slot. They check channel routing, re-preparing at a new rate, note events, the editor window,
 * and that the wrapper adds no allocations.
 */
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Processors/ExternalProcessor.h"
#include "Engine/Processors/PluginManager.h"
#include "Engine/Processors/ProcessorDescriptions.h"
#include "Support/AllocationCounter.h"
#include "Support/ScopedGuiForTests.h"

#include <gtest/gtest.h>

#include <thread>

namespace corvane
{
namespace
{
const juce::File gainFixture (CORVANE_GAIN_FIXTURE_BUNDLE);
const juce::File zamComp ("/usr/lib/vst3/ZamComp.vst3");

/** The engine's format manager on the test's thread, which is the message
    thread (plug-in hosting and the graph need one). */
class HostedPluginTest : public ::testing::Test
{
protected:
    test::ScopedGuiForTests gui;
    // Only the engine's plug-in formats are used in these tests.
    VorlanEngine::Ptr engine { new VorlanEngine (juce::File(), {}) };

    // Every format scans the bundle and the first description found is instantiated at 48000 Hz
    // with 256-sample blocks. If nothing is found, error is set and null is returned.
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, juce::String& error)
    {
        auto& formats = engine->getPluginFormats();
        juce::OwnedArray<juce::PluginDescription> found;
        for (auto* format : formats.getFormats())
            format->findAllTypesForFile (found, bundle.getFullPathName());
        if (found.isEmpty())
        {
            error = "no plug-in in " + bundle.getFullPathName();
            return nullptr;
        }
        return formats.createPluginInstance (*found[0], 48000.0, 256, error);
    }

    VSTHostProcessor::Ptr wrap (const juce::File& bundle)
    {
        juce::String error;
        // A failed load passes null, for which createExternalProcessor also returns null, so the
        // check below prints the load error.
        auto wrapper = createExternalProcessor (load (bundle, error));
        EXPECT_NE (wrapper, nullptr) << error;
        return wrapper;
    }

    // dynamic_cast on a reference throws std::bad_cast if the module is not an ExternalProcessor.
    static ExternalProcessor& hosted (VSTHostProcessor& module) { return dynamic_cast<ExternalProcessor&> (module); }
};

/** One block of left = 1, right = 0.25 (or other values) through a module or a slot. */
struct Block
{
    juce::AudioBuffer<float> in { 2, 256 }, out { 2, 256 };
    VorlanFrame frame;

    explicit Block (float left = 1.0f, float right = 0.25f)
    {
        juce::FloatVectorOperations::fill (in.getWritePointer (0), left, 256);
        juce::FloatVectorOperations::fill (in.getWritePointer (1), right, 256);
    }
    // The output is not cleared here: the module is expected to write it. Sample 100 is read from
    // each channel.
    std::pair<float, float> run (VSTHostProcessor& module, int rate = 48000)
    {
        module.processBlock (in, out, rate, frame);
        return { out.getSample (0, 100), out.getSample (1, 100) };
    }
    std::pair<float, float> run (PluginManager& slot, int rate = 48000)
    {
        // Clearing first means a slot that writes nothing reads back as zero rather than as the
        // previous block.
        out.clear();
        slot.process (in, out, rate, frame);
        return { out.getSample (0, 100), out.getSample (1, 100) };
    }
};
} // namespace

TEST_F (HostedPluginTest, TheFormatsAreVst3AloneAndLoadTheFixtureAndZamCompByPath)
{
    juce::StringArray names;
    for (auto* format : engine->getPluginFormats().getFormats())
        names.add (format->getName());
    EXPECT_EQ (names, juce::StringArray ("VST3"));

    juce::String error;
    auto fixture = load (gainFixture, error);
    ASSERT_NE (fixture, nullptr) << error;
    EXPECT_EQ (fixture->getName(), "GainFixture");
    if (! zamComp.isDirectory())
        GTEST_SKIP() << "zam-plugins is not installed";
    auto comp = load (zamComp, error);
    ASSERT_NE (comp, nullptr) << error;
    // The compressor has a single input channel, which the next tests route stereo into.
    EXPECT_EQ (comp->getTotalNumInputChannels(), 1);
}

TEST_F (HostedPluginTest, AFileThatIsNoPlugInGivesNoInstanceAndAnError)
{
    // The temporary file has the .vst3 suffix but contains text; it is deleted at the end.
    const auto notAPlugin = juce::File::createTempFile (".vst3");
    notAPlugin.replaceWithText ("not a plug-in");
    juce::PluginDescription description;
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = notAPlugin.getFullPathName();
    juce::String error;
    auto instance = engine->getPluginFormats().createPluginInstance (description, 48000.0, 256, error);
    EXPECT_EQ (instance, nullptr);
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_EQ (createExternalProcessor (std::move (instance)), nullptr);
    notAPlugin.deleteFile();
}

TEST_F (HostedPluginTest, TheFixtureKeepsLeftAndRightApartAlsoAfterReleaseAndANewPrepare)
{
    auto module = wrap (gainFixture);
    ASSERT_NE (module, nullptr);
    EXPECT_EQ (getDisplayName (*module), "GainFixture (VST3)");
    Block block;
    module->prepareForRate (48000, 256);
    // 1 becomes 0.5 and 0.25 becomes 0.125, so the channels are neither swapped nor mixed. The
    // same must hold after releasing and preparing at 44100.
    EXPECT_EQ (block.run (*module), std::make_pair (0.5f, 0.125f));
    module->releaseResources();
    module->prepareForRate (44100, 256);
    EXPECT_EQ (block.run (*module, 44100), std::make_pair (0.5f, 0.125f));
}

TEST_F (HostedPluginTest, ZamCompTakesBothInputsSummedAndFeedsBothOutputs)
{
    if (! zamComp.isDirectory())
        GTEST_SKIP() << "zam-plugins is not installed";
    auto module = wrap (zamComp);
    ASSERT_NE (module, nullptr);
    module->prepareForRate (48000, 256);
    for (int round = 0; round < 2; ++round)
    {
        // The right-only block feeds 0.1 to one side; the other block feeds 0.05 + 0.05, the same
        // sum, so both should give close outputs.
        Block rightOnly (0.0f, 0.1f), both (0.05f, 0.05f);
        // Four blocks first let the compressor settle before the fifth is measured.
        for (int b = 0; b < 4; ++b)
            rightOnly.run (*module);
        const auto [left, right] = rightOnly.run (*module);
        EXPECT_GT (std::abs (left), 0.01f) << "the right input reaches the mono plug-in";
        EXPECT_FLOAT_EQ (left, right) << "its output feeds both channels";
        for (int b = 0; b < 4; ++b)
            both.run (*module);
        const auto summed = both.run (*module);
        EXPECT_NEAR (summed.first, left, 0.02f) << "the two inputs sum";
        // Releasing and preparing again makes the second round repeat the checks on a re-prepared
        // instance.
        module->releaseResources();
        module->prepareForRate (48000, 256);
    }
}

TEST_F (HostedPluginTest, SetIntoASlotItPlaysFromItsFirstBlockAndAfterARestartOnceTheMessageLoopRan)
{
    PluginManager slot;
    slot.prepareModules (48000, 256);
    auto module = wrap (gainFixture);
    ASSERT_NE (module, nullptr);
    slot.setProcessor (module, 2);
    Block block;
    EXPECT_EQ (block.run (slot), std::make_pair (0.5f, 0.125f));

    // Release and prepare run on another thread, as a device restart would. The prepared rate
    // changes at once, but the slot plays again only after the message loop has run.
    std::thread device ([&] {
        slot.releaseModule();
        slot.prepareModules (44100, 256);
    });
    device.join();
    EXPECT_EQ (module->getPreparedRate(), 44100);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (block.run (slot, 44100), std::make_pair (0.5f, 0.125f));
    slot.clear();
}

TEST_F (HostedPluginTest, AStartedNoteReachesThePlugInWithACentredWheelAndItsNoteOffFollows)
{
    auto module = wrap (gainFixture);
    ASSERT_NE (module, nullptr);
    module->prepareForRate (48000, 256);
    Block block;
    block.run (*module);

    // The fixture writes the events it received into its left output.
    const auto received = [&block] {
        std::vector<std::array<int, 4>> events;
        // Sample 0 holds the event count. Each event then takes four samples from sample 1:
        // status, two data bytes and the sample position.
        const int count = (int) block.out.getSample (0, 0);
        for (int i = 0; i < count; ++i)
            events.push_back ({ (int) block.out.getSample (0, 1 + 4 * i), (int) block.out.getSample (0, 2 + 4 * i),
                                (int) block.out.getSample (0, 3 + 4 * i), (int) block.out.getSample (0, 4 + 4 * i) });
        return events;
    };

    block.frame.addNote (1, 40, 90.0f, false); // new in this frame
    block.run (*module);
    const auto started = received();
    ASSERT_GE (started.size(), 2u);
    // 0xE0 is a MIDI pitch-bend message; data bytes 0 and 64 make the centre value 8192, sent at
    // sample 0.
    EXPECT_NE (std::find (started.begin(), started.end(), std::array<int, 4> { 0xE0, 0, 64, 0 }), started.end())
        << "a centred pitch wheel";
    // 0x90 with key 40 and a nonzero velocity is the note-on, and it must come at sample 0.
    EXPECT_NE (std::find_if (started.begin(), started.end(), [] (const auto& e) { return e[0] == 0x90 && e[1] == 40 && e[2] > 0 && e[3] == 0; }),
               started.end())
        << "the note-on at sample 0";

    block.frame.clearNotes();
    block.run (*module);
    const auto ended = received();
    // A note-off may arrive as 0x80 or as a note-on with velocity 0; either is accepted.
    EXPECT_NE (std::find_if (ended.begin(), ended.end(), [] (const auto& e) { return (e[0] == 0x80 || (e[0] == 0x90 && e[2] == 0)) && e[1] == 40; }),
               ended.end())
        << "the note-off";
}

TEST_F (HostedPluginTest, TheFixturesEditorOpensInTheSlotWindowAndClosesWithIt)
{
    // The test is skipped without a display, because the editor window needs a display server.
    if (! test::hasDisplay())
        GTEST_SKIP() << "no DISPLAY: the editor window needs an X server (run under Xvfb)";
    PluginManager slot;
    auto module = wrap (gainFixture);
    ASSERT_NE (module, nullptr);
    slot.setProcessor (module, 2);
    EXPECT_TRUE (module->hasEditor());
    slot.showEditor (nullptr);
    ASSERT_NE (slot.getEditorWindow(), nullptr);
    EXPECT_NE (hosted (*module).getInstance().getActiveEditor(), nullptr);
    // Closing through the slot removes both the slot's window and the instance's active editor.
    slot.closeEditor();
    EXPECT_EQ (slot.getEditorWindow(), nullptr);
    EXPECT_EQ (hosted (*module).getInstance().getActiveEditor(), nullptr);
    slot.clear();
}

TEST_F (HostedPluginTest, TheWrapperAndGraphAddNoAllocationToThePlugInsOwn)
{
    // The fixture's own VST3 client (the framework's, inside the plug-in)
    // allocates in its blocks; the same notes played through the wrapper must
    // not allocate more than played into the bare instance.
    juce::String error;
    auto bare = load (gainFixture, error);
    ASSERT_NE (bare, nullptr) << error;
    // The bare instance gets two inputs and two outputs at the largest block size before it is
    // prepared.
    bare->setPlayConfigDetails (2, 2, 48000.0, VSTHostProcessor::maximumBlockSize);
    bare->prepareToPlay (48000.0, VSTHostProcessor::maximumBlockSize);
    auto module = wrap (gainFixture);
    ASSERT_NE (module, nullptr);
    module->prepareForRate (48000, 256);

    Block throughWrapper, direct;
    juce::MidiBuffer directMidi;
    // Reserving the MIDI capacity up front keeps growth of the direct buffer out of the count.
    directMidi.ensureSize ((size_t) VorlanFrame::midiCapacityBytes);
    VorlanFrame::NoteKeyList previous;
    // Every eighth block starts a note (keys 40, 43, 41, …, from b % 5), and four blocks later the
    // notes are cleared. The direct path writes MIDI by comparing against the previous note list,
    // then saves the current list for the next block.
    const auto playNotes = [&] (Block& block, bool wrapped, int count) {
        for (int b = 0; b < count; ++b)
        {
            if (b % 8 == 0)
                block.frame.addNote (1, 40 + b % 5, 90.0f, false);
            if (b % 8 == 4)
                block.frame.clearNotes();
            if (wrapped)
            {
                block.run (*module);
            }
            else
            {
                directMidi.clear();
                block.frame.writeMidi (previous, directMidi);
                block.frame.listNotes (previous);
                bare->processBlock (block.out, directMidi);
            }
            block.frame.ageNotes();
        }
    };
    // Sixteen blocks per path first let one-time allocations happen outside the counted runs.
    playNotes (throughWrapper, true, 16);
    playNotes (direct, false, 16);

    std::size_t wrappedAllocations = 0, directAllocations = 0;
    {
        test::AllocationCounter counter;
        playNotes (throughWrapper, true, 64);
        wrappedAllocations = counter.allocations();
    }
    {
        test::AllocationCounter counter;
        playNotes (direct, false, 64);
        directAllocations = counter.allocations();
    }
    // The two paths play the same notes, so equal counts mean the wrapper and graph add no
    // allocations of their own.
    EXPECT_EQ (wrappedAllocations, directAllocations);
    bare->releaseResources();
}
} // namespace corvane
