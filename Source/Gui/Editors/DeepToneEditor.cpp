/*
 * Builds the frequency-response column: a capture button that switches the player's response
 * capture on and off, above a FreqResponseComponent that fills the space under the two-row title
 * band.
 */
#include "Gui/Editors/DeepToneEditor.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/TWButton.h"

namespace corvane
{
DeepToneEditor::DeepToneEditor (MainComponentBase& context, TarnwickInterface& c)
    : Visualization (context, c, "Deep Tone Editor")
{
    captureButton = addButton (this, "capture", {});
    response = std::make_unique<FreqResponseComponent> (c);
    addAndMakeVisible (*response);
}

DeepToneEditor::~DeepToneEditor()
{
    response.reset();
    captureButton.reset();
}

int DeepToneEditor::getPreferredWidth (int) { return preferredWidth; }

juce::Button& DeepToneEditor::getCaptureButton() noexcept { return *captureButton; }

void DeepToneEditor::resized()
{
    ProcessorEditor::resized();
    const int r = getRowHeight();
    response->setBounds (0, 2 * r, getWidth(), getHeight() - 2 * r);
    captureButton->setBounds (10, 10, 199, r);
}

void DeepToneEditor::buttonClicked (juce::Button*)
{
    // With no player there is nothing to capture and the click is ignored. Each click flips the
    // capture, so the button's own toggle state is never read.
    if (auto* player = controller.getPlayer())
        player->toggleCapture();
}
} // namespace corvane
