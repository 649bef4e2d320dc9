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
PrivateJackServer::PrivateJackServer (const juce::String& serverName) : name (serverName)
{
    const auto jackd = juce::File ("/usr/bin/jackd");
    if (! jackd.existsAsFile())
        return;

    // A long client timeout: on a loaded machine (ctest runs tests side by side)
    // a late callback must not get the client dropped, which stops the blocks.
    std::vector<std::string> args { "jackd", "-n", name.toStdString(), "-r", "-t", "20000",
                                     "-d", "dummy", "-r", "48000", "-p", "256" };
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
