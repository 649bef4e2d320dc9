/*
 * Both waits share one loop. It looks at the condition, then runs a step, until the unsigned
 * millisecond counter has moved timeoutMs past the start. The step either dispatches messages for
 * up to stepMs on the message thread or sleeps stepMs. After the timeout the loop looks one last
 * time, so a condition that came true during the final step still counts.
 */
#include "Support/WaitWithMessageLoop.h"

#include <juce_events/juce_events.h>

namespace corvane::test
{
namespace
{
constexpr int stepMs = 10;

bool waitInSteps (const std::function<bool()>& condition, int timeoutMs, const std::function<void()>& step)
{
    // The counter difference is unsigned, so the elapsed time stays right even when the counter
    // wraps.
    for (const auto start = juce::Time::getMillisecondCounter();
         juce::Time::getMillisecondCounter() - start < (juce::uint32) timeoutMs;)
    {
        if (condition())
            return true;
        step();
    }
    return condition();
}
} // namespace

bool waitWithMessageLoop (const std::function<bool()>& condition, int timeoutMs)
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    // getInstanceWithoutCreating keeps a wait on a thread with no message manager from creating
    // one.
    const bool onMessageThread = messageManager != nullptr && messageManager->isThisTheMessageThread();
    return waitInSteps (condition, timeoutMs, [onMessageThread]
    {
        // After a quit message the loop returns at once: sleep then instead of spinning.
        if (! onMessageThread || ! juce::MessageManager::getInstance()->runDispatchLoopUntil (stepMs))
            juce::Thread::sleep (stepMs);
    });
}

bool waitWithoutMessageLoop (const std::function<bool()>& condition, int timeoutMs)
{
    return waitInSteps (condition, timeoutMs, [] { juce::Thread::sleep (stepMs); });
}
} // namespace corvane::test
