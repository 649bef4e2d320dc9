#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace corvane::test
{
/** A private JACK server on the dummy driver (48 kHz, 256 frames), so tests
    meet a real audio device on machines without a sound card. Clients reach
    it through JACK_DEFAULT_SERVER set to its name. Stopped (SIGTERM) at the
    end. */
class PrivateJackServer
{
public:
    explicit PrivateJackServer (const juce::String& serverName);
    ~PrivateJackServer();

    PrivateJackServer (const PrivateJackServer&) = delete;
    PrivateJackServer& operator= (const PrivateJackServer&) = delete;

    bool started() const { return pid > 0; }
    const juce::String& getName() const { return name; }

private:
    juce::String name;
    pid_t pid = -1;
};
} // namespace corvane::test
