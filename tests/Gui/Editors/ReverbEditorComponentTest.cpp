/*
 * Checks the editor of a convolution reverb slot: knob drags and the mix, the Generate button, the
 * program list, swapping the slot's processor under a live editor, layout and painting. The
 * fixture is fixed to slot 13; installGenerated puts a generated reverb there and makeEditor opens
 * this editor on it. A reverb keeps the current word it was built from and a pending word that the
 * knobs edit. The editor's timer builds a new reverb from a changed pending word once no mouse
 * button is held. settingByte reads one setting out of a word.
 */
#include "Gui/Editors/SlotEditorFixture.h"
#include "Effects/Convolution/ReverbEffect.h"
#include "Engine/Processors/EditorKind.h"
#include "Gui/Editors/ParameterSlider.h"
#include "Gui/Editors/ReverbEditorComponent.h"
#include "Gui/TWProgramList.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
constexpr int editedSlot = 13;
// Mask of the low 40 bits, which these tests compare as the seed part of a word.
constexpr ReverbWord seedBits = (1ull << 40) - 1;

int settingByte (ReverbWord word, int byte) { return reverbWord::getByte (word, byte); }

class ReverbEditorTest : public SlotEditorFixture<ReverbEditorComponent, editedSlot>
{
protected:
    ReverbEffect& installGenerated (ReverbWord word = reverbWord::defaultWord, float mix = 0.5f)
    {
        return install (new ReverbEffect (word, mix, 44100, 256));
    }

    ReverbEffect* slotReverb() const { return slotModule<ReverbEffect>(); }

    /** The knob of the reverb's parameter: the grid groups them [0] [1 2] [3]. */
    static juce::Slider& knob (ReverbEditorComponent& e, int parameter)
    {
        // Parameter p is widget widget[p] of section section[p]; parameter 2, for example, is the
        // second widget of section 1.
        static const int section[] = { 0, 1, 1, 2 }, widget[] = { 0, 0, 1, 0 };
        auto* slider = dynamic_cast<ParameterSlider*> (
            e.getViewport()->getSection (section[parameter])->getWidget (widget[parameter]));
        EXPECT_NE (slider, nullptr);
        return slider->getKnob();
    }

    // Swaps the global modifiers only for the action and then restores them, so timer ticks inside
    // the action see the button held.
    static void withButtonHeld (juce::ModifierKeys::Flags buttons, const std::function<void()>& action)
    {
        const auto saved = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (buttons);
        action();
        juce::ModifierKeys::currentModifiers = saved;
    }
};
} // namespace

TEST_F (ReverbEditorTest, ADragBuildsOneReverbFromItsFinalSettingOnceTheButtonIsUp)
{
    auto& first = installGenerated (reverbWord::defaultWord, 0.3f);
    auto& e = makeEditor();

    withButtonHeld (juce::ModifierKeys::leftButtonModifier, [&] {
        // Two moves while the left button is held; the ticks between them build nothing.
        knob (e, 0).setValue (0.8, juce::sendNotificationSync);
        e.timerCallback();
        knob (e, 0).setValue (0.9, juce::sendNotificationSync);
        e.timerCallback();
    });
    // A held middle button also holds the build back.
    withButtonHeld (juce::ModifierKeys::middleButtonModifier, [&] { e.timerCallback(); });
    ASSERT_EQ (slotReverb(), &first);
    // Only the pending word changed: the last value 0.9 became room size 90, and the slot still
    // holds the first reverb.
    EXPECT_EQ (settingByte (first.getPendingWord(), reverbWord::roomSizeByte), 90);

    // The first tick with no button held builds one reverb from the pending word and keeps the old
    // mix of 0.3.
    e.timerCallback();
    auto* built = slotReverb();
    ASSERT_NE (built, &first);
    ASSERT_NE (built, nullptr);
    // The pending word itself, seed included: nothing but the room size moved.
    EXPECT_EQ (built->getCurrentWord(), reverbWord::withByte (reverbWord::defaultWord, reverbWord::roomSizeByte, 90));
    EXPECT_FLOAT_EQ (built->getMix(), 0.3f);
    EXPECT_EQ (e.getProcessor(), built);

    e.timerCallback();
    EXPECT_EQ (slotReverb(), built) << "an unchanged word builds nothing more";
}

TEST_F (ReverbEditorTest, TheMixAloneBuildsNothing)
{
    auto& reverb = installGenerated();
    auto& e = makeEditor();
    // Parameter 3 is the mix. It sets the mix on the reverb already in the slot, and the next tick
    // builds nothing.
    knob (e, 3).setValue (0.75, juce::sendNotificationSync);
    e.timerCallback();
    EXPECT_EQ (slotReverb(), &reverb);
    EXPECT_FLOAT_EQ (reverb.getMix(), 0.75f);
}

