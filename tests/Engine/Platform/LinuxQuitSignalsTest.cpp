/*
 * Checks two-stage quit handling: the first SIGINT or SIGTERM after LinuxQuitSignals::install only
 * sets a request flag, and a second one ends the process by that signal. Each case runs in a child
 * process so that ending the process does not take the test runner with it. A pipe carries 'r'
 * once the handlers are installed and 'q' once the child sees the flag, which keeps the parent's
 * signals in step with the child.
 */
#include "Engine/Platform/LinuxQuitSignals.h"

#include "Support/ChildProcess.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace corvane
{
namespace
{
/** Reads one byte from the pipe, or 0 after the timeout (a hang's, not a slow child's). */
char readByte (int fd, int timeoutMs = 60000)
{
    // Polling with a timeout before reading means a byte that never arrives fails the test instead
    // of blocking read forever.
    pollfd request { fd, POLLIN, 0 };
    char byte = 0;
    if (::poll (&request, 1, timeoutMs) == 1 && ::read (fd, &byte, 1) == 1)
        return byte;
    return 0;
}
} // namespace

TEST (LinuxQuitSignals, FirstSignalAsksToQuitAndASecondOneEndsTheProcess)
{
    // All four orders of the two signals are run, so either signal can be the one that asks and
    // either can be the one that ends the process.
    const int pairs[][2] = { { SIGINT, SIGINT }, { SIGTERM, SIGTERM }, { SIGINT, SIGTERM }, { SIGTERM, SIGINT } };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (juce::String (pair[0]) + " then " + juce::String (pair[1]));
        int channel[2];
        ASSERT_EQ (::pipe (channel), 0);

        test::ChildProcess child ([&]
                                  {
                                      // The framework's own SIGINT handler comes with the message manager.
                                      juce::MessageManager::getInstance();
                                      // Installing after the message manager exists means these
                                      // handlers, not the framework's, are the ones in place for
                                      // SIGINT.
                                      LinuxQuitSignals::install();
                                      [[maybe_unused]] auto ready = ::write (channel[1], "r", 1);
                                      while (! LinuxQuitSignals::quitRequested())
                                          std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                      [[maybe_unused]] auto asked = ::write (channel[1], "q", 1);
                                      // The child idles here, so only the second signal can end
                                      // it.
                                      for (;;)
                                          ::pause();
                                  });
        // Waiting for 'r' keeps the first signal from arriving before the handlers exist, which
        // would end the child at once.
        ASSERT_EQ (readByte (channel[0]), 'r');
        child.sendSignal (pair[0]);
        EXPECT_EQ (readByte (channel[0]), 'q');
        // The short pause gives a child that wrongly ends on the first signal time to exit before
        // isRunning is checked.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_TRUE (child.isRunning());

        child.sendSignal (pair[1]);
        const auto outcome = child.wait();
        // The child must die from the second signal itself, not exit normally.
        EXPECT_EQ (outcome.signal, pair[1]) << outcome.describe();
        ::close (channel[0]);
        ::close (channel[1]);
    }
}

TEST (LinuxQuitSignals, NoRequestBeforeASignal)
{
    LinuxQuitSignals::install();
    EXPECT_FALSE (LinuxQuitSignals::quitRequested());
    ::signal (SIGINT, SIG_DFL);
    ::signal (SIGTERM, SIG_DFL);
}
} // namespace corvane
