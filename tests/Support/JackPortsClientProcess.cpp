/*
 * Starts the JACK client helper as a child with pipes on its stdin and stdout, then talks to it
 * one line at a time. writeLine sends a command. readLine gathers bytes into pending and hands
 * back whole lines. waitForEnd reaps the child once and keeps its status. Closing toChild tells
 * the child to end: stop does that and then waits, and the destructor calls stop, so a second stop
 * only returns the saved status.
 */
#include "Support/JackPortsClientProcess.h"

#include "Support/ChildProcess.h"
#include "Support/WaitWithMessageLoop.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace corvane::test
{
namespace
{
/** This process's environment with the changes made: names compared exactly,
    as the C library does. */
std::vector<std::string> childEnvironment (const juce::StringPairArray& changes)
{
    const auto& names = changes.getAllKeys();
    std::vector<std::string> result;
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        const auto name = juce::String (text.substr (0, text.find ('=')));
        if (! names.contains (name))
            result.push_back (text);
    }
    // Every name in changes is dropped from the inherited environment, and only the non-empty ones
    // are added back: with LD_LIBRARY_PATH=/x and JACK_DEFAULT_SERVER empty, the child gets the
    // new LD_LIBRARY_PATH and no JACK_DEFAULT_SERVER at all.
    for (int i = 0; i < names.size(); ++i)
        if (changes.getAllValues()[i].isNotEmpty())
            result.push_back ((names[i] + "=" + changes.getAllValues()[i]).toStdString());
    return result;
}

// Starts with "error:" so that askList never turns a silent child into an empty port list.
constexpr const char* noAnswer = "error: the JACK client gave no answer (it ended, or hangs)";

// The pointers point into texts, which must stay alive and unchanged until execve; the trailing
// null ends the array as execve requires.
std::vector<char*> pointersTo (std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& t : texts)
        pointers.push_back (t.data());
    pointers.push_back (nullptr);
    return pointers;
}
} // namespace

JackPortsClientProcess::JackPortsClientProcess (const juce::File& helper, const juce::StringArray& arguments,
                                                const juce::StringPairArray& environment)
{
    if (! helper.existsAsFile())
        return;

    int input[2], output[2];
    // O_CLOEXEC keeps every pipe end out of the exec'd program except the copies that dup2 puts on
    // stdin and stdout, since dup2 clears the flag on the copy; so once this side closes toChild,
    // no write end is left and the child reads end of file.
    if (::pipe2 (input, O_CLOEXEC) != 0)
        return;
    if (::pipe2 (output, O_CLOEXEC) != 0)
    {
        ::close (input[0]);
        ::close (input[1]);
        return;
    }

    std::vector<std::string> args { helper.getFullPathName().toStdString() };
    for (const auto& a : arguments)
        args.push_back (a.toStdString());
    // argv and the environment are built before the fork, because allocating in the child of a
    // multithreaded process is not async-signal-safe.
    auto argv = pointersTo (args);
    auto variables = childEnvironment (environment);
    auto envp = pointersTo (variables);

    // The client ends with the thread that started it, also when the test
    // process is killed: a card left behind would show in the next test's
    // server. Only async-signal-safe calls follow the fork.
    pid = forkTiedToThisThread (SIGTERM);
    // In the child: a failed execve exits with 127, which stop reports as an unclean end.
    if (pid == 0)
    {
        ::dup2 (input[0], 0);
        ::dup2 (output[1], 1);
        ::execve (args[0].c_str(), argv.data(), envp.data());
        ::_exit (127);
    }

    ::close (input[0]);
    ::close (output[1]);
    // With output[1] closed here, the child holds the only write end of its stdout, so readLine
    // sees end of file as soon as the child exits.
    toChild = input[1];
    fromChild = output[0];
    // A negative pid means the fork failed: both ends are closed, so every later read, write and
    // wait fails and started() is false.
    if (pid < 0)
    {
        ::close (toChild);
        ::close (fromChild);
        toChild = fromChild = -1;
    }
}

JackPortsClientProcess::~JackPortsClientProcess()
{
    stop();
    if (fromChild >= 0)
        ::close (fromChild);
}

bool JackPortsClientProcess::waitUntilReady (int timeoutMs)
{
    juce::String line;
    // A child that cannot reach a server writes its reason to stderr and exits, which ends the
    // read with false rather than a line.
    return readLine (line, timeoutMs) && line == "ready";
}

