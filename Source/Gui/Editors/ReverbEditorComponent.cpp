/*
 * Edits the convolution reverb in one slot. Its knobs change only the reverb's pending word, and a
 * 50 ms timer rebuilds the reverb once that word differs from the current one and no mouse button
 * is held. `regenerate` is the one path that builds and installs a new `ReverbEffect`, called by
 * the timer and by the Generate button. `refreshFromEffect` then reads the name, program, knobs
 * and picture from whichever reverb the slot now holds. Every method looks the reverb up again
 * through `slotReverb`, because each regenerate swaps the module.
 */
#include "Gui/Editors/ReverbEditorComponent.h"

#include "Application/TarnwickInterface.h"
#include "Effects/Convolution/ReverbEffect.h"
#include "Gui/Editors/GeneratedModules.h"
#include "Gui/MainComponent.h"
#include "Gui/TWProgramList.h"

namespace corvane
{
namespace
{
/** The seed bits of a word; the bytes above them are the settings. */
constexpr ReverbWord seedMask = (1ull << 40) - 1;
} // namespace

ReverbEditorComponent::ReverbEditorComponent (MainComponent& m, TarnwickInterface& c, int s)
    : AudioProcessorEditorMode2 (m, c, s), main (m)
{
    generateButton = addButton (this, "Generate", "Generate a new Reverb with the same settings");
    refreshFromEffect();
    startTimer (timerMilliseconds);
}

ReverbEditorComponent::~ReverbEditorComponent() { stopTimer(); }

int ReverbEditorComponent::getPreferredWidth (int)
{
    const int row = getRowHeight();
    // With a 24-pixel row: (24 + 4) * 12 = 336 pixels.
    return (row + row / 6) * 12;
}

juce::Rectangle<int> ReverbEditorComponent::viewportBounds() const
{
    const int row = getRowHeight(), g = getGap();
    // The grid fills rows 2.5 to 6.5; with a 24-pixel row that is y 60, height 96.
    return { g, (int) (2.5 * row), getWidth() - 2 * g, 4 * row };
}

juce::Rectangle<int> ReverbEditorComponent::getPictureBox() const
{
    const int row = getRowHeight(), g = getGap();
    return { g, 8 * row, getWidth() - 2 * g, 3 * row };
}

void ReverbEditorComponent::resized()
{
    ProcessorEditor::resized();
    const int row = getRowHeight(), g = getGap();
    if (auto* view = getViewport())
        view->setBounds (viewportBounds());
    // Right-aligned and three rows wide at row 7, between the grid that ends at 6.5 rows and the
    // picture that starts at row 8.
    generateButton->setBounds (getWidth() - 3 * row - g, 7 * row, 3 * row, row);
}

void ReverbEditorComponent::paint (juce::Graphics& g)
{
    const auto box = getPictureBox();
    drawInsetBox (g, box.getX(), box.getY(), box.getWidth(), box.getHeight(), getGap(), true);
    if (previewImage.isValid())
        g.drawImage (previewImage, box.reduced (1).toFloat(), juce::RectanglePlacement::stretchToFit);
    g.setColour (juce::Colour (0xff808080));
    g.setFont (getThemeFont (false));
    g.drawText ("Reverberation", box.withHeight (getRowHeight()), juce::Justification::centred, true);
}

void ReverbEditorComponent::buttonClicked (juce::Button* button)
{
    if (button == generateButton.get())
        regenerate ((ReverbWord) randomPositiveSeed());
}

void ReverbEditorComponent::timerCallback()
{
    // Waiting while a button is held means a knob drag builds one reverb from its last value, not
    // one per step.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    VSTHostProcessor::Ptr holder;
    if (auto* reverb = slotReverb (holder); reverb != nullptr && reverb->getPendingWord() != reverb->getCurrentWord())
        regenerate (reverb->getPendingWord());
}

ReverbEffect* ReverbEditorComponent::slotReverb (VSTHostProcessor::Ptr& holder) const
{
    holder = controller.getSlotProcessor (slot);
    // The holder keeps the slot's module referenced while the caller uses the raw pointer. The
    // cast gives null once the slot holds another kind of module.
    return dynamic_cast<ReverbEffect*> (holder.get());
}

void ReverbEditorComponent::regenerate (ReverbWord word)
{
    // Keeps the current reverb referenced to the end of this method, across the install that
    // replaces it.
    VSTHostProcessor::Ptr old;
    auto* reverb = slotReverb (old);
    if (reverb == nullptr)
        return;

    // The low 40 bits come from word, the upper bytes from the pending word. Generate thus changes
    // only the seed, and the timer, which passes the pending word, rebuilds it exactly as the
    // knobs set it.
    const ReverbWord newWord = (word & seedMask) | (reverb->getPendingWord() & ~seedMask);
    const auto format = currentEngineFormat (controller);
    // Built at the engine's current sample rate and block size, keeping the old reverb's mix.
    VSTHostProcessor::Ptr fresh = new ReverbEffect (newWord, reverb->getMix(), format.sampleRate, format.blockSize);
    installGeneratedModule (controller, slot, fresh);
    replaceModule (fresh);
    if (auto* view = getViewport())
        view->setBounds (viewportBounds());
    // Only re-lays the strip out when the Advanced screen is shown; this editor stays.
    main.refreshSlot (slot);
    refreshFromEffect();
}

void ReverbEditorComponent::refreshFromEffect()
{
    VSTHostProcessor::Ptr holder;
    auto* reverb = slotReverb (holder);
    if (reverb == nullptr)
        return;
    setName (reverb->getName());
    if (programList != nullptr)
    {
        // The room-size byte, capped at 100, picks one of five programs: 60 gives 60 / 25 = 2.4,
        // which rounds to 2; 90 and above give 4.
        const int room = juce::jmin (100, reverbWord::getByte (reverb->getCurrentWord(), reverbWord::roomSizeByte));
        programList->setSelectedIndex (juce::roundToInt (room / 25.0), false);
    }
    if (auto* view = getViewport())
        view->refresh();
    previewImage = reverb->getPreviewImage();
    repaint();
}
} // namespace corvane
