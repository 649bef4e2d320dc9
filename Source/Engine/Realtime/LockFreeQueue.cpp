#include "Engine/Realtime/LockFreeQueue.h"

#include "Engine/Realtime/QueueCapacities.h"

// The queue is a header-only template; instantiating the element kinds the program
// hands over checks that each of them compiles with it.
namespace corvane
{
template class LockFreeQueue<juce::MidiMessage, QueueCapacities::midiInput>;
template class LockFreeQueue<juce::String, QueueCapacities::scriptOutput>;
template class LockFreeQueue<std::int64_t, QueueCapacities::playerValues>;
template class LockFreeQueue<juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>, QueueCapacities::updateMessages>;
} // namespace corvane
