#pragma once

#include "Gui/Editors/ProcessorEditor.h"

namespace corvane
{
class MainComponent;

/** The editor of the SFZ sampler: besides the program selector one line
    that credits the sample bank's author and opens the bank's web page,
    when the last update check listed the bank. The credit is looked up once,
    when the column is built.

    The address comes from the network, so a click hands it to `openUrl`,
    which passes it to the desktop's launcher as one argument; the link
    button itself carries no address and never opens one.

    Message thread only.
*/
class SamplerEditorComponent : public ProcessorEditor,
                               public juce::Button::Listener
{
public:
    /** The author and the address that a bank's copyright text names. */
    struct Credit
    {
        juce::String text;    // "by " and the text before the first ";"
        juce::String address; // the text from the first "http://" on, else empty
    };

    SamplerEditorComponent (MainComponent& mainComponent, TarnwickInterface& controller, int slot);
    ~SamplerEditorComponent() override;

    /** Five rows, whatever the height. */
    int getPreferredWidth (int height) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    static Credit cutCredit (const juce::String& copyright);

    juce::HyperlinkButton& getCreditLink() const noexcept { return *creditLink; }
    const juce::String& getAddress() const noexcept { return address; }

private:
    void findCredit (MainComponent& main);

    std::unique_ptr<juce::HyperlinkButton> creditLink;
    juce::String address;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerEditorComponent)
};
} // namespace corvane
