#include "Support/PrivateJackServer.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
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
    // A minute covers the longest test that holds a server; past it, start anyway.
    oneAtATime.enter (60000);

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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn (&pid, jackd.getFullPathName().toRawUTF8(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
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
