/*
 * Defines both matchers' destructors and checks that an Entry takes 8 bytes.
 */
#include "Engine/Player/MidiMatcher.h"

namespace corvane
{
static_assert (sizeof (DeferredMidiMatcher::Entry) == 8);

MidiMatcher::~MidiMatcher() = default;
DeferredMidiMatcher::~DeferredMidiMatcher() = default;
} // namespace corvane
