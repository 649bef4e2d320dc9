/*
 * Tests check the message box component's layout, colours, close-button painting and button
 * handling. Each box sits over a silent main component sized 1000 x 667 with a row height of 26. A
 * helper builds every box with dialog id 7 and a listener that records each answer. Tests then
 * resize or paint the box and compare bounds and pixels to fixed numbers. The button test clicks,
 * runs the message loop, and checks both the listener and the main component's count of closes.
 */
#include "Gui/MessageBoxComponent.h"
#include "Gui/GuiTest.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
// Records every dialogFinished call in order as a pair of dialog id and flag, so a test can check
// that exactly one answer came.
struct AnsweringListener : DialogListener2
{
    void dialogFinished (int id, bool other) override { answers.push_back ({ id, other }); }
    std::vector<std::pair<int, bool>> answers;
};

class MessageBoxTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        main = std::make_unique<SilentMainComponent> (resources.get());
        main->setSize (1000, 667);
        // Every expected size below is in units of this 26: 13 is half a row, 39 is one and a half
        // rows and 52 is two rows.
        resources->setRowHeight (26);
    }

    void TearDown() override
    {
        main.reset();
        GuiTest::TearDown();
    }

    std::unique_ptr<MessageBoxComponent> box (const juce::String& title, const juce::String& text,
                                              const juce::String& first, const juce::String& second,
                                              juce::uint32 colour = MessageBoxComponent::messageColour,
                                              std::unique_ptr<juce::Component> embedded = {})
    {
        // The fixed id 7 is what the button test expects back in the listener's answer.
        return std::make_unique<MessageBoxComponent> (*main, title, text, 7, &listener, std::move (embedded), first,
                                                      second, juce::Colour (colour));
    }

    std::unique_ptr<SilentMainComponent> main;
    AnsweringListener listener;
};
} // namespace

TEST_F (MessageBoxTest, MessageAndConfirmBoxGeometry)
{
    auto message = box ("Error", "Short", "OK", "");
    message->setTopLeftPosition (0, 0);
    message->resized();
    EXPECT_EQ (message->getWidth(), 666);
    // Taking five rows of 26 off the height leaves the height of the one-line text; the confirm
    // box below is measured against it.
    const int oneLine = message->getHeight() - 3 * 26 - 2 * 26;
    EXPECT_GT (oneLine, 5);
    EXPECT_EQ (message->getTitle(), "Error");
    EXPECT_EQ (message->getTitleLabel()->getBounds(), juce::Rectangle<int> (0, 6, 666, 39));
    // One 100-wide button is centred in 666: (666 - 100) / 2 = 283, with its bottom half a row
    // above the box's bottom.
    EXPECT_EQ (message->getFirstButton()->getBounds(), juce::Rectangle<int> (283, message->getHeight() - 13 - 26, 100, 26));

    auto confirm = box ("Sure?", juce::String::repeatedString ("many words here ", 60), "OK", "Cancel");
    confirm->resized();
    EXPECT_EQ (confirm->getWidth(), 666);
    EXPECT_GT (confirm->getHeight() - 5 * 26, 3 * oneLine); // the long text grows the box only in height
    // Two 100-wide buttons 5 apart span 205, so the pair starts at (666 - 205) / 2 = 230.5, which
    // becomes 230; the second starts at 230 + 105 = 335.
    EXPECT_EQ (confirm->getFirstButton()->getBounds(), juce::Rectangle<int> (230, confirm->getHeight() - 39, 100, 26));
    EXPECT_EQ (confirm->getSecondButton()->getBounds(), juce::Rectangle<int> (335, confirm->getHeight() - 39, 100, 26));
}

