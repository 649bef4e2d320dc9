#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <string>

namespace corvane::test
{
/** Runs the JACK client helper (tests/Support/JackPortsClient) as a child
    process: a sound card's ports, a plain source, or a patchbay that looks at
    and changes other clients' connections. The child is how a test meets a
    PipeWire server through PipeWire's own JACK library (its environment puts
    that library first, see PrivatePipeWireServer::jackClientEnvironment)
    while the test process keeps jackd's; with JACK_DEFAULT_SERVER it meets a
    private jackd server the same way.

    The helper's path comes from CORVANE_JACK_PORTS_CLIENT_PATH, which the
    build gives only to the test files that use it.

    The child ends with the thread that started it (parent-death signal),
    also when the test process is killed, and at the latest in the
    destructor, which closes its input and waits for it. Waits are bounded
    only to tell a hang. Make and use it on one thread. */
class JackPortsClientProcess
{
public:
    static constexpr int hangLimitMs = 60000;

    /** Starts the helper with the arguments it takes ("--name", "card",
        "--physical-capture", "2", ...). environment: variables set for the
        child on top of this process's environment; an empty value removes one. */
    JackPortsClientProcess (const juce::File& helper, const juce::StringArray& arguments,
                            const juce::StringPairArray& environment);
    ~JackPortsClientProcess();

    JackPortsClientProcess (const JackPortsClientProcess&) = delete;
    JackPortsClientProcess& operator= (const JackPortsClientProcess&) = delete;

    bool started() const { return pid > 0; }

    /** Waits until the client has registered its ports and is active; false
        when it ends first (no server, say) or after timeoutMs. */
    bool waitUntilReady (int timeoutMs = hangLimitMs);

    /** Sends one command (see JackPortsClient.cpp: "cycles", "peak",
        "physical-sources", "connections PORT", "connect SOURCE DEST", ...)
        and returns its one-line answer. A failure is an answer starting with
        "error:", also when the child does not answer within timeoutMs or has
        ended, so that it never reads as an empty list. */
    juce::String ask (const juce::String& command, int timeoutMs = hangLimitMs);

    /** ask for a command whose answer is a list of port names; a failure
        gives the one "error: ..." line, which no list of ports equals. */
    juce::StringArray askList (const juce::String& command, int timeoutMs = hangLimitMs);

    /** Ends the client as its test lets go of it (its input closes) and
        returns whether it left cleanly, exit code 0: a test that removes a
        card while a device uses it. */
    bool stop (int timeoutMs = hangLimitMs);

    /** Runs the helper for one command (its --once) without ports of its own
        and returns the answer, as ask does. */
    static juce::String runOnce (const juce::File& helper, const juce::String& command,
                                 const juce::StringPairArray& environment, int timeoutMs = hangLimitMs);

private:
    bool readLine (juce::String& line, int timeoutMs);
    bool writeLine (const juce::String& line);
    int waitForEnd (int timeoutMs);

    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    std::string pending;
    bool reaped = false;
    int exitStatus = -1;
};
} // namespace corvane::test