TEST_F (ReverbEditorTest, GenerateKeepsThePendingSettingsAndDrawsANewSeed)
{
    auto& first = installGenerated();
    auto& e = makeEditor();
    ASSERT_NE (e.getProgramList(), nullptr);
    // Choosing a program only changes the pending settings; the current word stays the default.
    e.getProgramList()->setSelectedIndex (3, true); // "Hall": 70 / 33 / 50, pending only
    EXPECT_EQ (first.getCurrentWord(), reverbWord::defaultWord);

    std::vector<ReverbWord> words;
    for (int i = 0; i < 2; ++i)
    {
        e.buttonClicked (&e.getGenerateButton());
        ASSERT_NE (slotReverb(), nullptr);
        words.push_back (slotReverb()->getCurrentWord());
    }
    for (const auto word : words)
    {
        EXPECT_EQ (settingByte (word, reverbWord::roomSizeByte), 70);
        EXPECT_EQ (settingByte (word, reverbWord::decayShapeByte), 33);
        EXPECT_EQ (settingByte (word, reverbWord::reflectionsByte), 50);
        // Every press draws a seed that differs from the default word's seed and from the seed of
        // the press before.
        EXPECT_NE (word & seedBits, reverbWord::defaultWord & seedBits);
    }
    EXPECT_NE (words[0] & seedBits, words[1] & seedBits);
}

TEST_F (ReverbEditorTest, GenerateOnAFileReverbBuildsAGeneratedOneFromItsEmptySettings)
{
    // A file reverb has no program list.
    install (new ReverbEffect (dataHome.getChildFile ("Hall.wav"), false, 44100, 256));
    auto& e = makeEditor();
    EXPECT_EQ (e.getProgramList(), nullptr);
    e.buttonClicked (&e.getGenerateButton());
    auto* built = slotReverb();
    ASSERT_NE (built, nullptr);
    EXPECT_FALSE (built->isFileReverb());
    // The settings bits above the seed are all zero and the seed is not, and the mix falls back to
    // 0.5.
    EXPECT_EQ (built->getCurrentWord() & ~seedBits, 0u);
    EXPECT_NE (built->getCurrentWord(), 0u);
    EXPECT_FLOAT_EQ (built->getMix(), 0.5f);
}

TEST_F (ReverbEditorTest, HandlersLeaveASlotThatNoLongerHoldsAReverbAlone)
{
    auto& reverb = installGenerated();
    auto& e = makeEditor();
    // This makes the pending word differ, so the timer would otherwise build.
    reverb.setParameter (0, 0.5f);
    auto& other = put (editedSlot, "Plate", genericParameterEditor);
    e.timerCallback();
    e.buttonClicked (&e.getGenerateButton());
    // Once slot 13 holds another processor, both the tick and Generate leave it in place and
    // refresh no slot.
    EXPECT_EQ (controller->getSlotProcessor (editedSlot).get(), &other);
    EXPECT_TRUE (screen().refreshedSlots.isEmpty());
}

TEST_F (ReverbEditorTest, TheProgramFollowsTheRoomSizeOfTheCurrentWord)
{
    // Room sizes map to programs by range: up to 12 gives Studio, 13 Room, 38 Chamber, and 100 up
    // to 255 Stage.
    const std::vector<std::pair<int, juce::String>> cases {
        { 0, "Studio" }, { 12, "Studio" }, { 13, "Room" }, { 38, "Chamber" },
        { 100, "Stage" }, { 150, "Stage" }, { 255, "Stage" },
    };
    for (const auto& [room, program] : cases)
    {
        installGenerated (reverbWord::withByte (reverbWord::defaultWord, reverbWord::roomSizeByte, room));
        auto& e = makeEditor();
        ASSERT_NE (e.getProgramList(), nullptr);
        EXPECT_EQ (e.getProgramList()->getSelectedItemName(), program) << "room " << room;
    }
}

