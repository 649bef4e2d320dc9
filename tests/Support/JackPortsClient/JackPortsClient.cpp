// A JACK client with the ports a test asks for, run as a child process of the
// test: a sound card's ports, a plain source, or a patchbay that connects,
// disconnects and looks at other clients' ports, or a bass player that plays a
// clip into a program and records what comes back.
//
// It runs apart from the test because the tests link the JACK library of
// jackd, while a PipeWire server is reached only through PipeWire's own
// library of the same name, which a child picks up through LD_LIBRARY_PATH
// without touching the test process or its neighbours. Which server it meets
// is the environment's business (JACK_DEFAULT_SERVER, PIPEWIRE_RUNTIME_DIR).
//
//   corvane_jack_ports_client [--name NAME] [--outputs N | --physical-capture N]
//                             [--inputs N | --physical-playback N] [--sine HZ]
//                             [--play FILE.wav] [--record FILE.wav] [--once COMMAND]
//
// Outputs are called capture_1..N and inputs playback_1..N, as a card's are,
// with or without the physical and terminal flags: a plain client under a
// card's port names is how a test shows that a device goes by the flags and
// not the names. --sine writes a tone at a quarter of full scale to every
// output; otherwise the outputs carry silence. --play names a WAV file (16-bit
// or float, its first channel) that the play command writes to every output,
// and --record the WAV file (32-bit float, one channel per input) that the
// play command records the inputs into.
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
//   set-buffer-size FRAMES   asks the server for another period; "ok" once
//                            the server took the request, or "error: ..."
//                            (jackd changes it at once; PipeWire's library
//                            forces the graph's quantum while this client is
//                            active, and buffer-size shows it a cycle later)
//   play                     plays the --play file from the next cycle on and
//                            records the inputs from that same cycle, for the
//                            file's length and a second more (a late sound of
//                            its last note); "ok FRAMES" once the recording is
//                            written to the --record file, or "error: ..."
//                            Sample i of the recording is the frame in which
//                            sample i of the file went out.

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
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
    std::string play, record;
    std::string once;
};

/** A clip to play and the room to record into, both filled before the client
    is active: the process callback only copies samples and counts. */
struct Take
{
    std::vector<float> clip;
    std::vector<float> recording; // interleaved, one channel per input
    size_t recordFrames = 0;
    std::atomic<bool> startRequested { false }, finished { false };
    size_t position = 0; // the process thread's alone while a take runs
    bool running = false;
};

struct Client
{
    jack_client_t* handle = nullptr;
    std::vector<jack_port_t*> outputs, inputs;
    double sineHz = 0.0, phase = 0.0, sampleRate = 48000.0;
    std::atomic<long long> cycles { 0 };
    std::atomic<float> peak { 0.0f };
    Take take;
};

/** Plays and records one cycle of the take; process thread. */
void processTake (Client& client, jack_nframes_t frames)
{
    auto& take = client.take;
    if (! take.running && take.startRequested.exchange (false))
    {
        take.position = 0;
        take.running = true;
    }
    if (! take.running)
        return;

    const size_t start = take.position;
    for (auto* port : client.outputs)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (port, frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
            out[i] = start + i < take.clip.size() ? take.clip[start + i] : 0.0f;
    }

    const size_t channels = client.inputs.size();
    for (size_t c = 0; c < channels; ++c)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (client.inputs[c], frames));
        for (jack_nframes_t i = 0; i < frames && start + i < take.recordFrames; ++i)
            take.recording[(start + i) * channels + c] = in[i];
    }

    take.position = start + frames;
    if (take.position >= take.recordFrames)
    {
        take.running = false;
        take.finished.store (true);
    }
}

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

    processTake (client, frames);
    client.cycles.fetch_add (1);
    return 0;
}

std::uint32_t littleEndian (const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

/** The first channel of a PCM 16-bit or 32-bit float WAV file and its rate
    in Hz; empty when it is neither or cannot be read. */
std::vector<float> readWav (const std::string& path, unsigned& sampleRate)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return {};

    unsigned format = 0, channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const auto size = (size_t) littleEndian (bytes.data() + at + 4, 4);
        const auto* body = bytes.data() + at + 8;
        if (at + 8 + size > bytes.size())
            return {};
        if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0 && size >= 16)
        {
            format = littleEndian (body, 2);
            channels = littleEndian (body + 2, 2);
            sampleRate = littleEndian (body + 4, 4);
            bits = littleEndian (body + 14, 2);
        }
        else if (std::memcmp (bytes.data() + at, "data", 4) == 0 && channels > 0)
        {
            std::vector<float> samples;
            const size_t frameBytes = channels * bits / 8;
            for (size_t offset = 0; frameBytes > 0 && offset + frameBytes <= size; offset += frameBytes)
            {
                if (format == 1 && bits == 16)
                    samples.push_back ((float) (std::int16_t) littleEndian (body + offset, 2) / 32768.0f);
                else if (format == 3 && bits == 32)
                {
                    const auto word = littleEndian (body + offset, 4);
                    float value;
                    std::memcpy (&value, &word, sizeof (value));
                    samples.push_back (value);
                }
                else
                    return {};
            }
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

void appendLittleEndian (std::string& out, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i, value >>= 8)
        out += (char) (value & 0xff);
}

