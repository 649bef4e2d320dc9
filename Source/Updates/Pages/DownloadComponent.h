#pragma once

#include "Gui/Panels/TWMeterComponent.h"
#include "Updates/SampleBankInstaller.h"
#include "Updates/VorlanClient.h"

namespace corvane
{
class MainComponent;
class TarnwickInterface;
class TWButton;

/** One button, "Download " and a sample bank's name, that fetches the bank's
    archive with its own download client, shows the progress, installs the
    bank into "SampleBanks" (SampleBankInstaller) and reloads the current
    patch so that the instrument plays at once. It lives in a message box of
    the patch manager.

    Ready (the button enabled) -> downloading (the progress bar in its place)
    -> done (the button back, disabled for good: a new attempt needs a new
    component).

    Message thread only; every callback comes from the client's timer, and the
    archive is written and unpacked inside it.
*/
class DownloadComponent : public TWComponent,
                          public juce::Button::Listener,
                          public VorlanClient,
                          public VorlanClient::Listener
{
public:
    /** The owner's progress as a bar in the warning colour. */
    class ProgressBarComponent : public TWMeterComponent
    {
    public:
        explicit ProgressBarComponent (DownloadComponent& owner);
        float getLevel (int bar) override;
        juce::Colour getLevelColour (int bar, float value) override;

    private:
        DownloadComponent& owner;
    };

    static constexpr juce::uint32 buttonColour = 0xffd9f0ff;

    /** `downloadAddress`: the bank's "download" address; `replyLimits` and
        `maxUnpackedBytes` bound the archive and its content. */
    DownloadComponent (MainComponent& main, TarnwickInterface& controller, const juce::String& downloadAddress,
                       const juce::String& bankName, VorlanClient::Limits replyLimits = {},
                       juce::int64 maxUnpackedBytes = ZipReply::defaultMaxUnpackedBytes);
    ~DownloadComponent() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void downloadProgress (float fraction) override;
    void responseReceived (const juce::String& subPath, int status, const juce::MemoryBlock& reply) override;

    float getProgress() const noexcept { return progress; }
    juce::Button& getDownloadButton() const;
    ProgressBarComponent& getProgressBar() const noexcept { return *progressBar; }

protected:
    /** Puts the unpacked bank in place (SampleBankInstaller::moveIntoPlace). */
    virtual bool moveBankIntoPlace (const juce::File& fresh, const juce::File& destination);

private:
    void install (const juce::String& fileName, const juce::MemoryBlock& reply);
    void showBox (const juce::String& title, const juce::String& text);

    MainComponent& main;
    TarnwickInterface& controller;
    const juce::String downloadAddress;
    const juce::String bankName;
    const juce::int64 maxUnpackedBytes;
    float progress = 0.0f;
    std::unique_ptr<TWButton> downloadButton;
    std::unique_ptr<ProgressBarComponent> progressBar;

    JUCE_DECLARE_NON_COPYABLE (DownloadComponent)
};
} // namespace corvane
