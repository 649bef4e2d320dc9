#pragma once

#include <functional>
#include <string>

namespace corvane::test
{
/** fork(), with the child tied to the calling thread: it gets deathSignal
    when that thread ends (the test process killed or crashing included; the
    signal survives an exec), and leaves at once (exit code 126) when its
    parent died before that was set. Returns 0 in the child, the child's id
    in the parent, -1 when there is no child. The child may then only make
    async-signal-safe calls until it execs or leaves. */
int forkTiedToThisThread (int deathSignal);

/** Runs a function in a forked child process and waits for its end with a
    timeout, so a child that hangs fails its test instead of stopping the suite.
    The timeout only tells a hang: a healthy child on a busy machine may take
    many seconds, so the default is two minutes.

    The child is killed when the thread that started it ends (the test process
    killed by ctest's timeout, or crashing, included), so no child outlives
    its test, nor does a program the child goes on to execute.

    The child leaves with _exit(0) when the function returns (no destructors, no
    atexit handlers of the test process run twice); an exception that leaves the
    function ends the child through std::terminate. Call only from a test's own
    thread, before that test starts threads of its own.
*/
class ChildProcess
{
public:
    static constexpr int hangLimitMs = 120000;

    struct Outcome
    {
        bool finished = false; // false: killed after the timeout
        bool exited = false;
        int exitCode = -1;
        int signal = 0; // the signal that ended the child, 0 when it exited

        std::string describe() const;
    };

    /** Starts the child. */
    explicit ChildProcess (std::function<void()> body);

    /** Kills a child that is still running. */
    ~ChildProcess();

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    int pid() const { return processId; }

    /** Whether the child is still running (it is reaped when it is not). */
    bool isRunning();

    /** Sends a signal to the child. */
    void sendSignal (int signalNumber);

    /** Waits for the child's end; after timeoutMs it is killed (SIGKILL) and the
        outcome says it did not finish. */
    Outcome wait (int timeoutMs = hangLimitMs);

    /** Runs a child to its end (see wait). */
    static Outcome run (std::function<void()> body, int timeoutMs = hangLimitMs);

private:
    Outcome reap (int status);

    int processId = -1;
    bool reaped = false;
    Outcome last;
};
} // namespace corvane::test
