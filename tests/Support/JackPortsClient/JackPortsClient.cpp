// A JACK client with the ports a test asks for, run as a child process of the
// test: a sound card's ports, a plain source, or a patchbay that connects,
// disconnects and looks at other clients' ports.
//
// It runs apart from the test because the tests link the JACK library of
// jackd, while a PipeWire server is reached only through PipeWire's own
// library of the same name, which a child picks up through LD_LIBRARY_PATH
// without touching the test process or its neighbours. Which server it meets
// is the environment's business (JACK_DEFAULT_SERVER, PIPEWIRE_RUNTIME_DIR).
//
//   corvane_jack_ports_client [--name NAME] [--outputs N | --physical-capture N]
//                             [--inputs N | --physical-playback N] [--sine HZ]
//                             [--once COMMAND]
//
// Outputs are called capture_1..N and inputs playback_1..N, as a card's are,
// with or without the physical and terminal flags: a plain client under a
// card's port names is how a test shows that a device goes by the flags and
// not the names. --sine writes a tone at a quarter of full scale to every
// output; otherwise the outputs carry silence.
//
// Once active it prints "ready" and then answers one line per command line
// read from stdin, until stdin closes (the test let go of it) or a signal ends
// it; the starter sets the parent-death signal, so it never outlives the test.
// It exits with 3 when the server goes away.
// --once answers one command on stdout and exits instead (1 when the server
// cannot be reached). Lists are tab-separated on their one line, because
// PipeWire's port names can hold spaces.
//
//   cycles                   process callbacks so far
//   sample-rate, buffer-size the server's, in Hz and frames
//   peak                     the largest input sample since the last peak
//   ports                    every audio port, in the server's listing order
//   physical-sources         physical audio outputs, in the server's order
//   physical-sinks           physical audio inputs, in the server's order
//   connections PORT         the ports connected to PORT ("error: ..." when it does not exist)
//   connect SOURCE DEST      "ok" once the connection is visible, or "error: ..."
//   disconnect SOURCE DEST   "ok" once it is gone, or "error: ..."

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** A bound for a hang only: a server switches its graph at its next cycle,
    which a loaded machine can delay by seconds. */
constexpr auto graphSwitchLimit = std::chrono::seconds (60);

constexpr double twoPi = 6.283185307179586;

struct Options
{
    std::string name = "corvane-test-ports";
    int outputs = 0, inputs = 0;
    bool physicalOutputs = false, physicalInputs = false;
    double sineHz = 0.0;
    std::string once;
};

struct Client
{
    jack_client_t* handle = nullptr;
    std::vector<jack_port_t*> outputs, inputs;
    double sineHz = 0.0, phase = 0.0, sampleRate = 48000.0;
    std::atomic<long long> cycles { 0 };
    std::atomic<float> peak { 0.0f };
};

int processBlock (jack_nframes_t frames, void* arg)
{
    auto& client = *static_cast<Client*> (arg);

    const double step = twoPi * client.sineHz / client.sampleRate;
    for (auto* port : client.outputs)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (port, frames));
        double phase = client.phase;
        for (jack_nframes_t i = 0; i < frames; ++i, phase += step)
            out[i] = client.sineHz > 0.0 ? 0.25f * (float) std::sin (phase) : 0.0f;
    }
    client.phase = std::fmod (client.phase + step * frames, twoPi);

    float largest = 0.0f;
    for (auto* port : client.inputs)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (port, frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
            largest = std::max (largest, std::abs (in[i]));
    }
    for (float seen = client.peak.load(); largest > seen && ! client.peak.compare_exchange_weak (seen, largest);)
    {
    }

    client.cycles.fetch_add (1);
    return 0;
}

/** The server went away: a client without one has nothing left to answer,
    and its end tells the test so. */
void leaveWithServer (void*)
{
    std::_Exit (3);
}

bool waitFor (const std::function<bool()>& condition)
{
    for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < graphSwitchLimit;)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return condition();
}

std::string joined (const char** names)
{
    std::string line;
    for (auto** n = names; n != nullptr && *n != nullptr; ++n)
    {
        if (! line.empty())
            line += '\t';
        line += *n;
    }
    if (names != nullptr)
        jack_free (names);
    return line;
}

bool isConnected (jack_client_t* handle, const std::string& source, const std::string& destination)
{
    auto* port = jack_port_by_name (handle, source.c_str());
    return port != nullptr && jack_port_connected_to (port, destination.c_str()) != 0;
}

/** The two port names of "SOURCE DEST"; port names with spaces are split at
    the first space that leaves a port the server knows on both sides. */
