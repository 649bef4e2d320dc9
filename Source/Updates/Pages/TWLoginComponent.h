#pragma once

#include "Updates/Pages/LoginComponent.h"

namespace corvane
{
class MainComponentBase;

/** The login panel of the updates page, shown in an overlay titled
    "Authenticate" on the page's own client. Closing it deletes it.

    Message thread only.
*/
class TWLoginComponent : public LoginComponent
{
public:
    /** `updatesPage` is the updates page, the client the panel listens to. */
    TWLoginComponent (MainComponentBase& main, TarnwickInterface& controller, VorlanClient& updatesPage);

    /** Deletes this panel through the main component's closeOverlays. */
    void closeLogin() override;
    void showUnknownTicket() override;

    VorlanClient& getUpdatesPage() const noexcept { return *updatesPage; }

private:
    MainComponentBase& main;
    VorlanClient* const updatesPage;
};
} // namespace corvane
