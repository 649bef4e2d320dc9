#pragma once

namespace corvane
{
/** The operating system's request to quit: SIGINT and SIGTERM.

    The handler only sets a lock-free flag, which the program's timer reads and
    answers with its normal quit path (recording stored, settings saved). It also
    restores the default action of both signals, so a second SIGINT or SIGTERM ends
    a shut-down that got stuck.

    Install after the framework's message manager exists: it installs a SIGINT
    handler of its own, whose quit would skip the program's quit path.

    install: message thread. quitRequested: any thread.
*/
class LinuxQuitSignals
{
public:
    /** Takes over SIGINT and SIGTERM (again, after an earlier request was answered). */
    static void install();

    /** Whether SIGINT or SIGTERM arrived since install. */
    static bool quitRequested() noexcept;
};
} // namespace corvane
