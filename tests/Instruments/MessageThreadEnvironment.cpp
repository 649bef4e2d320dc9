#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
// Modules with timers (the pad synthesiser) start them in their constructors:
// the message thread has to exist before the first one does, as it does in the
// program, so that a test can later run the loop and receive the callbacks.
struct MessageThread : ::testing::Environment
{
    void SetUp() override { juce::MessageManager::getInstance(); }

    void TearDown() override
    {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new MessageThread());
} // namespace
