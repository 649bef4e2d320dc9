/*
 * Tests ImpulseEditorComponent on slot 10 through SlotEditorFixture. It covers the editor's name,
 * its Current and Reference cabinet views with their preview pictures, and the Random, Similar and
 * Set Reference buttons. It also checks how the reference identifier is written, the bounds
 * derived from the row height, how CabinetComponent paints, and how the search time is read from
 * settings. Tests install ConvolverEffects built from a seed or from a file, then check what the
 * editor shows, what ends up in the slot, and which slot refreshes screen().refreshedSlots
 * recorded.
 */
#include "Gui/Editors/SlotEditorFixture.h"
#include "Effects/Convolution/ConvolverEffect.h"
#include "Engine/Processors/EditorKind.h"
#include "Gui/Editors/ImpulseEditorComponent.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
constexpr int editedSlot = 10;
// The reference identifier expected for the cabinet built from CabinetSeeds[0], written in
// decimal.
const juce::String cabinetOneSeed ("1801053456648607582"); // 0x18fea0939107975e

class ImpulseEditorTest : public SlotEditorFixture<ImpulseEditorComponent, editedSlot>
{
protected:
    ConvolverEffect& installCabinetOne()
    {
        // Built from the first entry of CabinetSeeds at 44100 Hz with 256-sample blocks; the slot
        // takes ownership.
        return install (new ConvolverEffect ("Cabinet 1", cabinet, CabinetSeeds[0].seed, false, 44100, 256));
    }

    ConvolverEffect* slotCabinet() const { return slotModule<ConvolverEffect>(); }

    // Pictures of different sizes never match; otherwise every pixel is compared.
    static bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
};
} // namespace

TEST_F (ImpulseEditorTest, ANewEditorTakesTheCabinetAsReference)
{
    auto& cabinetOne = installCabinetOne();
    auto& e = makeEditor();
    EXPECT_EQ (e.getName(), "Cabinet 1");
    // A new editor takes the installed cabinet's identifier as its reference.
    EXPECT_EQ (e.getReferenceCabinet(), cabinetOneSeed);
    ASSERT_NE (e.getCurrentView(), nullptr);
    EXPECT_TRUE (samePixels (e.getCurrentView()->picture, cabinetOne.getPreviewImage()));
    EXPECT_TRUE (samePixels (e.getReferenceView()->picture, e.getCurrentView()->picture));
    EXPECT_EQ (e.getCurrentView()->caption, "Current");
    EXPECT_EQ (e.getReferenceView()->caption, "Reference");
}

TEST_F (ImpulseEditorTest, RandomInstallsACustomCabinetAndKeepsTheReference)
{
    // The Ptr keeps the first cabinet alive after Random replaces it, so comparing it with the new
    // cabinet's address stays meaningful.
    VSTHostProcessor::Ptr first = &installCabinetOne();
    auto& e = makeEditor();
    e.buttonClicked (e.getRandomButton());

    auto* custom = slotCabinet();
    ASSERT_NE (custom, nullptr);
    ASSERT_NE (custom, first.get());
    EXPECT_EQ (custom->getName(), "Custom Cabinet");
    // The new seed lies strictly between 0 and 2 to the power 63.
    EXPECT_GT (custom->getSeed(), 0u);
    EXPECT_LT (custom->getSeed(), 1ull << 63);
    EXPECT_EQ (e.getName(), "Custom Cabinet");
    EXPECT_EQ (e.getProcessor(), custom);
    EXPECT_TRUE (samePixels (e.getCurrentView()->picture, custom->getPreviewImage()));
    EXPECT_EQ (e.getReferenceCabinet(), cabinetOneSeed);
    // Exactly one refresh is requested, for the edited slot.
    EXPECT_EQ (screen().refreshedSlots, juce::Array<int> ({ editedSlot }));

    juce::PluginDescription description;
    custom->fillInPluginDescription (description);
    EXPECT_EQ (description.pluginFormatName, "Built-in") << "a patch can recreate it from its seed";
}

