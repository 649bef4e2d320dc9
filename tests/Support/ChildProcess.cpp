#include "Support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvane::test
{
std::string ChildProcess::Outcome::describe() const
{
    if (! finished)
        return "child did not finish in time";
    if (exited)
        return "child exited with " + std::to_string (exitCode);
    return "child ended by signal " + std::to_string (signal);
}

int forkTiedToThisThread (int deathSignal)
{
    const auto parent = ::getpid();
    const auto child = ::fork();
    if (child == 0)
    {
        // A parent that died before the signal was set shows as a changed parent id.
        ::prctl (PR_SET_PDEATHSIG, deathSignal);
        if (::getppid() != parent)
            ::_exit (126);
    }
    return (int) child;
}

ChildProcess::ChildProcess (std::function<void()> body)
{
    std::fflush (nullptr);
    // Ends with the test, and so does a program the child goes on to execute.
    processId = forkTiedToThisThread (SIGKILL);
    if (processId == 0)
    {
        // An exception must not climb back into the test framework of the child:
        // leaving a noexcept function with one ends in std::terminate, as an
        // uncaught exception would.
        [&body]() noexcept { body(); }();
        ::_exit (0);
    }
}

ChildProcess::~ChildProcess()
{
    if (processId > 0 && ! reaped)
    {
        ::kill (processId, SIGKILL);
        int status = 0;
        ::waitpid (processId, &status, 0);
    }
}

ChildProcess::Outcome ChildProcess::reap (int status)
{
    reaped = true;
    last.finished = true;
    last.exited = WIFEXITED (status);
    last.exitCode = last.exited ? WEXITSTATUS (status) : -1;
    last.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
    return last;
}

bool ChildProcess::isRunning()
{
    if (processId <= 0 || reaped)
        return false;
    int status = 0;
    if (::waitpid (processId, &status, WNOHANG) == processId)
    {
        reap (status);
        return false;
    }
    return true;
}

void ChildProcess::sendSignal (int signalNumber)
{
    if (processId > 0 && ! reaped)
        ::kill (processId, signalNumber);
}

ChildProcess::Outcome ChildProcess::wait (int timeoutMs)
{
    if (processId <= 0)
        return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (isRunning())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill (processId, SIGKILL);
            int status = 0;
            ::waitpid (processId, &status, 0);
            reaped = true;
            last = {};
            return last;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return last;
}

ChildProcess::Outcome ChildProcess::run (std::function<void()> body, int timeoutMs)
{
    ChildProcess child (std::move (body));
    return child.wait (timeoutMs);
}
} // namespace corvane::test
