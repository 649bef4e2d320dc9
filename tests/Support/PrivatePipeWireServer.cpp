#include "Support/PrivatePipeWireServer.h"

#include "Support/ChildProcess.h"
#include "Support/WaitWithMessageLoop.h"

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::test
{
namespace
{
/** A bound for a hang only: a server that ignores SIGTERM this long is killed. */
constexpr int stopLimitMs = 60000;

constexpr const char* pipewireProgram = "/usr/bin/pipewire";

/** The machine's library folder, /usr/lib/<multiarch> on Debian: the folder
    of the C library this process runs with tells which one it is. */
juce::File systemLibraryFolder()
{
    Dl_info info {};
    if (::dladdr (reinterpret_cast<void*> (&::getpid), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const auto name = juce::File (juce::String::fromUTF8 (info.dli_fname)).getParentDirectory().getFileName();
    return name.startsWith ("lib") ? juce::File ("/usr/" + name) : juce::File ("/usr/lib/" + name);
}

/** Why each part is there: the socket (protocol-native); clients get no
    permissions and hang without the access module; JACK clients and ALSA
    streams bring their nodes through client-node; the driver node is made by
    spa-node-factory; jack_connect makes links through link-factory; PipeWire's
    JACK library binds the settings metadata, which fails without the metadata
    module's protocol. Locking memory would fail under a container's small
    limit, and a container has no D-Bus. PipeWire puts JACK clients on the
    dummy driver even when nothing links them (they always process); streams
    such as the ALSA plug-in's wait for a link that only a session manager
    would make. */
juce::String serverConfig (int sampleRate, int quantum)
{
    return juce::String (R"conf(context.properties = {
    core.daemon = true
    core.name = pipewire-0
    support.dbus = false
    mem.allow-mlock = false
    default.clock.rate = RATE
    default.clock.allowed-rates = [ RATE ]
    default.clock.quantum = QUANTUM
}
context.spa-libs = {
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-access }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-metadata }
]
context.objects = [
    { factory = spa-node-factory
        args = {
            factory.name = support.node.driver
            node.name = Dummy-Driver
            node.group = pipewire.dummy
            priority.driver = 20000
        }
    }
]
)conf")
        .replace ("RATE", juce::String (sampleRate))
        .replace ("QUANTUM", juce::String (quantum));
}

/** This process's environment without the variables that would point the
    server elsewhere, with the runtime folder set. */
std::vector<std::string> serverEnvironment (const juce::File& runtimeDir)
{
    std::vector<std::string> result;
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        if (text.rfind ("PIPEWIRE_", 0) == 0 || text.rfind ("XDG_RUNTIME_DIR=", 0) == 0
            || text.rfind ("DBUS_SESSION_BUS_ADDRESS=", 0) == 0)
            continue;
        result.push_back (text);
    }
    const auto dir = runtimeDir.getFullPathName().toStdString();
    result.push_back ("XDG_RUNTIME_DIR=" + dir);
    result.push_back ("PIPEWIRE_RUNTIME_DIR=" + dir);
    return result;
}

