/*
 * Tests the editor window that PluginManager opens for its installed module. The window opens at
 * the slot's stored position, and when it closes the slot keeps the position the user left it at,
 * whether it is closed by closeEditor, toggleEditor or the close button. Clearing the slot closes
 * the window. A factory passed to showEditor is called instead of the slot opening a window.
 * Closing must not pump pending messages. Each test needs a live display and a ScopedGuiForTests,
 * which the fixture creates in SetUp and destroys in TearDown.
 */
#include "Engine/Processors/Effect.h"
#include "Engine/StubModule.h"
#include "Engine/Processors/VSTPluginWindow.h"
#include "Support/ScopedGuiForTests.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace corvane
{
namespace
{
// hasEditor and createEditor follow the constructor flag: with true it builds an empty 320 by 200
// component, and with false it reports no editor and returns null.
class ModuleWithEditor : public test::SilentModule<Effect>
{
public:
    explicit ModuleWithEditor (bool withEditor)
        : test::SilentModule<Effect> ("Echo", "", genericParameterEditor), editor (withEditor) {}

    bool hasEditor() override { return editor; }
    std::unique_ptr<juce::Component> createEditor() override
    {
        if (! editor)
            return nullptr;
        auto component = std::make_unique<juce::Component>();
        component->setSize (320, 200);
        return component;
    }

    const bool editor;
};

/** Opens real windows: needs an X display (Xvfb in CI). */
class PluginWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip comes before the GUI guard is built, so no GUI setup is attempted without an X
        // server.
        if (! test::hasDisplay())
            GTEST_SKIP() << "no DISPLAY: the editor window needs an X server (run under Xvfb)";
        gui = std::make_unique<test::ScopedGuiForTests>();
    }

    void TearDown() override { gui.reset(); }

    std::unique_ptr<test::ScopedGuiForTests> gui;
};
} // namespace

TEST_F (PluginWindowTest, OpensAtTheStoredPositionAndKeepsWhereTheUserLeftIt)
{
    PluginManager slot;
    slot.setProcessor (new ModuleWithEditor (true), 12);
    slot.showEditor (nullptr);

    auto* window = slot.getEditorWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Echo");
    EXPECT_EQ (window->getX(), 100);
    EXPECT_EQ (window->getY(), 100);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    ASSERT_NE (window->getContentComponent(), nullptr);
    EXPECT_EQ (window->getContentComponent()->getName(), "Echo");
    EXPECT_EQ (window->getContentComponent()->getWidth(), 320); // the window fits its editor

    slot.showEditor (nullptr); // already open: the same window comes to the front
    EXPECT_EQ (slot.getEditorWindow(), window);

    // Moving the window before closing it shows that closeEditor reads the window's position back
    // into the slot, which the toggle then reopens at.
    window->setTopLeftPosition (250, 180);
    slot.closeEditor();
    EXPECT_EQ (slot.getEditorWindow(), nullptr);
    EXPECT_EQ (slot.getWindowX(), 250);
    EXPECT_EQ (slot.getWindowY(), 180);

    slot.toggleEditor();
    ASSERT_NE (slot.getEditorWindow(), nullptr);
    EXPECT_EQ (slot.getEditorWindow()->getX(), 250);
    EXPECT_EQ (slot.getEditorWindow()->getY(), 180);

    slot.getEditorWindow()->setTopLeftPosition (300, 200);
    // The close button records the position too, so every way of closing feeds getWindowX and
    // getWindowY.
    slot.getEditorWindow()->closeButtonPressed();
    EXPECT_EQ (slot.getEditorWindow(), nullptr);
    EXPECT_EQ (slot.getWindowX(), 300);

    slot.showEditorIfLoaded();
    ASSERT_NE (slot.getEditorWindow(), nullptr);
    slot.clear(); // removing the module closes its window
    EXPECT_EQ (slot.getEditorWindow(), nullptr);
    slot.showEditorIfLoaded();
    EXPECT_EQ (slot.getEditorWindow(), nullptr);
}

TEST_F (PluginWindowTest, AFactoryBuildsTheEditorAndAModuleWithoutEditorOpensNothing)
{
    PluginManager slot;
    slot.setProcessor (new ModuleWithEditor (true), 12);
    int built = 0;
    // With a factory, the slot hands itself to the callback and opens no window of its own, so
    // getEditorWindow stays null.
    slot.showEditor ([&] (PluginManager& s) {
        EXPECT_EQ (&s, &slot);
        ++built;
    });
    EXPECT_EQ (built, 1);
    EXPECT_EQ (slot.getEditorWindow(), nullptr);

    // A module whose hasEditor is false opens nothing, even through toggleEditor.
    slot.setProcessor (new ModuleWithEditor (false), 12);
    slot.toggleEditor();
    EXPECT_EQ (slot.getEditorWindow(), nullptr);

    PluginManager empty;
    // With no module installed, the factory is never called and built stays at 1.
    empty.showEditor ([&] (PluginManager&) { ++built; });
    EXPECT_EQ (built, 1);
}

// Windows close from inside message callbacks (a click, the quit path): a nested
// message loop there breaks the framework's Linux event loop, whose dispatch is
// not re-entrant, and swallowed the program's quit while an editor was open.
TEST_F (PluginWindowTest, ClosingTheWindowDispatchesNoMessages)
{
    // Each way of closing gets a fresh slot and window, so one case cannot leave state for the
    // next.
    const std::pair<const char*, std::function<void (PluginManager&)>> closings[] = {
        { "closeEditor", [] (PluginManager& s) { s.closeEditor(); } },
        { "toggleEditor", [] (PluginManager& s) { s.toggleEditor(); } },
        { "the window's close button", [] (PluginManager& s) { s.getEditorWindow()->closeButtonPressed(); } },
        { "clear", [] (PluginManager& s) { s.clear(); } },
    };
    for (const auto& [how, close] : closings)
    {
        PluginManager slot;
        slot.setProcessor (new ModuleWithEditor (true), 12);
        slot.showEditor (nullptr);
        ASSERT_NE (slot.getEditorWindow(), nullptr) << how;

        auto dispatched = std::make_shared<bool> (false);
        // The posted message is still pending when close runs; any nested message loop inside
        // close would run it and set the flag.
        juce::MessageManager::callAsync ([dispatched] { *dispatched = true; });
        close (slot);
        EXPECT_EQ (slot.getEditorWindow(), nullptr) << how;
        EXPECT_FALSE (*dispatched) << how;
    }
}
} // namespace corvane
