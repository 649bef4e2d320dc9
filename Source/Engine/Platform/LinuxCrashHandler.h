#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Writes a crash report into the log when the process dies of a fatal signal
    (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS) or an uncaught exception.

    The report is "Crash:", the crashing thread's backtrace (one frame per line, in
    backtrace_symbols_fd's form) and the last status text the controller gave. It is
    written only while a log path is set (between the log's opening and the
    controller's shut-down), and at most once per process.

    The handler runs inside a signal handler, possibly after the heap was corrupted,
    so it allocates nothing, takes no lock and writes only with write(2) (and
    pwrite to mend the report, below). It opens the log by its path at crash time:
    the log's start-up trim replaces the file by a rename, so a descriptor opened
    earlier would write into the old file. The report goes out in one write; the
    log's own writer does not append but positions its stream first, so a line it
    was writing at that moment may land on top of the report: the handler waits
    5 ms, reads the report back and writes it over that line again (up to 3 times). The path
    and the status text are kept in fixed buffers, two each behind an atomic index,
    so the handler never reads a half-written text. The handler runs on an alternate
    stack (a stack overflow still gets its report), then restores the default action
    and raises the signal again, which ends the process.

    install, setLogFile and setStatusText: message thread (one writer).
    The handler: whichever thread crashed.
*/
class LinuxCrashHandler
{
public:
    /** Instead of the report: a process that must end quietly on a crash (a
        child that loads untrusted code) gives an action of its own, which runs
        inside the signal handler and must end the process there (_exit). */
    using CrashAction = void (*)() noexcept;

    /** Installs the signal handlers and the terminate handler. Loads the unwinder
        now (its first use allocates), so a crash never has to. Repeated calls
        install nothing more; each sets the action (none: the report). */
    static void install (CrashAction action = nullptr);

    /** The log to append the report to; an empty File means none (nothing is
        written on a crash). Paths longer than the fixed buffer are refused like none. */
    static void setLogFile (const juce::File& logFile);

    /** The line written after the backtrace, e.g. the audio system's status; cut to
        the fixed buffer. Line breaks inside it are kept as they are. */
    static void setStatusText (const juce::String& text);

    /** The report itself, written to the log now, without the once-only guard.
        Allocates nothing; safe inside a signal handler. */
    static void writeReport() noexcept;

    static constexpr int maxPathBytes = 4096;
    static constexpr int maxStatusBytes = 2048;
};
} // namespace corvane