bool acceptsConnections (const juce::File& socketFile)
{
    const auto path = socketFile.getFullPathName().toStdString();
    sockaddr_un address {};
    if (path.size() >= sizeof (address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    path.copy (address.sun_path, path.size());

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    ::close (fd);
    return connected;
}
} // namespace

bool PrivatePipeWireServer::isInstalled()
{
    return juce::File (pipewireProgram).existsAsFile()
           && systemLibraryFolder().getChildFile ("pipewire-0.3/libpipewire-module-client-node.so").existsAsFile();
}

juce::File PrivatePipeWireServer::jackLibraryFolder()
{
    const auto jackFolder = systemLibraryFolder().getChildFile ("pipewire-0.3/jack");
    return jackFolder.getChildFile ("libjack.so.0").exists() ? jackFolder : juce::File();
}

bool PrivatePipeWireServer::hasAlsaPlugin()
{
    return systemLibraryFolder().getChildFile ("alsa-lib/libasound_module_pcm_pipewire.so").existsAsFile();
}

PrivatePipeWireServer::PrivatePipeWireServer (int sampleRate, int quantum)
{
    if (! isInstalled())
        return;

    // mkdtemp: parallel tests each get their own folder, never a shared one.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("corvane-pipewire-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return;
    folder = juce::File (pattern);
    const auto config = folder.getChildFile ("pipewire.conf");
    if (! getRuntimeDir().createDirectory() || ! config.replaceWithText (serverConfig (sampleRate, quantum)))
        return;

    auto environment = serverEnvironment (getRuntimeDir());
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    std::vector<std::string> args { "pipewire", "-c", config.getFullPathName().toStdString() };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    const std::string path (pipewireProgram);
    const int log = ::open (folder.getChildFile ("pipewire.log").getFullPathName().toRawUTF8(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    // The server ends with the thread that started it, also when the test
    // process is killed or crashes. Only async-signal-safe calls follow the fork.
    pid = forkTiedToThisThread (SIGTERM);
    if (pid == 0)
    {
        const int nothing = ::open ("/dev/null", O_RDONLY);
        if (nothing >= 0)
            ::dup2 (nothing, 0);
        if (log >= 0)
        {
            ::dup2 (log, 1);
            ::dup2 (log, 2);
        }
        ::execve (path.c_str(), argv.data(), envp.data());
        ::_exit (127);
    }
    if (log >= 0)
        ::close (log);
}

PrivatePipeWireServer::~PrivatePipeWireServer()
{
    restoreThisProcess();
    if (pid > 0)
    {
        ::kill (pid, SIGTERM);
        int status = 0;
        const bool ended = waitWithoutMessageLoop ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, stopLimitMs);
        if (! ended)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }
    }
    if (folder != juce::File())
        folder.deleteRecursively();
}

bool PrivatePipeWireServer::waitUntilReachable (int timeoutMs) const
{
    if (! started())
        return false;
    const auto socketFile = getRuntimeDir().getChildFile ("pipewire-0");
    bool ended = false;
    const bool reachable = waitWithoutMessageLoop ([&]
    {
        // A server that could not start ends at once (its log says why): no
        // need to wait for the hang bound. Only a look: the destructor reaps it.
        siginfo_t info {};
        ended = ::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
        return ended || (socketFile.exists() && acceptsConnections (socketFile));
    }, timeoutMs);
    return reachable && ! ended;
}

juce::String PrivatePipeWireServer::getLog() const
{
    return folder == juce::File() ? juce::String() : folder.getChildFile ("pipewire.log").loadFileAsString();
}

juce::StringPairArray PrivatePipeWireServer::clientEnvironment() const
{
    juce::StringPairArray environment (false);
    environment.set ("PIPEWIRE_RUNTIME_DIR", getRuntimeDir().getFullPathName());
    // The socket's name, in case the test's environment names another one.
    environment.set ("PIPEWIRE_REMOTE", "pipewire-0");
    return environment;
}

juce::StringPairArray PrivatePipeWireServer::jackClientEnvironment() const
{
    auto environment = clientEnvironment();
    const auto inherited = juce::SystemStats::getEnvironmentVariable ("LD_LIBRARY_PATH", {});
    environment.set ("LD_LIBRARY_PATH", jackLibraryFolder().getFullPathName() + (inherited.isEmpty() ? "" : ":" + inherited));
    return environment;
}

juce::File PrivatePipeWireServer::writeAlsaConfig() const
{
    if (folder == juce::File())
        return {};
    const auto file = folder.getChildFile ("asound.conf");
    if (! file.existsAsFile())
        file.replaceWithText (R"conf(# Read alone, in place of the machine's configuration: the two names a
# desktop with PipeWire's plug-in offers.
pcm.!default {
    type pipewire
    hint {
        show on
        description "Default ALSA Output (private PipeWire server)"
    }
}
ctl.!default {
    type pipewire
}
pcm.pipewire {
    type pipewire
    hint {
        show on
        description "PipeWire Sound Server"
    }
}
ctl.pipewire {
    type pipewire
}
)conf");
    return file;
}

void PrivatePipeWireServer::applyToThisProcess (bool alsaDefaultHere)
{
    restoreThisProcess();
    if (folder == juce::File())
        return;

    auto wanted = clientEnvironment();
    if (alsaDefaultHere)
        wanted.set ("ALSA_CONFIG_PATH", writeAlsaConfig().getFullPathName());

    juce::StringArray names (wanted.getAllKeys());
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const auto name = juce::String::fromUTF8 (*entry).upToFirstOccurrenceOf ("=", false, false);
        if (name.startsWith ("PIPEWIRE_"))
            names.addIfNotAlreadyThere (name);
    }

    for (const auto& name : names)
    {
        const char* old = ::getenv (name.toRawUTF8());
        savedEnvironment.emplace_back (name, old != nullptr ? std::optional<juce::String> (juce::String::fromUTF8 (old))
                                                            : std::nullopt);
    }
    for (const auto& name : names)
    {
        if (wanted.containsKey (name))
            ::setenv (name.toRawUTF8(), wanted[name].toRawUTF8(), 1);
        else
            ::unsetenv (name.toRawUTF8());
    }
}

void PrivatePipeWireServer::restoreThisProcess()
{
    for (const auto& [name, value] : savedEnvironment)
    {
        if (value)
            ::setenv (name.toRawUTF8(), value->toRawUTF8(), 1);
        else
            ::unsetenv (name.toRawUTF8());
    }
    savedEnvironment.clear();
}
} // namespace corvane::test
