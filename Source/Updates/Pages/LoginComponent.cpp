/*
 * Runs the ticket request panel. The constructor builds a prompt, an e-mail editor, a Submit
 * button and three status lines, then listens to the given client until destruction. Submit or
 * Return sends the trimmed e-mail through requestTicket and marks the panel busy; the client's
 * callbacks clear that flag and set the status lines. Every updateStatus call ends in enableRows,
 * which alone decides whether the e-mail row takes input.
 */
#include "Updates/Pages/LoginComponent.h"

#include "Gui/TWButton.h"

namespace corvane
{
LoginComponent::LoginComponent (TarnwickInterface& controller, VorlanClient& c)
    : SectionComponent (controller, {}, {}, juce::Colour (panelColour), 0.0f), client (c)
{
    prompt = own (addLabel ("Enter your email (from your purchase)"));
    for (auto& line : statusLines)
        line = own (addLabel (juce::String()));
    emailEditor = own (addTextEditor ({}, getRowHeight(), {}, true, false, juce::Colour (0xffffffff),
                                      juce::Colour (0xff202020)));
    emailEditor->addListener (this);
    submit = own (addButton (this, "Submit", {}));
    submit->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff008000).brighter (0.4f));

    updateStatus ({}, {}, {});
    client.addListener (this);
}

LoginComponent::~LoginComponent()
{
    client.removeListener (this);
}

juce::Button& LoginComponent::getSubmitButton() const { return *submit; }

void LoginComponent::updateStatus (const juce::String& line1, const juce::String& line2, const juce::String& line3)
{
    juce::String first = line1;
    if (first.isEmpty())
        first = client.hasServerKey() ? "Connected to server" : "Error: Could not connect to server";
    statusLines[0]->setText (first, juce::dontSendNotification);
    statusLines[1]->setText (line2, juce::dontSendNotification);
    statusLines[2]->setText (line3, juce::dontSendNotification);
    enableRows (true);
}

void LoginComponent::enableRows (bool enable)
{
    // ticketSent is never cleared, so after one successful request the row stays closed; a ticket
    // already held by the client keeps it closed too.
    const auto ready = enable && ! busy && client.hasServerKey() && client.getTicket().isEmpty() && ! ticketSent;
    emailEditor->setEnabled (ready);
    submit->setEnabled (ready);
}

void LoginComponent::resized()
{
    SectionComponent::resized();
    // With a row height of 20, the prompt sits at y = 10, the editor and Submit at y = 30, and the
    // status lines at y = 70, 90 and 110.
    const auto r = getRowHeight(), h = r / 2, w = getWidth();
    prompt->setBounds (10, h, w - 20, r);
    emailEditor->setBounds (50, h + r, w - 170, r);
    submit->setBounds (emailEditor->getRight() + 10, h + r, 70, r);
    for (size_t i = 0; i < statusLines.size(); ++i)
        statusLines[i]->setBounds (10, h + (3 + (int) i) * r, w - 20, r);
}

void LoginComponent::buttonClicked (juce::Button* button)
{
    if (button != submit)
        return;
    const auto email = emailEditor->getText().trim();
    // An empty e-mail closes the panel instead of sending; closeLogin may delete it, so nothing
    // follows.
    if (email.isEmpty())
    {
        closeLogin();
        return;
    }
    client.requestTicket (email);
    emailEditor->setEnabled (false);
    busy = true;
    // enableRows runs inside updateStatus, but busy keeps the row disabled until a callback clears
    // it.
    updateStatus ("Please wait...", {}, {});
}

void LoginComponent::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == emailEditor)
        buttonClicked (submit);
}

void LoginComponent::helloFinished (bool ok)
{
    if (ok)
        updateStatus ({}, {}, {});
}

void LoginComponent::ticketRequestFinished (bool ok)
{
    busy = false;
    if (! ok)
    {
        updateStatus ({}, {}, {});
        return;
    }
    ticketSent = true;
    updateStatus ("Success! A download ticket was sent to your email", "Please find the download link in your email inbox",
                  "(check your spam filter if you cannot find the email)");
}

void LoginComponent::responseReceived (const juce::String& subPath, int status, const juce::MemoryBlock&)
{
    busy = false;
    if (subPath.endsWith ("/hello"))
    {
        if (status == 200)
        {
            // Deletes this panel: nothing may touch it afterwards.
            closeLogin();
            return;
        }
        client.clearTicket();
        showUnknownTicket();
    }
    updateStatus ({}, {}, {});
}

void LoginComponent::requestFailed()
{
    // Forgetting the ticket meets one of the conditions enableRows needs to open the row.
    client.clearTicket();
}
} // namespace corvane
