/*
 * Builds the updates page's login panel in one of four states over an OfflineClient. The client
 * gets a server key unless the state is notConnected. The waiting and sent states fill in an email
 * and press submit, and sent also reports the request as finished.
 */
#include "LoginScreens.h"

#include "ScreenController.h"
#include "Updates/Pages/TWLoginComponent.h"

namespace corvane::screenshots
{
namespace
{
/** A client that holds a server key without asking a server. The key (all
    zero bytes) makes no shared key, so a submit sends nothing. */
class OfflineClient : public VorlanClient
{
public:
    explicit OfflineClient (bool withKey) : VorlanClient ({}, "screenshot-machine")
    {
        if (withKey)
            setServerKey ("32." + juce::String::repeatedString (".", 43));
    }
};

class LoginScreen : public juce::Component
{
public:
    // Members are initialised in declaration order, and panel is declared last because it is built
    // over main, the controller and the client.
    LoginScreen (UIResources& resources, LoginState state)
        : controller (resources), client (state != LoginState::notConnected), main (&resources),
          panel (main, controller.get(), client)
    {
        addAndMakeVisible (panel);
        if (state == LoginState::waiting || state == LoginState::sent)
        {
            panel.getEmailEditor().setText ("someone@example.org", false);
            panel.buttonClicked (&panel.getSubmitButton());
        }
        if (state == LoginState::sent)
            panel.ticketRequestFinished (true);
    }

    void resized() override { panel.setBounds (getLocalBounds()); }

private:
    ScreenController controller;
    OfflineClient client;
    SilentMainComponent main;
    TWLoginComponent panel;
};
} // namespace

std::unique_ptr<juce::Component> makeLoginScreen (UIResources& resources, LoginState state)
{
    resources.modernStyle = true;
    resources.setRowHeight (26);
    return std::make_unique<LoginScreen> (resources, state);
}
} // namespace corvane::screenshots
