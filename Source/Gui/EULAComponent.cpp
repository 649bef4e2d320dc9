/*
 * Builds the agreement screen from the TWComponent helpers. Accepting goes through the controller,
 * after which the main component is asked to delete the screen. The main component repaints both
 * when the screen is built and when it is destroyed.
 */
#include "Gui/EULAComponent.h"

#include "Application/TarnwickInterface.h"
#include "Gui/MainComponent.h"
#include "Gui/ScalableSVG.h"
#include "Gui/TWButton.h"
#include "Gui/TWHeaderComponent.h"

#include "GuiTexts.h"

#include <cmath>

namespace corvane
{
juce::String getAgreementText()
{
    return juce::String::fromUTF8 (GuiTexts::Agreement_txt, GuiTexts::Agreement_txtSize);
}

EULAComponent::EULAComponent (MainComponent& m, TarnwickInterface& c)
    : TWComponent (m.getResources()), main (m), controller (c)
{
    setName ("EULA");
    header = addHeader ("End User License Agreement");
    acceptButton = addButton (this, "I Accept the Terms", "Accept EULA");
    logo = addScalableImage ("vnlogo");
    textBox = addTextEditor (getAgreementText(), 14, "End User License Agreement", false, true,
                             juce::Colour (0xfff5f5f5), juce::Colour (0xff202020));
    // A disabled editor would take neither wheel nor scroll bar: stay enabled, read-only.
    textBox->setEnabled (true);
    textBox->setCaretVisible (false);
    main.repaint();
}

EULAComponent::~EULAComponent()
{
    controller.log ("Close EULA");
    main.repaint();
}

juce::Button& EULAComponent::getAcceptButton() const noexcept { return *acceptButton; }

void EULAComponent::buttonClicked (juce::Button* button)
{
    if (button != acceptButton.get())
        return;
    // The acceptance is stored first, because once the next call returns this object no longer
    // exists.
    controller.acceptEula();
    // Deletes this screen; the button's click handling notices and stops.
    main.deleteMainContent();
}

void EULAComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    if (logo != nullptr)
    {
        // The logo is 40% of the width and centred horizontally: at width 500 it is 200 wide,
        // starting at x 150.
        logo->setTopLeftPosition ((int) ((w - 0.4 * w) * 0.5), 30);
        logo->scaleToWidth ((float) (0.4 * w));
    }
    // The text starts at 17.5% of the width, under the logo, and leaves 105 pixels below it for
    // the button. For example, a 400 by 600 screen puts the text at y 70, 360 wide and 425 tall,
    // with the button at y 515.
    const int y = (int) std::nearbyint (0.175 * w);
    textBox->setBounds (20, y, w - 40, h - y - 105);
    acceptButton->setBounds ((w - 200) / 2, textBox->getBottom() + 20, 200, 25);
}

void EULAComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (backgroundColour)); }
} // namespace corvane
