/*
 * Drives an update check from the message thread. The constructor gives the worker its address
 * before anything starts, and checkForUpdates starts the worker at most once and begins polling.
 * timerCallback then waits for the worker's done flag, stops itself and hands every queued message
 * to the receiver in one list.
 */
#include "Updates/TWUpdateChecker.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Updates/WebsiteAddress.h"

namespace corvane
{
TWUpdateChecker::TWUpdateChecker (UpdateCheckerThread* thread, UpdateMessageReceiver* receiver, TarnwickInterface* controller)
    : checkerThread (thread), messageReceiver (receiver), owner (controller)
{
    const auto address = getUpdateInfoAddress (owner);
    if (checkerThread != nullptr)
        checkerThread->setUpdateAddress (address);
    if (owner != nullptr)
        owner->log ("Update URL: " + address, false);
}

// The timer is stopped so no poll can run on a half-destroyed object.
TWUpdateChecker::~TWUpdateChecker() { stopTimer(); }

void TWUpdateChecker::checkForUpdates()
{
    // The flag is cleared on every call, so a caller marking a user request must set it after
    // calling this.
    userRequested = false;
    if (checkerThread == nullptr)
        return;
    const auto installed = parseVersionNumber (getVersionText());
    checkerThread->setInstalledVersion (installed, isBetaBuild());
    // An installed version of 0 means the version text did not parse. A running or finished worker
    // ends the call, so there is never a second check in one run.
    if (installed == 0 || checkerThread->isThreadRunning() || checkerThread->isDone())
        return;
    checkerThread->startThread (juce::Thread::Priority::normal);
    startTimer (pollMilliseconds);
}

void TWUpdateChecker::timerCallback()
{
    // The poll waits for done rather than reading partial results, so the receiver always gets the
    // whole run at once.
    if (checkerThread == nullptr || ! checkerThread->isDone())
        return;
    stopTimer();
    UpdateMessage::List messages;
    checkerThread->popMessages (messages);
    if (messageReceiver != nullptr)
        messageReceiver->handleUpdateMessages (messages);
}
} // namespace corvane
