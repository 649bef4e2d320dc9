#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace corvane
{
class VorlanEngine;
class VorlanPlayer;
class VorlanFrame;

/** Follows a VorlanEngine from the interface side.

    Everything arrives on the message thread from
    VorlanEngine::dispatchToObservers, except logMessage, which runs on the
    thread that logs (the device-start thread for the engine's prepare line).
    Every default does nothing.

    The owner sets `engine` before registering the observer with
    VorlanEngine::addObserver; the destructor then unregisters it.
*/
class VorlanEngineObserver
{
public:
    /** A posted object (for instance a recorded Track), counted. */
    using PostedMessage = juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>;

    VorlanEngineObserver() = default;

    /** An observer that also wants media events. */
    explicit VorlanEngineObserver (bool wantsMedia) : wantsPlayerEvents (true), wantsMediaEvents (wantsMedia) {}

    virtual ~VorlanEngineObserver();

    virtual void transportStopping() {}
    virtual void transportStopped() {}
    virtual void transportStarting() {}
    virtual void transportStarted() {}
    virtual void messagePosted (PostedMessage message) {}
    virtual void logMessage (int level, const juce::String& text) {}
    virtual void playerFrame (VorlanPlayer& player, const VorlanFrame& frame) {}
    virtual void playerMidiMessage (VorlanPlayer& player, const juce::MidiMessage& message) {}
    virtual void playerValues (VorlanPlayer& player, juce::int64 a, juce::int64 b, juce::int64 c) {}

    VorlanEngine* engine = nullptr;
    bool wantsPlayerEvents = true;
    bool wantsMediaEvents = false;

private:
    JUCE_DECLARE_NON_COPYABLE (VorlanEngineObserver)
};
} // namespace corvane