juce::String JackPortsClientProcess::ask (const juce::String& command, int timeoutMs)
{
    juce::String answer;
    if (! writeLine (command) || ! readLine (answer, timeoutMs))
        return noAnswer;
    return answer;
}

juce::StringArray JackPortsClientProcess::askList (const juce::String& command, int timeoutMs)
{
    const auto answer = ask (command, timeoutMs);
    // An empty answer is a real empty list, such as a port without connections; an error stays a
    // single element, which no list of port names equals.
    if (answer.isEmpty())
        return {};
    if (answer.startsWith ("error:"))
        return juce::StringArray (answer);
    return juce::StringArray::fromTokens (answer, "\t", "");
}

bool JackPortsClientProcess::stop (int timeoutMs)
{
    if (toChild >= 0)
    {
        ::close (toChild);
        toChild = -1;
    }
    const int status = waitForEnd (timeoutMs);
    // A timeout kills the child and gives -1, so a hang also reads as an unclean end.
    return status >= 0 && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

juce::String JackPortsClientProcess::runOnce (const juce::File& helper, const juce::String& command,
                                              const juce::StringPairArray& environment, int timeoutMs)
{
    JackPortsClientProcess child (helper, { "--once", command }, environment);
    juce::String answer;
    // The child exits by itself after its one answer; stop only closes its unused input and
    // requires exit code 0, which --once also gives for an "error:" answer.
    if (! child.readLine (answer, timeoutMs) || ! child.stop (timeoutMs))
        return noAnswer;
    return answer;
}

bool JackPortsClientProcess::readLine (juce::String& line, int timeoutMs)
{
    if (fromChild < 0)
        return false;
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        // pending may still hold a line left over from the last read, which is returned before any
        // wait.
        const auto end = pending.find ('\n');
        if (end != std::string::npos)
        {
            line = juce::String::fromUTF8 (pending.data(), (int) end);
            pending.erase (0, end + 1);
            return true;
        }
        // The counter is unsigned, so the difference stays right across a wrap; each poll waits
        // only for the time left, and a poll that times out comes back to this check and ends the
        // call.
        const auto waited = (int) (juce::Time::getMillisecondCounter() - start);
        if (waited >= timeoutMs)
            return false;
        pollfd ready { fromChild, POLLIN, 0 };
        const int polled = ::poll (&ready, 1, timeoutMs - waited);
        if (polled < 0 && errno != EINTR)
            return false;
        if (polled <= 0)
            continue;
        char buffer[4096];
        const auto got = ::read (fromChild, buffer, sizeof (buffer));
        // End of file means the child closed its stdout, normally by exiting; EINTR and EAGAIN
        // only retry.
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            return false; // the child ended
        if (got > 0)
            pending.append (buffer, (size_t) got);
    }
}

bool JackPortsClientProcess::writeLine (const juce::String& line)
{
    if (toChild < 0)
        return false;
    const auto text = line.toStdString() + "\n";

    // A child that has ended must fail the write, not kill the test with
    // SIGPIPE: held back on this thread, and taken if it came.
    sigset_t pipeSignal, previous;
    ::sigemptyset (&pipeSignal);
    ::sigaddset (&pipeSignal, SIGPIPE);
    ::pthread_sigmask (SIG_BLOCK, &pipeSignal, &previous);

    bool written = true;
    for (size_t done = 0; done < text.size();)
    {
        const auto n = ::write (toChild, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            written = false;
            break;
        }
        done += (size_t) n;
    }

    if (! written)
    {
        // A blocked SIGPIPE from the failed write would stay pending and arrive as soon as the
        // mask is restored; taking it here with a zero timeout removes it first.
        const timespec noWait {};
        ::sigtimedwait (&pipeSignal, nullptr, &noWait);
    }
    ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);
    return written;
}

int JackPortsClientProcess::waitForEnd (int timeoutMs)
{
    if (pid <= 0)
        return -1;
    // Once reaped, the pid is no longer this child's, so the saved status is returned instead of
    // waiting again.
    if (reaped)
        return exitStatus;

    int status = 0;
    // On timeout the child is killed and waited for without a bound, so no zombie is left, and -1
    // marks the end as a hang.
    if (! waitWithoutMessageLoop ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, timeoutMs))
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
        reaped = true;
        return exitStatus = -1;
    }
    reaped = true;
    return exitStatus = status;
}
} // namespace corvane::test
