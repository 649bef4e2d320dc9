#pragma once

#include "Updates/UpdateCheckerThread.h"
#include "Updates/UpdateMessage.h"

#include <juce_events/juce_events.h>

namespace corvane
{
class TarnwickInterface;

/** The message thread's side of an update check: gives the worker its
    address, starts it once, polls it every second and, once the worker is
    done, hands all its messages to the receiver in the order they were
    posted.

    `userRequested` marks a check the user asked for: the receiver then also
    answers a failure or an up-to-date result with a box. Message thread.
*/
class TWUpdateChecker : private juce::Timer
{
public:
    static constexpr int pollMilliseconds = 1000;

    /** The thread may be null (no checks); the controller gives the address
        setting and the log, and may be null too. */
    TWUpdateChecker (UpdateCheckerThread* thread, UpdateMessageReceiver* receiver, TarnwickInterface* controller);
    ~TWUpdateChecker() override;

    /** Starts the one check of the run, unless the program's version text is
        not a version number. */
    void checkForUpdates();

    /** The poll: once the worker is done, stops and hands the messages over. */
    void timerCallback() override;

    bool isPolling() const noexcept { return isTimerRunning(); }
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
