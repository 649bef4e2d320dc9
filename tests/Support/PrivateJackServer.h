#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace corvane::test
{
/** A private JACK server on the dummy driver (by default 48 kHz, 256 frames
    and the driver's own port counts), so tests meet a real audio device on
    machines without a sound card. Clients reach it through
    JACK_DEFAULT_SERVER set to its name. Stopped (SIGTERM) at the end.

    One private server runs at a time on the machine: two dummy servers side
    by side (ctest runs tests in parallel processes) starve each other's
    clients of blocks, so a server waits for the one before it to stop.
    Make it on the test's own thread: the server is told to stop when that
    thread ends, so none outlives a test process that is killed. */
class PrivateJackServer
{
public:
    /** captureChannels, playbackChannels: the dummy driver's ports; -1 leaves its default. */
    explicit PrivateJackServer (const juce::String& serverName, int sampleRate = 48000, int period = 256,
                                int captureChannels = -1, int playbackChannels = -1);
    ~PrivateJackServer();

    PrivateJackServer (const PrivateJackServer&) = delete;
    PrivateJackServer& operator= (const PrivateJackServer&) = delete;

    bool started() const { return pid > 0; }

    /** Waits until a JACK client finds the server, which JACK_DEFAULT_SERVER
        must name; false when none does within timeoutMs, a bound for a hang
        only (a loaded machine can take seconds to start a server). */
    bool waitUntilReachable (int timeoutMs = 60000) const;

    const juce::String& getName() const { return name; }

private:
    juce::InterProcessLock oneAtATime { "corvane-private-jack-server" };
    juce::String name;
    pid_t pid = -1;
};
} // namespace corvane::test
