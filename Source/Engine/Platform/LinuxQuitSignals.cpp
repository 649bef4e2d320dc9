/*
 * Turns SIGINT and SIGTERM into a flag for quitRequested: install points both at a handler that
 * sets the flag and restores both default actions, so a second signal ends the process.
 */
#include "Engine/Platform/LinuxQuitSignals.h"

#include <atomic>
#include <csignal>

namespace corvane
{
namespace
{
std::atomic<bool> requested { false };
static_assert (std::atomic<bool>::is_always_lock_free, "the flag is set inside a signal handler");

void restoreDefault (int signalNumber)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset (&action.sa_mask);
    sigaction (signalNumber, &action, nullptr);
}

void onQuitSignal (int)
{
    // Only an atomic store happens in the handler, hence the lock-free check above.
    requested.store (true);
    restoreDefault (SIGINT);
    restoreDefault (SIGTERM);
}
} // namespace

void LinuxQuitSignals::install()
{
    requested.store (false);
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

bool LinuxQuitSignals::quitRequested() noexcept { return requested.load(); }
} // namespace corvane
