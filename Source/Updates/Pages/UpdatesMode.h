#pragma once

#include "Gui/TWComponent.h"
#include "Updates/VorlanClient.h"

namespace corvane
{
class KRProgressBar;
class LogoComponent;
class MainComponent;
class TarnwickInterface;
class TWButton;
class UpdateCheckerNewVersionMessage;

/** The page that offers a newer version: what is new, the new and the
    installed version side by side, and the new version's package fetched
    from the download server with the user's ticket (setting "serverslot";
    without one the e-mail login opens in an overlay). The package is saved
    in "Downloads" below the home folder, or in "Updates" below the user
    folder when that fails; it is never opened or installed.

    States: offered (Download shown), downloading (the progress bar, Continue
    disabled), downloaded ("Ready To Install"). Continue deletes the page and
    the main component shows its default screen again. Note recognition is
    suspended while the page exists.

    Message thread only; every callback comes from the client's timer.
*/
class UpdatesMode : public TWComponent,
                    public juce::Button::Listener,
                    public VorlanClient,
                    public VorlanClient::Listener
{
public:
    static constexpr juce::uint32 backgroundColour = 0xff555555, loginColour = 0xffc8c8c8;

    UpdatesMode (MainComponent& main, TarnwickInterface& controller, const UpdateCheckerNewVersionMessage& payload,
                 VorlanClient::Limits replyLimits = {});
    ~UpdatesMode() override;

    /** Shows Download, the progress bar and "Ready To Install" as the state asks, then repaints. */
    void refresh();
    /** The e-mail login in an overlay on this page's client; a hello first when it has no server key. */
    void openLoginDialog();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    void helloFinished (bool ok) override;
    void ticketRequestFinished (bool ok) override;
    void responseReceived (const juce::String& subPath, int status, const juce::MemoryBlock& reply) override;
    void requestFailed() override;
    void downloadProgress (float fraction) override;

    const juce::String& getPackageFileName() const noexcept { return packageFileName; }
    /** Empty until a package was saved by this page. */
    const juce::File& getPackageFile() const noexcept { return packageFile; }
    int getNumWhatsNewLines() const noexcept { return whatsNewLabels.size(); }
    juce::Label& getWhatsNewLabel (int line) const { return *whatsNewLabels[line]; }
    juce::Label& getNewVersionLabel() const noexcept { return *newVersionLabel; }
    juce::Label& getCurrentVersionLabel() const noexcept { return *currentVersionLabel; }
    juce::Label& getGetItNowLabel() const noexcept { return *getItNowLabel; }
    juce::Label& getReadyLabel() const noexcept { return *readyLabel; }
    juce::Label& getStayLabel() const noexcept { return *stayLabel; }
    juce::Button& getDownloadButton() const;
    juce::Button& getContinueButton() const;
    KRProgressBar& getProgressBar() const noexcept { return *progressBar; }
    LogoComponent& getNewLogo() const noexcept { return *newLogo; }
    LogoComponent& getCurrentLogo() const noexcept { return *currentLogo; }

private:
    void download();
    void savePackage (const juce::MemoryBlock& reply);
    void showBox (const juce::String& title, const juce::String& text);
    void closeOwnLogin();

    MainComponent& main;
    TarnwickInterface& controller;
    juce::OwnedArray<juce::Label> whatsNewLabels;
    std::unique_ptr<juce::Label> newVersionLabel, currentVersionLabel;
    std::unique_ptr<juce::Label> getItNowLabel, readyLabel;
    std::unique_ptr<TWButton> downloadButton;
    std::unique_ptr<KRProgressBar> progressBar;
    std::unique_ptr<juce::Label> stayLabel;
    std::unique_ptr<TWButton> continueButton;
    std::unique_ptr<LogoComponent> newLogo, currentLogo;
    juce::File downloadFolder, packageFile;
    const juce::String newVersion;
    const juce::String packageFileName;

    JUCE_DECLARE_NON_COPYABLE (UpdatesMode)
};
} // namespace corvane
