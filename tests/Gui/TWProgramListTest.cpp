/*
 * Tests the program list that shows and sets a loaded module's programs. ProgramModule is a silent
 * effect with a fixed list of program names that starts on the second one, and load puts a new one
 * into the fixture's PluginManager slot. The list is built on that slot and the recording main
 * component. The tests check its items and ids, what it shows after refresh and on its timer, a
 * pick by index, and when it hides.
 */
#include "Engine/Processors/Effect.h"
#include "Engine/Processors/PluginManager.h"
#include "Engine/StubModule.h"
#include "Gui/GuiTest.h"
#include "Gui/RecordingMainComponent.h"
#include "Gui/TWProgramList.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
/** A module with the given programs, starting on the second. */
class ProgramModule : public SilentModule<Effect>
{
public:
    explicit ProgramModule (juce::StringArray names)
        : SilentModule<Effect> ("Programs", "Programs", 0), programs (std::move (names))
    {
    }
    int getNumPrograms() override { return programs.size(); }
    // A StringArray gives an empty string for an index out of range, so a bad index reads as a
    // nameless program.
    juce::String getProgramName (int index) override { return programs[index]; }
    juce::String getCurrentProgramName() override { return programs[current]; }
    void setCurrentProgram (int index) override { current = index; }

    juce::StringArray programs;
    // Starting on index 1 lets the tests tell the current program apart from the first one.
    int current = 1;
};

class TWProgramListTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Records what the list reports, which the tests read back from events.
        main = std::make_unique<RecordingMainComponent> (resources.get());
    }

    void TearDown() override
    {
        // The list goes first because it was built on the slot and on main.
        list.reset();
        slot.clear();
        main.reset();
        GuiTest::TearDown();
    }

    ProgramModule& load (juce::StringArray names)
    {
        auto* module = new ProgramModule (std::move (names));
        // Replaces any module already in the slot, which the hiding test relies on when it loads a
        // second time.
        slot.setProcessor (module, 2);
        return *module;
    }

    std::unique_ptr<RecordingMainComponent> main;
    PluginManager slot;
    std::unique_ptr<TWProgramList> list;
};
} // namespace

TEST_F (TWProgramListTest, ListsTheProgramsAndShowsTheCurrentOne)
{
    load ({ "Bright", "Warm", "Dark" });
    list = std::make_unique<TWProgramList> (*main, slot);
    EXPECT_EQ (list->getTitle(), "Select Program");
    EXPECT_TRUE (list->hasSearch());
    ASSERT_EQ (list->getNumItems(), 3);
    for (int i = 0; i < 3; ++i)
    {
        list->setSelectedIndex (i, false);
        EXPECT_EQ (list->getSelectedId(), i + 1);
    }
    // After a refresh the current program "Warm" shows as text, while the selected index stays -1.
    list->refreshPrograms();
    EXPECT_EQ (list->getText(), "Warm");
    EXPECT_EQ (list->getSelectedIndex(), -1);
    EXPECT_TRUE (list->isVisible());
}

TEST_F (TWProgramListTest, APickSelectsTheProgramByName)
{
    auto& module = load ({ "Bright", "Warm", "Dark" });
    list = std::make_unique<TWProgramList> (*main, slot);
    // Calls the pick handler directly with index 2. It sets program 2 and records the name it
    // picked.
    list->selectionChanged (nullptr, 2);
    EXPECT_EQ (module.current, 2);
    EXPECT_EQ (main->events, juce::StringArray ({ "picked Dark" }));
}

TEST_F (TWProgramListTest, FollowsAChangeMadeElsewhereOnItsTimer)
{
    auto& module = load ({ "Bright", "Warm", "Dark" });
    list = std::make_unique<TWProgramList> (*main, slot);
    module.setCurrentProgram (0);
    // A program change made outside the list is not shown until the timer runs.
    EXPECT_EQ (list->getText(), "Warm");
    list->timerCallback();
    EXPECT_EQ (list->getText(), "Bright");
}

TEST_F (TWProgramListTest, HiddenWithFewerThanTwoPrograms)
{
    load ({ "Only" });
    list = std::make_unique<TWProgramList> (*main, slot);
    EXPECT_FALSE (list->isVisible());

    load ({ "Bright", "Warm" });
    // Two programs are enough to show the list.
    list->refreshPrograms();
    EXPECT_TRUE (list->isVisible());

    // Emptying the slot clears the items and text on the next refresh. After that, the timer and a
    // notified pick change nothing.
    slot.clear();
    list->refreshPrograms();
    EXPECT_FALSE (list->isVisible());
    EXPECT_EQ (list->getNumItems(), 0);
    EXPECT_EQ (list->getText(), "");
    list->timerCallback();
    list->setSelectedIndex (0, true); // an empty slot: nothing to select, nothing breaks
    EXPECT_EQ (list->getText(), "");
}
} // namespace corvane
