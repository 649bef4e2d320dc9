/*
 * Exercises the tuning page on the DevicePanelTest fixture. makePage builds a TuningComponent over
 * the fixture's fake device, and describe and strings turn each string chooser into text such as
 * "38..43 (40)", so a whole page state compares as one joined list. The tests check the preset
 * byte layout and how findPreset matches tunings. They also check how the choosers follow preset
 * picks, note picks and tunings set on the controller, and that the kind 20 page keeps its tuning.
 */
#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/Panels/DevicePanelTest.h"
#include "Gui/Panels/TuningComponent.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
class TuningPageTest : public DevicePanelTest
{
protected:
    // Must run before strings(), which reads page; a second call replaces the previous page.
    TuningComponent& makePage (int kind)
    {
        buildWithFake (kind);
        page = std::make_unique<TuningComponent> (*main, *controller);
        page->setBounds (0, 0, 400, 300);
        return *page;
    }

    void TearDown() override
    {
        // The page was built on the fixture's main component and controller, so it is released
        // before the base teardown rather than left to outlive anything that teardown releases.
        page.reset();
        DevicePanelTest::TearDown();
    }

    /** "first..last" of a chooser's item ids, "" when empty; "(n)" marks the selected one. */
    static juce::String describe (TWList& list)
    {
        // An empty chooser passes only with no text and no selection, so leftover text or a stale
        // selection reads as "dirty" instead of matching "".
        if (list.getNumItems() == 0)
            return list.getText().isEmpty() && list.getSelectedIndex() < 0 ? "" : "dirty";
        // Reading an id means selecting that index, so the previous selection is put back after
        // each read. Only the first and last ids are read, giving "38..43" for a chooser whose
        // items run from 38 to 43.
        const auto idAt = [&list] (int index)
        {
            const int saved = list.getSelectedIndex();
            list.setSelectedIndex (index, false);
            const int id = list.getSelectedId();
            list.setSelectedIndex (saved, false);
            return id;
        };
        auto text = juce::String (idAt (0)) + ".." + juce::String (idAt (list.getNumItems() - 1));
        if (list.getSelectedIndex() >= 0)
            text << " (" << list.getSelectedId() << ")";
        return text;
    }

    juce::StringArray strings() const
    {
        juce::StringArray result;
        for (int k = 0; k < TuningComponent::numStrings; ++k)
            result.add (describe (page->getStringList (k)));
        return result;
    }

    std::unique_ptr<TuningComponent> page;
};

Tuning guitarTuning (std::array<std::uint8_t, 6> notes)
{
    auto tuning = Tuning::fromSixNotes (notes);
    return tuning;
}
} // namespace

TEST_F (TuningPageTest, PresetsAreTheWrittenTuningsByteForByte)
{
    // Each preset is ten bytes: a leading 6, the seven slots listed here, then two zero bytes, all
    // checked in order.
    const std::array<std::array<int, 7>, 12> expected { {
        { 40, 45, 50, 55, 59, 64, 69 }, { 40, 45, 50, 55, 59, 64, 69 }, { 38, 45, 50, 55, 59, 64, 69 },
        { 39, 45, 50, 55, 59, 64, 69 }, { 39, 44, 49, 54, 58, 63, 69 }, { 38, 43, 48, 53, 57, 62, 69 },
        { 41, 46, 51, 56, 60, 65, 69 }, { 42, 47, 52, 57, 61, 66, 69 }, { 38, 45, 50, 54, 57, 62, 67 },
        { 38, 43, 50, 55, 59, 62, 67 }, { 40, 45, 49, 52, 57, 64, 69 }, { 40, 45, 50, 55, 60, 65, 70 },
    } };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& bytes = TuningComponent::presets[i].getBytes();
        EXPECT_EQ (bytes[0], 6) << i;
        for (size_t n = 0; n < 7; ++n)
            EXPECT_EQ (bytes[n + 1], expected[i][n]) << TuningComponent::presetNames[i] << " slot " << n;
        EXPECT_EQ (bytes[8], 0);
        EXPECT_EQ (bytes[9], 0);
    }
}