TEST_F (ImpulseEditorTest, SetReferenceTakesTheCurrentCabinetAndACopyOfItsPicture)
{
    installCabinetOne();
    auto& e = makeEditor();
    e.buttonClicked (e.getRandomButton());
    // A precondition: after Random, the current picture no longer matches the reference.
    ASSERT_FALSE (samePixels (e.getReferenceView()->picture, e.getCurrentView()->picture));

    e.buttonClicked (e.getSetReferenceButton());
    // The reference becomes the current cabinet's seed, written in unsigned decimal.
    EXPECT_EQ (e.getReferenceCabinet(), juce::String ((juce::uint64) slotCabinet()->getSeed()));
    EXPECT_TRUE (samePixels (e.getReferenceView()->picture, e.getCurrentView()->picture));
    juce::Image::BitmapData current (e.getCurrentView()->picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData reference (e.getReferenceView()->picture, juce::Image::BitmapData::readOnly);
    // Different pixel buffers show the reference picture is a copy and not shared.
    EXPECT_NE (current.data, reference.data) << "a copy, not a shared picture";
}

TEST_F (ImpulseEditorTest, SeedsAboveTheSignedRangeAreWrittenAsUnsignedDigits)
{
    install (new ConvolverEffect ("Odd", cabinet, 0xfedcba9876543210ull, false, 44100, 256));
    // A seed with the top bit set is written as unsigned decimal digits, not as a negative signed
    // number.
    EXPECT_EQ (makeEditor().getReferenceCabinet(), "18364758544493064720");
}

TEST_F (ImpulseEditorTest, SimilarWithoutAReferenceOnlyRefreshesTheView)
{
    // With seed 0, the editor reports an empty reference.
    auto& bare = install (new ConvolverEffect ("Bare", cabinet, 0, false, 44100, 256));
    auto& e = makeEditor();
    EXPECT_TRUE (e.getReferenceCabinet().isEmpty());
    // Replacing the picture with a blank one lets the test see Similar repaint it from the
    // cabinet's preview.
    e.getCurrentView()->picture = juce::Image (juce::Image::RGB, 4, 4, true);

    // With no reference, Similar keeps the same cabinet, asks for no slot refresh and only redraws
    // the current view.
    e.buttonClicked (e.getSimilarButton());
    EXPECT_EQ (slotCabinet(), &bare);
    EXPECT_TRUE (screen().refreshedSlots.isEmpty());
    EXPECT_TRUE (samePixels (e.getCurrentView()->picture, bare.getPreviewImage()));
}

TEST_F (ImpulseEditorTest, AFileCabinetsPathIsItsIdentifier)
{
    // Whether the file reads or not, its path names the cabinet.
    const auto file = dataHome.getChildFile ("Open Back.wav");
    // A file-built cabinet's reference is the file's full path, and its name is the file name
    // without the extension.
    install (new ConvolverEffect (file, false, 44100, 256));
    auto& e = makeEditor();
    EXPECT_EQ (e.getReferenceCabinet(), file.getFullPathName());
    EXPECT_EQ (e.getName(), "Open Back");
}

TEST_F (ImpulseEditorTest, TheSearchTimeIsAtLeastOneSecond)
{
    // A missing value, zero, a negative number and text that is not a number all give 1 second; 3
    // is kept.
    const std::vector<std::pair<const char*, int>> cases { { nullptr, 1 }, { "0", 1 }, { "-5", 1 },
                                                           { "abc", 1 }, { "1", 1 }, { "3", 3 } };
    for (const auto& [text, seconds] : cases)
    {
        juce::PropertySet settings;
        if (text != nullptr)
            settings.setValue ("cabinetSearchTime", text);
        EXPECT_EQ (ImpulseEditorComponent::readSearchSeconds (settings), seconds) << (text ? text : "(absent)");
    }
}

TEST_F (ImpulseEditorTest, HandlersLeaveASlotThatNoLongerHoldsACabinetAlone)
{
    installCabinetOne();
    auto& e = makeEditor();
    // The slot now holds a stub while the editor still points at the old cabinet. The handlers
    // check the slot's processor and leave it unchanged.
    auto& other = put (editedSlot, "Speaker", genericParameterEditor);
    e.buttonClicked (e.getRandomButton());
    e.buttonClicked (e.getSimilarButton());
    EXPECT_EQ (controller->getSlotProcessor (editedSlot).get(), &other);
    EXPECT_TRUE (screen().refreshedSlots.isEmpty());
    e.buttonClicked (e.getSetReferenceButton());
    EXPECT_TRUE (e.getReferenceCabinet().isEmpty());
}

TEST_F (ImpulseEditorTest, AnEmptySlotGetsNoViewsAndOnlyTheBaseLayout)
{
    // With no cabinet, the name falls back to "Impulse Response" and no child components are
    // created. The preferred width is still 144.
    auto& e = makeEditor();
    EXPECT_EQ (e.getName(), "Impulse Response");
    EXPECT_EQ (e.getCurrentView(), nullptr);
    EXPECT_EQ (e.getReferenceView(), nullptr);
    EXPECT_EQ (e.getRandomButton(), nullptr);
    EXPECT_EQ (e.getSimilarButton(), nullptr);
    EXPECT_EQ (e.getSetReferenceButton(), nullptr);
    EXPECT_EQ (e.getNumChildComponents(), 0);
    e.setSize (200, 300);
    EXPECT_EQ (e.getPreferredWidth (300), 144);
}

TEST_F (ImpulseEditorTest, BoundsFollowTheRowHeightAndTheViewsTheWidth)
{
    installCabinetOne();
    auto& e = makeEditor();
    // The preferred width is 144 even at a height of 40.
    EXPECT_EQ (e.getPreferredWidth (40), 144);
    e.setSize (144, 300);
    // m = 9, w = 126, h = 75, y0 = 8 + 36, y1 = 44 + 75 + 4 + 24 + 16.
    EXPECT_EQ (e.getCurrentView()->getBounds(), juce::Rectangle<int> (9, 44, 126, 75));
    // Random and Similar split the view's width into two 63-pixel halves.
    EXPECT_EQ (e.getRandomButton()->getBounds(), juce::Rectangle<int> (9, 123, 63, 24));
    EXPECT_EQ (e.getSimilarButton()->getBounds(), juce::Rectangle<int> (72, 123, 63, 24));
    EXPECT_EQ (e.getReferenceView()->getBounds(), juce::Rectangle<int> (9, 163, 126, 75));
    EXPECT_EQ (e.getSetReferenceButton()->getBounds(), juce::Rectangle<int> (9, 242, 126, 24));
    e.setSize (244, 400);
    // At width 244 the view is 244 - 2 * 9 = 226 wide, and its height grows with it.
    EXPECT_EQ (e.getCurrentView()->getBounds(), juce::Rectangle<int> (9, 44, 226, 135));
}

TEST_F (ImpulseEditorTest, AViewPaintsItsPictureUnderTheCaptionInAFrame)
{
    CabinetComponent view (resources.get(), "Current");
    juce::Image red (juce::Image::RGB, 8, 8, true);
    red.clear (red.getBounds(), juce::Colours::red);
    view.picture = red;
    view.setSize (126, 75);
    const auto image = GuiControllerTest::paint (view);

    // The frame is row / 12 = 2 pixels wide.
    const int frame = 24 / 12;
    for (const auto& corner : { juce::Point<int> (0, 0), { 125, 74 }, { 1, 40 }, { 124, 1 } })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y), juce::Colour (CabinetComponent::frameColour)) << corner.toString();
    EXPECT_EQ (image.getPixelAt (60, 50), juce::Colours::red);
    // The picture reaches the frame's inner edge at the bottom left: pixel (2, 72).
    EXPECT_EQ (image.getPixelAt (frame, 74 - frame), juce::Colours::red);
    // The caption's band: x 10 to 116, y 0 to 21.
    EXPECT_GT (countPixels (image.getClippedImage ({ 10, 0, 106, 21 }), juce::Colour (0xffd3d3d3), 40), 20);
    // The lower band has no caption-coloured pixels, so the caption stays at the top.
    EXPECT_EQ (countPixels (image.getClippedImage ({ 0, 30, 126, 40 }), juce::Colour (0xffd3d3d3), 40), 0);
}

TEST_F (ImpulseEditorTest, TheStripBuildsThisEditorForACabinet)
{
    installCabinetOne();
    // Rebuilding the strip's modules has it choose this editor kind for the cabinet in slot 10.
    screen().refresh (true);
    EXPECT_NE (dynamic_cast<ImpulseEditorComponent*> (strip().getModule (editedSlot)->getEditor()), nullptr);
}
} // namespace corvane
