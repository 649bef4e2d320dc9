#pragma once

#include <functional>

namespace corvane::test
{
/** Waits until condition() holds or timeoutMs has passed and returns its last
    value. On the message thread the message loop runs while it waits, in
    small steps: much of what a test waits for arrives through a posted
    message (a JACK device takes its channels as active only in an update that
    its port-connect callback posts to the message thread), and a wait that
    sleeps there would wait for ever. Elsewhere it sleeps between looks.

    timeoutMs only tells a hang: a loaded machine can keep a healthy device,
    thread or server waiting for many seconds. */
bool waitWithMessageLoop (const std::function<bool()>& condition, int timeoutMs);

/** The same wait, sleeping between looks also on the message thread: for a
    test that must have something happen before any posted message is
    delivered. */
bool waitWithoutMessageLoop (const std::function<bool()>& condition, int timeoutMs);
} // namespace corvane::test