TEST_F (MessageBoxTest, OverlayFrameTakesItsPagesSizeAndTheRoundCloseButton)
{
    auto page = std::make_unique<juce::Component>();
    page->setSize (500, 300);
    auto* pagePointer = page.get();
    auto frame = box ("Preferences", "", "Close", "", 0xff3c3c3c, std::move (page));
    EXPECT_EQ (frame->getWidth(), 500);
    // With an embedded page the box adds 2.5 rows and half a row to the page height: 300 + 65 + 13
    // = 378.
    EXPECT_EQ (frame->getHeight(), (int) (300 + 2.5 * 26 + 13)); // no rows for text buttons
    frame->resized();
    ASSERT_NE (dynamic_cast<MessageBoxComponent::CloseButton*> (frame->getFirstButton()), nullptr);
    EXPECT_EQ (frame->getFirstButton()->getName(), "Close");
    EXPECT_EQ (frame->getFirstButton()->getButtonText(), "CloseButton");
    // The round close button is 39 square, 6 in from the top and right edges: x = 500 - 45 = 455.
    EXPECT_EQ (frame->getFirstButton()->getBounds(), juce::Rectangle<int> (500 - 39 - 6, 6, 39, 39));
    // The page sits two rows down and stops half a row above the bottom.
    EXPECT_EQ (pagePointer->getBounds(), juce::Rectangle<int> (0, 52, 500, frame->getHeight() - 13 - 52));

    auto noSize = box ("", "", "Close", "", 0xff3c3c3c, std::make_unique<juce::Component>());
    // An embedded component of zero size gives a box of zero area.
    EXPECT_EQ (noSize->getWidth() * noSize->getHeight(), 0);
}

TEST_F (MessageBoxTest, ColoursFollowTheBackground)
{
    struct Case
    {
        juce::uint32 background, text;
        bool topLine;
    };
    // Light greys 0xc8c8c8 and 0x808080 get dark text and no top line; dark greys 0x3c3c3c and
    // 0x7f7f7f get light text and a 0x505050 top line, so the switch lies between 0x7f and 0x80.
    for (const auto& c : { Case { 0xffc8c8c8, 0xff555555, false }, Case { 0xff3c3c3c, 0xffd3d3d3, true },
                           Case { 0xff808080, 0xff555555, false }, Case { 0xff7f7f7f, 0xffd3d3d3, true } })
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.background).toStdString());
        auto b = box ("Title", "Text", "OK", "", c.background);
        EXPECT_EQ (b->getTextColour(), juce::Colour (c.text));
        EXPECT_EQ (b->getTitleLabel()->findColour (juce::Label::textColourId), juce::Colour (c.text));
        const auto image = paint (*b);
        EXPECT_EQ (image.getPixelAt (b->getWidth() / 2, 0), juce::Colour (c.topLine ? 0xff505050 : c.background));
        EXPECT_EQ (image.getPixelAt (b->getWidth() / 2, 1), juce::Colour (c.background));
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
        EXPECT_EQ (b->getFirstButton()->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff5f5f5f));
    }
}

TEST_F (MessageBoxTest, CloseButtonColoursInPixels)
{
    MessageBoxComponent::CloseButton button;
    button.setSize (40, 40);
    // Samples pixel (20, 3) near the top of the ring and forces it opaque, so edge smoothing only
    // affects colour; near then compares loosely, within 40.
    const auto ring = [&button] (bool over, bool down) {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        button.paintButton (g, over, down);
        return image.getPixelAt (20, 3).withAlpha ((juce::uint8) 255);
    };
    EXPECT_TRUE (near (ring (false, false), juce::Colour (0xff808080), 40));
    EXPECT_TRUE (near (ring (true, false), juce::Colours::white, 40));
    EXPECT_TRUE (near (ring (true, true), juce::Colour (0xffd3d3d3), 40));
}

TEST_F (MessageBoxTest, ButtonsAnswerTheListenerThenCloseTheBox)
{
    struct Click
    {
        juce::String first, second;
        bool clickSecond;
        bool otherButton;
    };
    // The first button answers false and the second true; the last case has a single Close button.
    for (const auto& c : { Click { "OK", "Cancel", false, false }, Click { "OK", "Cancel", true, true },
                           Click { "Close", "", false, false } })
    {
        // The listener and main component persist across iterations, so their counts are reset for
        // each case.
        listener.answers.clear();
        main->closes = 0;
        auto b = box ("t", "x", c.first, c.second);
        (c.clickSecond ? b->getSecondButton() : b->getFirstButton())->triggerClick();
        // In JUCE, triggerClick only posts a message, so the loop must run before the answer and
        // the close arrive.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        ASSERT_EQ (listener.answers.size(), 1u);
        EXPECT_EQ (listener.answers[0], std::make_pair (7, c.otherButton));
        EXPECT_EQ (main->closes, 1);
    }
}
} // namespace corvane
