#pragma once

#include "Gui/SectionComponent.h"
#include "Updates/VorlanClient.h"

namespace corvane
{
class TWButton;

/** The panel that asks the download server to e-mail a download ticket to
    the address of a purchase. It owns no client: it listens to its owner's
    and shows one of four states: not connected (no server key), ready,
    waiting for the server, and sent (for the rest of its life).

    Message thread only; every callback comes from the client's timer.
*/
class LoginComponent : public SectionComponent,
                       public juce::TextEditor::Listener,
                       public juce::Button::Listener,
                       public VorlanClient::Listener
{
public:
    static constexpr juce::uint32 panelColour = 0xffc8c8c8;

    LoginComponent (TarnwickInterface& controller, VorlanClient& client);
    ~LoginComponent() override;

    /** Line 1 falls back to the connection state when `line1` is empty. */
    void updateStatus (const juce::String& line1, const juce::String& line2, const juce::String& line3);
    /** The e-mail row takes input only when ready, whatever `enable` asks. */
    void enableRows (bool enable);

    virtual void closeLogin() = 0;
    virtual void showUnknownTicket() = 0;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    void helloFinished (bool ok) override;
    void ticketRequestFinished (bool ok) override;
    void responseReceived (const juce::String& subPath, int status, const juce::MemoryBlock& reply) override;
    void requestFailed() override;

    juce::Label& getStatusLine (int index) const { return *statusLines[(size_t) index]; }
    juce::Label& getPrompt() const { return *prompt; }
    juce::TextEditor& getEmailEditor() const { return *emailEditor; }
    juce::Button& getSubmitButton() const;
    bool isTicketSent() const noexcept { return ticketSent; }
    bool isWaiting() const noexcept { return busy; }

protected:
    VorlanClient& client;

private:
    juce::Label* prompt = nullptr;
    std::array<juce::Label*, 3> statusLines {};
    juce::TextEditor* emailEditor = nullptr;
    TWButton* submit = nullptr;
    bool ticketSent = false;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE (LoginComponent)
};
} // namespace corvane
