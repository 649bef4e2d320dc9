#include "Engine/Platform/LinuxCrashHandler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <ctime>
#include <unistd.h>

namespace corvane
{
namespace
{
/** A text kept for the signal handler: the writer fills the idle buffer and then
    publishes it, so a reader sees a whole text, old or new. One writer. */
template <int capacity>
class PublishedText
{
public:
    bool set (const juce::String& text, bool refuseLonger)
    {
        const auto next = 1 - current.load (std::memory_order_relaxed);
        auto& buffer = buffers[(size_t) next];
        const auto bytes = text.getNumBytesAsUTF8();
        if (bytes >= (size_t) capacity && refuseLonger)
            return false;
        const auto used = std::min (bytes, (size_t) capacity - 1);
        std::memcpy (buffer.data(), text.toRawUTF8(), used);
        buffer[used] = '\0';
        current.store (next, std::memory_order_release);
        return true;
    }

    void clear()
    {
        const auto next = 1 - current.load (std::memory_order_relaxed);
        buffers[(size_t) next][0] = '\0';
        current.store (next, std::memory_order_release);
    }

    const char* get() const noexcept { return buffers[(size_t) current.load (std::memory_order_acquire)].data(); }

private:
    std::array<std::array<char, (size_t) capacity>, 2> buffers {};
    std::atomic<int> current { 0 };
};

PublishedText<LinuxCrashHandler::maxPathBytes> logPath;
PublishedText<LinuxCrashHandler::maxStatusBytes> statusText;
std::atomic<bool> reported { false };
std::atomic<bool> installed { false };
std::atomic<LinuxCrashHandler::CrashAction> crashAction { nullptr };

constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS };
constexpr int maxFrames = 128;

// The alternate stack: static, so that installing it allocates nothing either.
alignas (16) char alternateStack[1 << 16];

// The report is composed here and written in one piece: the log's writer positions
// its stream at the end before it writes (it does not append), so a line it is
// writing at the moment of the crash lands at the old end. Static, as nothing may
// be allocated.
char report[1 << 16];
size_t reportLength = 0;
int framesPipe[2] = { -1, -1 };

void append (const char* text, size_t length) noexcept
{
    length = std::min (length, sizeof (report) - reportLength);
    std::memcpy (report + reportLength, text, length);
    reportLength += length;
}

void appendLine (const char* text) noexcept
{
    append (text, std::strlen (text));
    append ("\r\n", 2);
}

/** The first backtrace loads the unwinder library, which allocates: done here,
    ahead of any report. */
void loadUnwinder() noexcept
{
    void* frames[1];
    ::backtrace (frames, 1);
}

bool openFramesPipe() noexcept
{
    return framesPipe[0] >= 0 || ::pipe2 (framesPipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

/** backtrace_symbols_fd writes only to a descriptor: a pipe brings its lines into
    the report. Its 64 KiB hold the deepest backtrace kept; a full pipe drops lines
    rather than blocking. */
void appendBacktrace() noexcept
{
    if (! openFramesPipe())
        return;
    void* frames[maxFrames];
    ::backtrace_symbols_fd (frames, ::backtrace (frames, maxFrames), framesPipe[1]);
    for (;;)
    {
        const auto space = sizeof (report) - reportLength;
        const auto got = ::read (framesPipe[0], report + reportLength, space);
        if (got <= 0)
            break;
        reportLength += (size_t) got;
    }
}

bool writeAll (int fd, const char* text, size_t length) noexcept
{
    while (length > 0)
    {
        const auto written = ::write (fd, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text += written;
        length -= (size_t) written;
    }
    return true;
}

/** Whether the log still holds the report at its offset. */
bool reportIntact (int fd, off_t offset) noexcept
{
    static char readBack[sizeof (report)];
    return ::pread (fd, readBack, reportLength, offset) == (ssize_t) reportLength
           && std::memcmp (readBack, report, reportLength) == 0;
}

void reportOnce() noexcept
{
    if (const auto action = crashAction.load())
        action();
    if (! reported.exchange (true))
        LinuxCrashHandler::writeReport();
}

void onFatalSignal (int signalNumber, siginfo_t*, void*)
{
    const auto savedErrno = errno;
    reportOnce();
    // SA_RESETHAND already restored the default action; the signal is blocked
    // until this handler returns, so the raised one ends the process right after.
    // A fault re-executes its instruction and ends it the same way.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset (&defaultAction.sa_mask);
    sigaction (signalNumber, &defaultAction, nullptr);
    raise (signalNumber);
    errno = savedErrno;
}

[[noreturn]] void onTerminate()
{
    reportOnce();
    std::abort(); // its SIGABRT finds the report written and only ends the process
}
} // namespace

void LinuxCrashHandler::install (CrashAction actionInstead)
{
    crashAction.store (actionInstead);
    if (installed.exchange (true))
        return;

    loadUnwinder();
    openFramesPipe();

    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof (alternateStack);
    sigaltstack (&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset (&action.sa_mask);
    for (auto signalNumber : fatalSignals)
        sigaction (signalNumber, &action, nullptr);

    std::set_terminate (onTerminate);
}

void LinuxCrashHandler::setLogFile (const juce::File& logFile)
{
    if (logFile == juce::File() || ! logPath.set (logFile.getFullPathName(), true))
        logPath.clear();
    else
        loadUnwinder(); // a report written without install() allocates nothing either
}

void LinuxCrashHandler::setStatusText (const juce::String& text) { statusText.set (text, false); }

void LinuxCrashHandler::writeReport() noexcept
{
    const char* path = logPath.get();
    if (path[0] == '\0')
        return;
    const int fd = ::open (path, O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;

    reportLength = 0;
    appendLine ("Crash:");
    appendBacktrace();
    appendLine (statusText.get());

    if (writeAll (fd, report, reportLength))
    {
        // A line that the log's writer had positioned before this write lands on
        // top of the report a moment later. Give it that moment, then put the
        // report back over it (the line is lost, the report is not).
        const auto offset = ::lseek (fd, 0, SEEK_CUR) - (off_t) reportLength;
        for (int attempt = 0; attempt < 3 && offset >= 0; ++attempt)
        {
            const timespec pause { 0, 5'000'000 };
            ::nanosleep (&pause, nullptr);
            if (reportIntact (fd, offset))
                break;
            const int patch = ::open (path, O_WRONLY | O_CLOEXEC);
            if (patch < 0)
                break;
            [[maybe_unused]] const auto restored = ::pwrite (patch, report, reportLength, offset);
            ::close (patch);
        }
    }
    ::close (fd);
}
} // namespace corvane