/** A 32-bit float WAV file, written to a temporary name and renamed into
    place, so a test never reads half a file. */
bool writeWav (const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate)
{
    const auto dataBytes = (std::uint32_t) (interleaved.size() * sizeof (float));
    std::string file = "RIFF";
    appendLittleEndian (file, 36 + dataBytes, 4);
    file += "WAVEfmt ";
    appendLittleEndian (file, 16, 4);
    appendLittleEndian (file, 3, 2); // IEEE float
    appendLittleEndian (file, (std::uint32_t) channels, 2);
    appendLittleEndian (file, (std::uint32_t) sampleRate, 4);
    appendLittleEndian (file, (std::uint32_t) (sampleRate * channels * 4), 4);
    appendLittleEndian (file, (std::uint32_t) (channels * 4), 2);
    appendLittleEndian (file, 32, 2);
    file += "data";
    appendLittleEndian (file, dataBytes, 4);

    file.reserve (file.size() + dataBytes);
    for (const float value : interleaved)
    {
        std::uint32_t word;
        std::memcpy (&word, &value, sizeof (word));
        appendLittleEndian (file, word, 4);
    }

    const auto temporary = path + ".part";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out.write (file.data(), (std::streamsize) file.size());
        if (! out.good())
            return false;
    }
    return std::rename (temporary.c_str(), path.c_str()) == 0;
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

std::string playTake (Client& client, const std::string& recordPath)
{
    auto& take = client.take;
    if (take.recordFrames == 0)
        return "error: no --play file";
    take.finished.store (false);
    std::fill (take.recording.begin(), take.recording.end(), 0.0f);
    take.startRequested.store (true);
    // Clip and tail at the server's pace; the bound tells a stopped server only.
    const auto seconds = (double) take.recordFrames / client.sampleRate;
    const auto limit = std::chrono::milliseconds ((long long) (seconds * 1000.0)) + graphSwitchLimit;
    for (const auto start = std::chrono::steady_clock::now(); ! take.finished.load();)
    {
        if (std::chrono::steady_clock::now() - start > limit)
            return "error: the take did not finish";
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    if (! recordPath.empty() && ! writeWav (recordPath, take.recording, (int) client.inputs.size(), (int) client.sampleRate))
        return "error: could not write " + recordPath;
    return "ok " + std::to_string (take.recordFrames);
}

std::string answer (Client& client, const std::string& line, const Options& options)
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
    if (command == "set-buffer-size")
    {
        const auto frames = (jack_nframes_t) std::atoi (argument.c_str());
        if (frames == 0 || jack_set_buffer_size (handle, frames) != 0)
            return "error: the server refused a period of " + argument;
        return "ok";
    }
    if (command == "play")
        return playTake (client, options.record);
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
        else if (flag == "--play")
            options.play = value;
        else if (flag == "--record")
            options.record = value;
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
                              "[--inputs N | --physical-playback N] [--sine HZ] [--play FILE.wav] "
                              "[--record FILE.wav] [--once COMMAND]\n", argv[0]);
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
        std::cout << answer (client, options.once, options) << std::endl;
        jack_client_close (client.handle);
        return 0;
    }

    // A card's ports carry both flags, as the backends of jackd and PipeWire give them.
    const unsigned long card = JackPortIsPhysical | JackPortIsTerminal;
    client.sampleRate = jack_get_sample_rate (client.handle);
    if (! options.play.empty())
    {
        unsigned clipRate = 0;
        client.take.clip = readWav (options.play, clipRate);
        if (client.take.clip.empty() || clipRate != (unsigned) client.sampleRate)
        {
            std::fprintf (stderr, "cannot play %s: not a 16-bit or float WAV file at the server's rate (%u Hz)\n",
                          options.play.c_str(), (unsigned) client.sampleRate);
            jack_client_close (client.handle);
            return 1;
        }
        client.take.recordFrames = client.take.clip.size() + (size_t) client.sampleRate;
        client.take.recording.assign (client.take.recordFrames * (size_t) options.inputs, 0.0f);
    }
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
        std::cout << answer (client, line, options) << std::endl;

    jack_client_close (client.handle);
    return 0;
}
