#include "Support/PrivateJackServer.h"

#include "Support/ChildProcess.h"
#include "Support/WaitWithMessageLoop.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace corvane::test
{
PrivateJackServer::PrivateJackServer (const juce::String& serverName, int sampleRate, int period, int captureChannels,
                                      int playbackChannels)
    : name (serverName)
{
    // Tests that hold a server take turns; on a loaded machine a turn can take
    // long, so only a holder stuck for minutes makes this one start anyway.
    oneAtATime.enter (300000);

    const auto jackd = juce::File ("/usr/bin/jackd");
    if (! jackd.existsAsFile())
        return;

    // A long client timeout: on a loaded machine (ctest runs tests side by side)
    // a late callback must not get the client dropped, which stops the blocks.
    std::vector<std::string> args { "jackd", "-n", name.toStdString(), "-r", "-t", "20000",
                                     "-d", "dummy", "-r", std::to_string (sampleRate), "-p", std::to_string (period) };
    if (captureChannels >= 0)
        args.insert (args.end(), { "-C", std::to_string (captureChannels) });
    if (playbackChannels >= 0)
        args.insert (args.end(), { "-P", std::to_string (playbackChannels) });
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    // The server ends with the thread that started it, also when the test
    // process is killed or crashes: a dummy server left behind would starve
    // the next tests' servers of blocks. Only async-signal-safe calls follow
    // the fork.
    const auto path = jackd.getFullPathName().toStdString();
    pid = forkTiedToThisThread (SIGTERM);
    if (pid == 0)
    {
        const int quiet = ::open ("/dev/null", O_WRONLY);
        if (quiet >= 0)
        {
            ::dup2 (quiet, 1);
            ::dup2 (quiet, 2);
        }
        ::execve (path.c_str(), argv.data(), environ);
        ::_exit (127);
    }
}

bool PrivateJackServer::waitUntilReachable (int timeoutMs) const
{
    if (! started())
        return false;
    std::unique_ptr<juce::AudioIODeviceType> probe (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    return probe != nullptr && waitWithMessageLoop ([&] {
        probe->scanForDevices();
        return ! probe->getDeviceNames (false).isEmpty();
    }, timeoutMs);
}

PrivateJackServer::~PrivateJackServer()
{
    if (pid > 0)
    {
        ::kill (pid, SIGTERM);
        int status = 0;
        ::waitpid (pid, &status, 0);
    }
}
} // namespace corvane::test
