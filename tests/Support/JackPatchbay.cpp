/*
 * Acts as its own JACK client to record and remove every connection of another client's ports, or
 * to make given connections. Each change then blocks until the server reports it through
 * isConnected, polled by waitUntil. PortNames owns the name arrays the JACK library returns and
 * releases them with jack_free. A client that failed to open leaves the pointer null, and every
 * change then reports failure.
 */
#include "Support/JackPatchbay.h"

#include "Support/WaitWithMessageLoop.h"

#include <jack/jack.h>

#include <algorithm>

namespace corvane::test
{
namespace
{
/** A bound for a hang only: the server switches its graph at its next cycle. */
constexpr int graphSwitchLimitMs = 60000;

/** A null-terminated port name list that the JACK library allocated. */
struct PortNames
{
    explicit PortNames (const char** n) : names (n) {}
    ~PortNames()
    {
        if (names != nullptr)
            jack_free (names);
    }
    PortNames (const PortNames&) = delete;
    PortNames& operator= (const PortNames&) = delete;

    juce::StringArray toArray() const
    {
        juce::StringArray result;
        // A null array, such as one returned when a port has no connections, gives an empty list.
        for (auto** n = names; n != nullptr && *n != nullptr; ++n)
            result.add (juce::String::fromUTF8 (*n));
        return result;
    }

    const char** names;
};
} // namespace

JackPatchbay::JackPatchbay (const juce::String& serverName)
{
    jack_status_t status {};
    client = jack_client_open ("corvane-test-patchbay", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                               serverName.toRawUTF8());
}

JackPatchbay::~JackPatchbay()
{
    if (client != nullptr)
        jack_client_close (client);
}

std::vector<JackPatchbay::Connection> JackPatchbay::disconnectClient (const juce::String& clientName)
{
    std::vector<Connection> removed;
    if (client == nullptr)
        return removed;

    const auto prefix = clientName + ":";
    // Null patterns list every port of the server. The ":" in the prefix keeps "app" from matching
    // ports of "app2".
    for (const auto& portName : PortNames (jack_get_ports (client, nullptr, nullptr, 0)).toArray())
    {
        if (! portName.startsWith (prefix))
            continue;
        auto* port = jack_port_by_name (client, portName.toRawUTF8());
        if (port == nullptr)
            continue;
        // Each pair is stored as output then input, which is the order jack_connect and
        // jack_disconnect take, so the same list can later be passed to connect.
        const bool isOutput = (jack_port_flags (port) & JackPortIsOutput) != 0;
        for (const auto& other : PortNames (jack_port_get_all_connections (client, port)).toArray())
            removed.push_back (isOutput ? Connection { portName, other } : Connection { other, portName });
    }

    // The first failed disconnect returns an empty list, even though earlier connections stay
    // removed. A wait that runs out below does the same.
    for (const auto& c : removed)
        if (jack_disconnect (client, c.source.toRawUTF8(), c.destination.toRawUTF8()) != 0)
            return {};
    if (! waitUntil ([&] { return std::none_of (removed.begin(), removed.end(), [this] (auto& c) { return isConnected (c); }); }))
        return {};
    return removed;
}

bool JackPatchbay::connect (const std::vector<Connection>& connections)
{
    if (client == nullptr)
        return false;
    for (const auto& c : connections)
        if (jack_connect (client, c.source.toRawUTF8(), c.destination.toRawUTF8()) != 0)
            return false;
    return waitUntil ([&] { return std::all_of (connections.begin(), connections.end(), [this] (auto& c) { return isConnected (c); }); });
}

bool JackPatchbay::isConnected (const Connection& connection) const
{
    auto* port = jack_port_by_name (client, connection.source.toRawUTF8());
    // The check is made from the source port's side, and a source port that no longer exists
    // counts as not connected.
    return port != nullptr && jack_port_connected_to (port, connection.destination.toRawUTF8()) != 0;
}

bool JackPatchbay::waitUntil (const std::function<bool()>& condition) const
{
    // Never the message loop: a device's update posted meanwhile must find the
    // switched graph when the test lets it run, or it would see nothing change.
    return waitWithoutMessageLoop (condition, graphSwitchLimitMs);
}
} // namespace corvane::test
