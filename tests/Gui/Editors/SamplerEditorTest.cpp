#include "Gui/Editors/EditorFixture.h"
#include "Gui/Editors/SamplerEditorComponent.h"
#include "Gui/RecordingLauncher.h"
#include "Instruments/Sfz/SFZSamplerSynth.h"
#include "Updates/UpdateMessage.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
class SamplerEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        build();
        // The catalogue's constructor only names the module after its file.
        controller->getSlot (slot).setProcessor (new SFZSamplerSynth (folder().getChildFile ("Grand Piano.sfz").getFullPathName()), 12);
    }

    void TearDown() override
    {
        // The editor is destroyed before the fixture, since it was built on the fixture's window
        // and controller.
        editor.reset();
        EditorFixture::TearDown();
    }

    juce::File folder() const { return dataHome.getChildFile ("Banks"); }

    /** The last update check listed these banks as (name, copyright). */
    void offer (std::initializer_list<std::pair<const char*, juce::String>> banks)
    {
        UpdateMessage::List messages;
        messages.add (new UpdateCheckerLatestMessage());
        for (const auto& [name, copyright] : banks)
            messages.add (new UpdateCheckerSampleBankMessage ("https://vennor.example", name, "sfz", "1", "/banks/x.zip", copyright));
        window->handleUpdateMessages (messages);
    }

    SamplerEditorComponent& open()
    {
        editor = std::make_unique<SamplerEditorComponent> (*window, *controller, slot);
        editor->setSize (editor->getPreferredWidth (300), 300);
        return *editor;
    }

    static constexpr int slot = 5;
    std::unique_ptr<SamplerEditorComponent> editor;
};
} // namespace

TEST_F (SamplerEditorTest, TheBankOfTheSameNameCreditsItsAuthor)
{
    // The file name matches "grand piano" in any letter case. The text before the semicolon
    // becomes "by Jane Roe", and the text after it becomes the address and the tooltip.
    offer ({ { "Upright Bass", "Someone Else;http://upright.example/" }, { "grand piano", "Jane Roe;http://roe.example/piano" } });
    auto& e = open();
    EXPECT_EQ (e.getPreferredWidth (300), 5 * row);
    EXPECT_EQ (e.getCreditLink().getButtonText(), "by Jane Roe");
    EXPECT_EQ (e.getAddress(), "http://roe.example/piano");
    EXPECT_EQ (e.getCreditLink().getTooltip(), "http://roe.example/piano");
    EXPECT_EQ (e.getCreditLink().getBounds(), juce::Rectangle<int> (g, (int) (1.7 * row), 5 * row - 2 * g, row));
    // The button carries no address of its own, so the framework never opens one.
    EXPECT_TRUE (e.getCreditLink().getURL().isEmpty());
}

TEST_F (SamplerEditorTest, WithoutAnEntryTheLinkIsEmptyAndOpensNothing)
{
    ScopedRecordingLauncher launcher;
    // With no update at all, and with updates that list other banks only, the caption and address
    // are empty and a press launches nothing.
    for (const bool anyUpdate : { false, true })
    {
        SCOPED_TRACE (anyUpdate);
        if (anyUpdate)
            offer ({ { "Upright Bass", "Someone Else;http://upright.example/" } });
        auto& e = open();
        EXPECT_EQ (e.getCreditLink().getButtonText(), "");
        EXPECT_EQ (e.getAddress(), "");
        e.buttonClicked (&e.getCreditLink());
    }
    EXPECT_TRUE (launcher.waitForLaunchers (0).isEmpty());
    EXPECT_TRUE (launcher.logged.isEmpty());
}

TEST_F (SamplerEditorTest, TheClickHandsTheCutAddressToTheLauncherUnchanged)
{
    struct Case
    {
        juce::String copyright, text, address;
    };
    // Without a semicolon the whole text is shown and the address is still found in it, while an
    // https address after a semicolon gives no address. Quotes and shell syntax must pass through
    // untouched.
    const Case cases[] = {
        { "Jane Roe http://roe.example/", "by Jane Roe http://roe.example/", "http://roe.example/" },
        { "Jane Roe;https://roe.example/", "by Jane Roe", "" },
        { "Jane Roe;http://roe.example/\"quoted\"", "by Jane Roe", "http://roe.example/\"quoted\"" },
        { "Jane Roe;http://roe.example/$(touch${IFS}MARK)`touch${IFS}MARK`;x", "by Jane Roe",
          "http://roe.example/$(touch${IFS}MARK)`touch${IFS}MARK`;x" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.copyright);
        ScopedRecordingLauncher launcher;
        // What a shell would create, were one to see the address.
        const auto marker = launcher.folder.getChildFile ("ran");
        const auto copyright = c.copyright.replace ("MARK", marker.getFullPathName());
        const auto address = c.address.replace ("MARK", marker.getFullPathName());
        offer ({ { "Grand Piano", copyright } });
        auto& e = open();
        EXPECT_EQ (e.getCreditLink().getButtonText(), c.text);
        EXPECT_EQ (e.getAddress(), address);
        e.buttonClicked (&e.getCreditLink());
        // The launcher logs the address followed by "end" for each launch; with no address no
        // launch is expected.
        const auto lines = launcher.waitForLaunchers (address.isEmpty() ? 0 : 1);
        if (address.isEmpty())
            EXPECT_TRUE (lines.isEmpty());
        else
            EXPECT_EQ (lines, juce::StringArray (address, "end"));
        // The marker file would exist only if a shell had expanded the address.
        EXPECT_FALSE (marker.exists());
    }
}
} // namespace corvane