bool splitPair (jack_client_t* handle, const std::string& text, std::string& source, std::string& destination)
{
    for (auto space = text.find (' '); space != std::string::npos; space = text.find (' ', space + 1))
    {
        source = text.substr (0, space);
        destination = text.substr (space + 1);
        if (jack_port_by_name (handle, source.c_str()) != nullptr && jack_port_by_name (handle, destination.c_str()) != nullptr)
            return true;
    }
    return false;
}

std::string answer (Client& client, const std::string& line)
{
    auto* handle = client.handle;
    const auto space = line.find (' ');
    const auto command = line.substr (0, space);
    const auto argument = space == std::string::npos ? std::string() : line.substr (space + 1);

    if (command == "cycles")
        return std::to_string (client.cycles.load());
    if (command == "sample-rate")
        return std::to_string (jack_get_sample_rate (handle));
    if (command == "buffer-size")
        return std::to_string (jack_get_buffer_size (handle));
    if (command == "peak")
        return std::to_string (client.peak.exchange (0.0f));
    if (command == "ports")
        return joined (jack_get_ports (handle, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0));
    if (command == "physical-sources")
        return joined (jack_get_ports (handle, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsOutput));
    if (command == "physical-sinks")
        return joined (jack_get_ports (handle, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput));
    if (command == "connections")
    {
        auto* port = jack_port_by_name (handle, argument.c_str());
        if (port == nullptr)
            return "error: no port " + argument;
        return joined (jack_port_get_all_connections (handle, port));
    }
    if (command == "connect" || command == "disconnect")
    {
        std::string source, destination;
        if (! splitPair (handle, argument, source, destination))
            return "error: no such ports: " + argument;
        const bool connecting = command == "connect";
        const int result = connecting ? jack_connect (handle, source.c_str(), destination.c_str())
                                      : jack_disconnect (handle, source.c_str(), destination.c_str());
        if (result != 0 && ! (connecting && result == EEXIST))
            return "error: " + command + " returned " + std::to_string (result);
        if (! waitFor ([&] { return isConnected (handle, source, destination) == connecting; }))
            return "error: the change never became visible";
        return "ok";
    }
    return "error: unknown command " + command;
}

bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string flag = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (flag == "--name")
            options.name = value;
        else if (flag == "--outputs" || flag == "--physical-capture")
        {
            options.outputs = std::atoi (value.c_str());
            options.physicalOutputs = flag == "--physical-capture";
        }
        else if (flag == "--inputs" || flag == "--physical-playback")
        {
            options.inputs = std::atoi (value.c_str());
            options.physicalInputs = flag == "--physical-playback";
        }
        else if (flag == "--sine")
            options.sineHz = std::atof (value.c_str());
        else if (flag == "--once")
            options.once = value;
        else
            return false;
    }
    return true;
}

bool registerPorts (Client& client, const char* prefix, int count, unsigned long flags, std::vector<jack_port_t*>& ports)
{
    for (int i = 1; i <= count; ++i)
    {
        auto* port = jack_port_register (client.handle, (prefix + std::to_string (i)).c_str(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);
        if (port == nullptr)
            return false;
        ports.push_back (port);
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        std::fprintf (stderr, "usage: %s [--name NAME] [--outputs N | --physical-capture N] "
                              "[--inputs N | --physical-playback N] [--sine HZ] [--once COMMAND]\n", argv[0]);
        return 2;
    }

    Client client;
    client.sineHz = options.sineHz;
    jack_status_t status {};
    client.handle = jack_client_open (options.name.c_str(), JackNoStartServer, &status);
    if (client.handle == nullptr)
    {
        std::fprintf (stderr, "no JACK server (status 0x%x)\n", (unsigned) status);
        return 1;
    }

    if (! options.once.empty())
    {
        std::cout << answer (client, options.once) << std::endl;
        jack_client_close (client.handle);
        return 0;
    }

    // A card's ports carry both flags, as the backends of jackd and PipeWire give them.
    const unsigned long card = JackPortIsPhysical | JackPortIsTerminal;
    client.sampleRate = jack_get_sample_rate (client.handle);
    jack_on_shutdown (client.handle, leaveWithServer, nullptr);
    if (! registerPorts (client, "capture_", options.outputs, JackPortIsOutput | (options.physicalOutputs ? card : 0), client.outputs)
        || ! registerPorts (client, "playback_", options.inputs, JackPortIsInput | (options.physicalInputs ? card : 0), client.inputs)
        || jack_set_process_callback (client.handle, processBlock, &client) != 0
        || jack_activate (client.handle) != 0)
    {
        std::fprintf (stderr, "could not register the ports or activate\n");
        jack_client_close (client.handle);
        return 1;
    }

    std::cout << "ready" << std::endl;
    for (std::string line; std::getline (std::cin, line);)
        std::cout << answer (client, line) << std::endl;

    jack_client_close (client.handle);
    return 0;
}