TEST_F (TuningPageTest, PageShowsPresetAndStringRangesOfTheTuning)
{
    auto& p = makePage (10);
    struct Case
    {
        const char* what;
        std::function<void()> change;
        const char* preset;
        juce::StringArray strings;
    };
    // The cases run in order on one page and build on each other. Ranges move with the
    // neighbouring strings: list 2 ends at 53 while list 3 holds 55, and at 52 once Open D puts 54
    // there. A tuning that matches no preset shows "-".
    const Case cases[] = {
        { "standard", [] {}, "Standard tuning",
          { "38..43 (40)", "42..48 (45)", "47..53 (50)", "52..57 (55)", "57..62 (59)", "61..70 (64)" } },
        { "string 6 to 38", [&] { pick (p.getStringList (0), "D 2   (38)"); }, "Drop D tuning",
          { "38..43 (38)", "42..48 (45)", "47..53 (50)", "52..57 (55)", "57..62 (59)", "61..70 (64)" } },
        { "open D", [&] { pick (p.getPresetList(), "Open D tuning"); }, "Open D tuning",
          { "38..43 (38)", "42..48 (45)", "47..52 (50)", "52..55 (54)", "56..60 (57)", "59..70 (62)" } },
        { "custom", [&] { controller->setTuning (guitarTuning ({ 40, 44, 50, 55, 59, 64 })); p.refresh(); }, "-",
          { "38..42 (40)", "42..48 (44)", "46..53 (50)", "52..57 (55)", "57..62 (59)", "61..70 (64)" } },
    };
    for (const auto& c : cases)
    {
        c.change();
        EXPECT_EQ (p.getPresetList().getText(), c.preset) << c.what;
        EXPECT_EQ (p.getPresetList().getSelectedItemName(), c.preset) << c.what;
        EXPECT_EQ (joined (strings()), joined (c.strings)) << c.what;
    }
    // After the custom case list 0 runs from 38, so index 2 is 40.
    EXPECT_EQ (p.getStringList (0).getItemName (2), "E 2   (40)");
    EXPECT_EQ (p.getStringList (0).getText(), "E 2   (40)") << "the box shows the MIDI number too";
    EXPECT_TRUE (p.getStringList (0).showsWholeNames());
}

TEST_F (TuningPageTest, MatchingComparesCountTransposeAndCountedNotes)
{
    // Changing the string count or the transpose makes findPreset answer 0 rather than the copied
    // preset's index, while slot 6 lies past the preset's count of six and leaves index 9 found.
    auto fourStrings = TuningComponent::presets[1];
    fourStrings.setStringCount (4);
    EXPECT_EQ (TuningComponent::findPreset (fourStrings), 0);

    auto transposed = TuningComponent::presets[2];
    transposed.setTranspose (2);
    EXPECT_EQ (TuningComponent::findPreset (transposed), 0);

    auto otherSeventh = TuningComponent::presets[9];
    otherSeventh.setRawOpenNote (6, 80); // not a counted string
    EXPECT_EQ (TuningComponent::findPreset (otherSeventh), 9);
}

TEST_F (TuningPageTest, BassEditionKeepsItsTuningAndLeavesLowChoosersEmpty)
{
    // On the kind 20 page the first three choosers stay empty with no selection, and the last
    // three show ranges but no selected note.
    auto& p = makePage (20);
    controller->resumeRecognition(); // the bass recogniser holds its four strings
    p.refresh();
    const juce::StringArray expected { "", "", "", "50..62", "54..66", "58..70" };
    EXPECT_EQ (joined (strings()), joined (expected));
    EXPECT_EQ (p.getPresetList().getText(), "-");

    // A pick on a chooser leaves both the choosers and the player's open note for string 0, 28, as
    // they were.
    pick (p.getStringList (4), "A#3   (58)");
    EXPECT_EQ (joined (strings()), joined (expected));
    EXPECT_EQ (controller->getPlayer()->getTuning().getRawOpenNote (0), 28);
}
} // namespace corvane
