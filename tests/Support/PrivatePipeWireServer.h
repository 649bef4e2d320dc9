#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <optional>
#include <utility>
#include <vector>

namespace corvane::test
{
/** A private PipeWire server for one test, so device tests meet a PipeWire
    desktop's sound server on machines without one, without a sound card and
    without ever touching the machine's own server.

    It runs in a fresh folder of its own (its runtime folder holds the socket
    "pipewire-0") from a configuration that it writes there: the native
    protocol, client access, client nodes, links, the metadata that PipeWire's
    JACK library binds and a dummy driver that clocks the graph at sampleRate
    in blocks of quantum frames. There is no session manager (and no D-Bus,
    no real-time module): nothing links a stream by itself, so an ALSA stream
    through PipeWire's plug-in opens and starts but never moves a frame, as on
    a desktop whose session manager has not linked it yet, while JACK clients
    are scheduled by the driver and connect wherever a JACK client asks.

    Clients find it through PIPEWIRE_RUNTIME_DIR (applyToThisProcess for this
    process, clientEnvironment for a child); JACK clients through PipeWire's
    own JACK library (jackLibraryFolder, on LD_LIBRARY_PATH of a child: this
    process keeps jackd's library). ALSA finds it through a configuration
    whose "default" PCM is PipeWire's plug-in (writeAlsaConfig), read instead
    of the machine's, so the test does not depend on what the machine's
    configuration makes the default.

    Unlike private jackd servers, these need not take turns: each one is a
    process with its own socket folder and its own driver timer, nothing is
    shared between them, and side by side they each keep their full block
    rate. So tests with their own server run in parallel.

    Make it on the test's own thread: the server is told to stop (SIGTERM)
    when that thread ends, so none outlives a test process that is killed.
    The destructor stops it, undoes applyToThisProcess and removes the folder. */
class PrivatePipeWireServer
{
public:
    /** sampleRate in Hz, quantum in frames: the dummy driver's clock. */
    explicit PrivatePipeWireServer (int sampleRate = 48000, int quantum = 256);
    ~PrivatePipeWireServer();

    PrivatePipeWireServer (const PrivatePipeWireServer&) = delete;
    PrivatePipeWireServer& operator= (const PrivatePipeWireServer&) = delete;

    /** Whether PipeWire's server and its modules are installed here. */
    static bool isInstalled();

    /** The folder of PipeWire's JACK library (libjack.so.0), which a child's
        LD_LIBRARY_PATH puts before jackd's; File{} when it is not installed. */
    static juce::File jackLibraryFolder();

    /** Whether PipeWire's ALSA plug-in is installed. */
    static bool hasAlsaPlugin();

    bool started() const { return pid > 0; }

    /** Waits until the server accepts connections on its socket; false when
        it does not within timeoutMs, a bound for a hang only, or when the
        server ended (its log then says why). Never runs the message loop. */
    bool waitUntilReachable (int timeoutMs = 60000) const;

    /** The folder of its socket; File{} when it could not be made. */
    juce::File getRuntimeDir() const { return folder == juce::File() ? juce::File() : folder.getChildFile ("run"); }

    /** What the server wrote to stdout and stderr so far, for a test's failure message. */
    juce::String getLog() const;

    /** The variables that point a PipeWire client at this server; for a child
        process, on top of the test's environment. */
    juce::StringPairArray clientEnvironment() const;

    /** clientEnvironment, and PipeWire's JACK library first on LD_LIBRARY_PATH:
        a child that links libjack then talks to this server. */
    juce::StringPairArray jackClientEnvironment() const;

    /** Writes (once) the ALSA configuration whose "default" PCM and control
        are PipeWire's plug-in, and "pipewire" too, as on a desktop; meant to
        be read alone (ALSA_CONFIG_PATH set to it), so the machine's own
        configuration plays no part. The plug-in finds the server through
        PIPEWIRE_RUNTIME_DIR. Returns the file, or File{} without a folder. */
    juce::File writeAlsaConfig() const;

    /** Points this process at the server: the client variables, other
        PIPEWIRE_ variables cleared (one naming a node would hide ports from
        the JACK library) and, with alsaDefaultHere, ALSA_CONFIG_PATH set to
        writeAlsaConfig()'s file. The ALSA library reads its configuration
        again at the next open because the path changed. Call it on the test's
        thread before the test starts threads that read the environment. */
    void applyToThisProcess (bool alsaDefaultHere = true);

    /** Gives back what applyToThisProcess changed; the destructor calls it. */
    void restoreThisProcess();

private:
    juce::File folder;
    pid_t pid = -1;
    std::vector<std::pair<juce::String, std::optional<juce::String>>> savedEnvironment;
};
} // namespace corvane::test