TEST_F (ReverbEditorTest, ASwapKeepsTheEditorAndFreesTheOldReverbUntouched)
{
    // The test holds its own reference so the first reverb outlives its time in the slot.
    VSTHostProcessor::Ptr first = &installGenerated();
    window->setModuleDetailFlag (editedSlot, true);
    screen().refresh (true);
    auto* e = dynamic_cast<ReverbEditorComponent*> (strip().getModule (editedSlot)->getEditor());
    ASSERT_NE (e, nullptr);

    // Generate swaps the processor under the same editor object and asks the screen to refresh
    // only this slot.
    e->buttonClicked (&e->getGenerateButton());
    auto* second = slotReverb();
    ASSERT_NE (second, first.get());
    EXPECT_EQ (e->getProcessor(), second);
    EXPECT_EQ (strip().getModule (editedSlot)->getEditor(), e);
    EXPECT_EQ (screen().refreshedSlots, juce::Array<int> ({ editedSlot }));

    // The knobs now write to the new reverb.
    ASSERT_NE (e->getViewport(), nullptr);
    EXPECT_FALSE (e->getViewport()->getBounds().isEmpty());
    knob (*e, 1).setValue (0.2, juce::sendNotificationSync);
    // The knob writes to the new reverb: 0.2 gives decay shape 20, while both words of the first
    // reverb stay the default.
    EXPECT_EQ (settingByte (second->getPendingWord(), reverbWord::decayShapeByte), 20);
    auto* firstReverb = dynamic_cast<ReverbEffect*> (first.get());
    EXPECT_EQ (firstReverb->getCurrentWord(), reverbWord::defaultWord);
    EXPECT_EQ (firstReverb->getPendingWord(), reverbWord::defaultWord);

    // The next swap lets the first reverb go from the slot; only this test holds it then.
    e->buttonClicked (&e->getGenerateButton());
    controller->getSlot (editedSlot).releaseRetired();
    EXPECT_EQ (first->getReferenceCount(), 1);
    // Dropping the last reference frees the first reverb, so the refresh, tick, resize and paint
    // below must not touch it.
    first = nullptr;

    // Nothing of the editor reaches back to it (the address sanitizer run checks this).
    e->refresh();
    e->timerCallback();
    strip().setSize (1200, 300);
    EXPECT_TRUE (GuiControllerTest::paint (*e).isValid());
}

TEST_F (ReverbEditorTest, BoundsFollowTheRowHeight)
{
    installGenerated();
    auto& e = makeEditor();
    // The preferred width stays 336 whatever height is offered.
    EXPECT_EQ (e.getPreferredWidth (50), 336);
    EXPECT_EQ (e.getPreferredWidth (900), 336);
    e.setSize (336, 300);
    EXPECT_EQ (e.getViewport()->getBounds(), juce::Rectangle<int> (4, 60, 328, 96));
    EXPECT_EQ (e.getGenerateButton().getBounds(), juce::Rectangle<int> (260, 168, 72, 24));
    EXPECT_EQ (e.getPictureBox(), juce::Rectangle<int> (4, 192, 328, 72));
    EXPECT_EQ (e.getProgramList()->getBounds(), juce::Rectangle<int> (180, 4, 152, 24));
}

TEST_F (ReverbEditorTest, TheCaptionAndTheImpulseArePaintedInTheBox)
{
    installGenerated();
    auto& e = makeEditor();
    e.setSize (336, 300);
    const auto image = GuiControllerTest::paint (e);
    // The box at 4, 192 splits into a 24-pixel caption band and, inside a one-pixel border, the
    // picture from y 216 down.
    const auto caption = image.getClippedImage ({ 4, 192, 328, 24 });
    const auto picture = image.getClippedImage ({ 5, 216, 326, 47 });
    // countPixels counts pixels within the given tolerance of a colour: some caption grey, a
    // mostly dark picture, and a few light pixels of the impulse.
    EXPECT_GT (countPixels (caption, juce::Colour (0xff808080), 20), 30);
    EXPECT_GT (countPixels (picture, juce::Colour (0xff262626), 2), 326 * 47 / 2);
    EXPECT_GT (countPixels (picture, juce::Colour (0xffd3d3d3), 40), 10);
    EXPECT_EQ (countPixels (image.getClippedImage ({ 0, 272, 336, 28 }), juce::Colour (0xff808080), 20), 0)
        << "nothing below the box";

    // Without an impulse the picture is a black square, stretched the same way.
    install (new ReverbEffect (false, 44100, 256));
    auto& empty = makeEditor();
    empty.setSize (336, 300);
    // The preview of an empty reverb is 128 by 128, and it is stretched to fill the whole 326 by
    // 47 picture in black.
    EXPECT_EQ (empty.getPreviewImage().getBounds(), juce::Rectangle<int> (0, 0, 128, 128));
    const auto blank = GuiControllerTest::paint (empty).getClippedImage ({ 5, 216, 326, 47 });
    EXPECT_EQ (countPixels (blank, juce::Colour (0xff000000), 2), 326 * 47);
}

TEST_F (ReverbEditorTest, TheStripBuildsThisEditorForAReverb)
{
    installGenerated();
    screen().refresh (true);
    // With no kind given, the strip recognises the reverb and builds this editor, named "Reverb".
    EXPECT_NE (dynamic_cast<ReverbEditorComponent*> (strip().getModule (editedSlot)->getEditor()), nullptr);
    EXPECT_EQ (strip().getModule (editedSlot)->getEditor()->getName(), "Reverb");
}
} // namespace corvane
