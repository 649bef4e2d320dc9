#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

struct _jack_client;

namespace corvane::test
{
/** A second client of a JACK server that connects and disconnects other
    clients' ports, as a patchbay does while a program runs. Tests use it to
    change a device's connections behind its back.

    Each change waits until the server has switched its graph to it, so that
    whoever looks next (jack_port_connected) sees it; the server switches at
    its next cycle, which a loaded machine can delay, so the wait is bounded
    only as a hang. Any thread; one at a time. */
class JackPatchbay
{
public:
    struct Connection
    {
        juce::String source, destination; // full port names, "client:port"
    };

    /** Opens the client on the named server (never starts one). */
    explicit JackPatchbay (const juce::String& serverName);
    ~JackPatchbay();

    JackPatchbay (const JackPatchbay&) = delete;
    JackPatchbay& operator= (const JackPatchbay&) = delete;

    bool isOpen() const { return client != nullptr; }

    /** Removes every connection of the ports of clientName and returns them;
        empty when there were none or one could not be removed. */
    std::vector<Connection> disconnectClient (const juce::String& clientName);

    /** Makes the connections; false when one fails or never becomes visible. */
    bool connect (const std::vector<Connection>& connections);

private:
    bool isConnected (const Connection& connection) const;
    bool waitUntil (const std::function<bool()>& condition) const;

    _jack_client* client = nullptr;
};
} // namespace corvane::test
