/*
 * Binds the login panel to the main component: closing it calls closeOverlays, and an unknown
 * ticket shows a message box there.
 */
#include "Updates/Pages/TWLoginComponent.h"

#include "Gui/MainComponentBase.h"

namespace corvane
{
TWLoginComponent::TWLoginComponent (MainComponentBase& m, TarnwickInterface& controller, VorlanClient& page)
    : LoginComponent (controller, page), main (m), updatesPage (&page)
{
}

void TWLoginComponent::closeLogin()
{
    main.closeOverlays();
}

void TWLoginComponent::showUnknownTicket()
{
    main.showMessageBox ("Unknown ticket", "Copy-paste the ticket that was sent to your email", 0, nullptr);
}
} // namespace corvane
