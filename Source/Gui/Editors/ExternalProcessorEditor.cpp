/*
 * Builds the column of a hosted plug-in. A Show button asks the slot to open the plug-in's own
 * window. A Program label stays hidden until a program list exists to place it above. All
 * positions are whole rows plus gaps.
 */
#include "Gui/Editors/ExternalProcessorEditor.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Processors/PluginManager.h"
#include "Gui/TWButton.h"
#include "Gui/TWProgramList.h"

namespace corvane
{
ExternalProcessorEditor::ExternalProcessorEditor (MainComponentBase& main, TarnwickInterface& c, int s)
    : ProcessorEditor (main, c, s)
{
    programLabel = addLabelWithFont ("Program", getThemeFont (resources->modernStyle));
    programLabel->setJustificationType (juce::Justification::centred);
    // Shown only once it is placed above a program selector.
    programLabel->setVisible (false);
    showButton = addButton (this, "Show", "Open the plugin's user interface in a new window");
}

ExternalProcessorEditor::~ExternalProcessorEditor() = default;

juce::Button& ExternalProcessorEditor::getShowButton() noexcept { return *showButton; }

// The column is 5.4 rows wide at any height, for example 108 pixels when r = 20.
int ExternalProcessorEditor::getPreferredWidth (int) { return (int) (5.4 * getRowHeight()); }

void ExternalProcessorEditor::resized()
{
    const int r = getRowHeight(), g = getGap(), w = getWidth() - 2 * g;
    showButton->setBounds (g, 3 * r, w, r);
    // Without a program list, only the Show button is placed and the label stays hidden.
    if (programList == nullptr)
        return;
    // The label goes six rows and two gaps down, with the selector one row and one gap below it.
    // With r = 20 and g = 4 they land at y = 128 and y = 152.
    programLabel->setBounds (g, 6 * r + 2 * g, w, r);
    programLabel->setVisible (true);
    programList->setBounds (g, 7 * r + 3 * g, w, r);
}

void ExternalProcessorEditor::buttonClicked (juce::Button* button)
{
    // Only the Show button acts here, and the slot itself decides whether a loaded plug-in has a
    // window to show.
    if (button == showButton.get())
        controller.getSlot (slot).showEditorIfLoaded();
}
} // namespace corvane
