/*
 * Exercises the plug-in browser page's buttons on top of BrowserFixture, where each click calls
 * buttonClicked directly and each chooser request is answered from the fixture's AnsweringChooser
 * queue; an empty queue counts as cancelled. The checks read the controller's settings file, the
 * page's per-category lists, the scanned description files in Plugins64, and the message boxes the
 * main component noted.
 */
#include "BrowserFixture.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
class PluginBrowserButtonsTest : public BrowserFixture
{
protected:
    // Calls the page's handler directly instead of simulating a mouse click.
    void clickButton (PluginBrowser& p, int index) { p.buttonClicked (&p.getButton (index)); }

    juce::File folder (const juce::String& name)
    {
        // dataHome comes from the base fixture; each named folder is made under it and must be
        // creatable.
        auto f = dataHome.getChildFile (name);
        EXPECT_TRUE (f.createDirectory());
        return f;
    }

    static void writeWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The writer takes the released stream, and the file is complete once the writer is
        // destroyed at the end of the function.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> impulse (1, 64);
        impulse.clear();
        // A one-sample impulse within 64 mono 16-bit samples at 44100 Hz is enough for the folder
        // to list the file.
        impulse.setSample (0, 0, 1.0f);
        writer->writeFromAudioSampleBuffer (impulse, 0, 64);
    }

    int countOf (PluginBrowser& p, const juce::String& format)
    {
        int n = 0;
        for (const auto& d : p.getCombinedList())
            n += d.pluginFormatName == format ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F (PluginBrowserButtonsTest, FolderButtonsSetTheControllersFoldersAndShowTheirEntries)
{
    auto banks = folder ("banks");
    ASSERT_TRUE (banks.getChildFile ("Upright.sfz").replaceWithText ("<region> sample=upright.wav\n"));
    auto cabinets = folder ("cabinets");
    writeWav (cabinets.getChildFile ("Four Ten.wav"));
    auto reverbs = folder ("reverbs");
    writeWav (reverbs.getChildFile ("Hall.wav"));

    auto& p = open();
    struct Case
    {
        int button;
        juce::File chosen;
        const char* setting;
        const char* title;
        PluginCategory category;
    };
    const Case cases[] = {
        { PluginBrowser::sfzFolderButton, banks, "sfzs", "Select a folder where you have your SFZ samplebank files.", sfzCategory },
        { PluginBrowser::cabinetFolderButton, cabinets, "cabinets", "Select a folder where you have your Cabinet IR files.", cabinetCategory },
        { PluginBrowser::reverbFolderButton, reverbs, "reverbs", "Select a folder where you have your Reverb IR files.", reverbCategory },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        // Cancelled: nothing changes.
        clickButton (p, c.button);
        EXPECT_EQ (chooser->titles.strings.getLast(), c.title);
        EXPECT_FALSE (controller->getSettingsFile().containsKey (c.setting));
        EXPECT_EQ (p.getCategoryLists()[(size_t) c.category].size(), 0);

        // With a queued answer, the second click stores the path under the setting and lists the
        // one file in it.
        chooser->answers.push_back (c.chosen);
        clickButton (p, c.button);
        EXPECT_EQ (controller->getSettingsFile().getValue (c.setting), c.chosen.getFullPathName());
        EXPECT_EQ (p.getCategoryLists()[(size_t) c.category].size(), 1);
    }
    // The SFZ entry is named after its file without the extension.
    EXPECT_EQ (p.getCategoryLists()[sfzCategory][0].name, "Upright");
    // One entry per folder, counted by format name over the combined list.
    EXPECT_EQ (countOf (p, "Cabinet") + countOf (p, "Reverb") + countOf (p, "SFZ"), 3);
}

TEST_F (PluginBrowserButtonsTest, ClearEmptiesTheScannedPluginsOnly)
{
    writeScanned (description ("Synth", "VST3", true, "/plugins/Synth.vst3", 1));
    writeScanned (description ("Echo", "VST3", false, "/plugins/Echo.vst3", 2));
    auto reverbs = folder ("reverbs");
    writeWav (reverbs.getChildFile ("Hall.wav"));
    controller->setReverbFolder (reverbs.getFullPathName());
    auto& p = open();
    ASSERT_EQ (p.getCategoryLists()[vstInstrumentCategory].size(), 1);
    ASSERT_EQ (p.getCategoryLists()[vstEffectCategory].size(), 1);
    // MIDI machines are counted before the clear so the test can show that the clear leaves them
    // alone.
    const auto machines = p.getCategoryLists()[midiMachineCategory].size();
    ASSERT_GT (machines, 0);

    clickButton (p, PluginBrowser::clearButton);
    // The clear deletes the screened description files themselves, not only the lists.
    EXPECT_TRUE (pluginsFolder().findChildFiles (juce::File::findFiles, true).isEmpty());
    EXPECT_EQ (p.getCategoryLists()[vstInstrumentCategory].size(), 0);
    EXPECT_EQ (p.getCategoryLists()[vstEffectCategory].size(), 0);
    EXPECT_EQ (p.getCategoryLists()[midiMachineCategory].size(), machines);
    EXPECT_EQ (p.getCategoryLists()[reverbCategory].size(), 1);
    // The controller's catalogue drops the plug-in as well.
    EXPECT_EQ (controller->getModuleCatalogue().instrumentList.findByName ("Synth"), nullptr);
}

TEST_F (PluginBrowserButtonsTest, ScanOneFileAddsTheBundleUnderItsCategory)
{
    auto& p = open();
    chooser->answers.push_back (gainFixture());
    clickButton (p, PluginBrowser::scanOneFileButton);
    EXPECT_EQ (chooser->titles.strings.getLast(), "Add Plugin");
    // The streamed text is only evaluated when the assertion fails, so front() is never called on
    // an empty list.
    ASSERT_TRUE (window->boxes.empty()) << window->boxes.front().second;
    const auto& effects = p.getCategoryLists()[vstEffectCategory];
    const auto& instruments = p.getCategoryLists()[vstInstrumentCategory];
    ASSERT_EQ (effects.size() + instruments.size(), 1);
    // The fixture bundle may list as either kind; whichever list received it must agree with its
    // isInstrument flag.
    const auto& added = effects.size() == 1 ? effects[0] : instruments[0];
    EXPECT_EQ (added.isInstrument, instruments.size() == 1);
    EXPECT_EQ (added.pluginFormatName, "VST3");

    // A plain folder holds no plug-in.
    auto plain = folder ("plain");
    chooser->answers.push_back (plain);
    clickButton (p, PluginBrowser::scanOneFileButton);
    ASSERT_EQ (window->boxes.size(), 1u);
    EXPECT_EQ (window->boxes[0].first, "Error");
    // A folder without a plug-in gives a single Error box naming the path.
    EXPECT_EQ (window->boxes[0].second, "Could not open " + plain.getFullPathName());

    // Cancelled: nothing.
    clickButton (p, PluginBrowser::scanOneFileButton);
    // The third click has no queued answer, so it counts as cancelled and shows no new box.
    EXPECT_EQ (window->boxes.size(), 1u);
}

TEST_F (PluginBrowserButtonsTest, WithoutAnOwnExecutableNoScanStarts)
{
    factory.setup.ownExecutable = "";
    auto& p = open();
    clickButton (p, PluginBrowser::safeScanButton);
    clickButton (p, PluginBrowser::scanOneFileButton);
    // Without an executable, each scan button shows its own error, no scanner is made and the
    // chooser is never asked.
    ASSERT_EQ (window->boxes.size(), 2u);
    EXPECT_EQ (window->boxes[0], std::make_pair (juce::String ("Error"), juce::String ("Could not open Corvane 1.2.1 Standalone 64-bit")));
    EXPECT_EQ (window->boxes[1], std::make_pair (juce::String ("Error"), juce::String ("Could not open Corvane 1.2.1 Standalone")));
    EXPECT_EQ (p.getScanner(), nullptr);
    EXPECT_TRUE (chooser->titles.isEmpty());
}

TEST_F (PluginBrowserButtonsTest, CloseButtonDeletesThePage)
{
    auto& p = open();
    p.buttonClicked (&p.getCloseButton());
    // Closing removes the page from the main component.
    EXPECT_EQ (window->getSection(), nullptr);
}
} // namespace corvane
