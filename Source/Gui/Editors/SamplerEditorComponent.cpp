#include "Gui/Editors/SamplerEditorComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Processors/ProcessorDescriptions.h"
#include "Gui/MainComponent.h"
#include "Gui/OpenUrl.h"

namespace corvane
{
SamplerEditorComponent::SamplerEditorComponent (MainComponent& main, TarnwickInterface& c, int s)
    : ProcessorEditor (main, c, s)
{
    creditLink = addHyperlinkButton (this, {}, {});
    findCredit (main);
}

SamplerEditorComponent::~SamplerEditorComponent() = default;

SamplerEditorComponent::Credit SamplerEditorComponent::cutCredit (const juce::String& copyright)
{
    return { "by " + copyright.upToFirstOccurrenceOf (";", false, false),
             copyright.fromFirstOccurrenceOf ("http://", true, false) };
}

void SamplerEditorComponent::findCredit (MainComponent& main)
{
    const auto module = controller.getSlotProcessor (slot);
    if (module == nullptr)
        return;
    const auto name = getDisplayName (*module);
    // An empty name would match the first bank of the list.
    auto* bank = name.isNotEmpty() ? main.findSampleBankUpdate (name) : nullptr;
    // With no matching bank the link keeps its empty text and address stays empty, so clicks do
    // nothing.
    if (bank == nullptr)
        return;
    const auto credit = cutCredit (bank->copyright);
    address = credit.address;
    creditLink->setButtonText (credit.text);
    creditLink->setTooltip (address);
}

int SamplerEditorComponent::getPreferredWidth (int) { return 5 * getRowHeight(); }

void SamplerEditorComponent::resized()
{
    ProcessorEditor::resized();
    const int r = getRowHeight(), g = getGap();
    creditLink->setBounds (g, (int) (1.7 * r), getWidth() - 2 * g, r);
}

void SamplerEditorComponent::buttonClicked (juce::Button* button)
{
    if (button == creditLink.get() && address.isNotEmpty())
        openUrl (address);
}
} // namespace corvane
