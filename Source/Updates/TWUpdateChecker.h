#pragma once

#include "Updates/UpdateCheckerThread.h"
#include "Updates/UpdateMessage.h"

namespace corvane
{
class TarnwickInterface;

/** The message thread's side of an update check: starts the worker and
    hands its findings to the receiver. For now a check finds nothing;
    checkForUpdates only ends a request the user made.

    `userRequested` marks a check the user asked for: the receiver then also
    answers a failure or an up-to-date result with a box. Message thread.
*/
class TWUpdateChecker
{
public:
    TWUpdateChecker (UpdateCheckerThread* thread, UpdateMessageReceiver* receiver, TarnwickInterface* controller);

    void checkForUpdates();

    UpdateCheckerThread* getThread() const noexcept { return checkerThread; }
    UpdateMessageReceiver* getReceiver() const noexcept { return messageReceiver; }

    bool userRequested = false;

private:
    UpdateCheckerThread* const checkerThread;
    UpdateMessageReceiver* const messageReceiver;
    TarnwickInterface* const owner;

    JUCE_DECLARE_NON_COPYABLE (TWUpdateChecker)
};
} // namespace corvane
