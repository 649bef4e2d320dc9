#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Follows the central controller: patch changes, program changes and leveled
    log messages. Every default does nothing. Observers add themselves with
    TarnwickInterface::addObserver and remove themselves before they go.

    Message thread.
*/
class TarnwickInterfaceObserver
{
public:
    virtual ~TarnwickInterfaceObserver() = default;

    /** A patch was applied. */
    virtual void patchChanged() {}

    /** A MIDI program change chose the patch that loads after a short countdown. */
    virtual void programChangeReceived (const juce::String& pendingPatchName) {}

    /** A leveled engine message: 0 info, 1 warning, 2 error, 3 notification, 4 comment. */
    virtual void messageLogged (int level, const juce::String& text) {}
};
} // namespace corvane
