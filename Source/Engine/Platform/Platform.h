#pragma once

#include "Engine/Platform/PlatformObserver.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace corvane
{
/** The few services that differ between operating systems: name, message-thread
    test, a high-resolution counter, the screen class that selects the interface
    layout, a stable machine identifier, native window parenting and the recording
    permission.

    Owned by the engine, which creates it first. It also records which
    PlatformObservers registered (each at most once); nothing is sent through that
    set, owners call their observers' activation handlers directly.

    Threads: message thread, except the counter reads, which the engine clock makes
    wherever it runs (they are safe on any thread).
*/
class Platform
{
public:
    virtual ~Platform() = default;

    /** Registers an observer; a second registration of the same one is ignored. */
    void addObserver (PlatformObserver* observer);
    void removeObserver (PlatformObserver* observer);
    void removeAllObservers() { observers.clear(); }

    bool isObserving (const PlatformObserver* observer) const;
    int getNumObservers() const { return (int) observers.size(); }

    /** The operating system's name, e.g. "Linux". */
    virtual juce::String getName() const = 0;

    /** Whether the calling thread is the framework's message thread. */
    virtual bool isMessageThread() const = 0;

    /** The high-resolution counter now; 0 when it cannot be read. Any thread. */
    virtual juce::int64 getHighResolutionTicks() const = 0;

    /** Counter ticks per second; 0 when it cannot be read. Any thread. */
    virtual juce::int64 getHighResolutionTicksPerSecond() const = 0;

    /** Interface layout class: 3 is the desktop; 1 and 2 are smaller screens. */
    virtual int getScreenClass() const = 0;

    /** The machine identifier text (the same on every run for one machine and user). */
    virtual juce::String getMachineId() const = 0;

    /** Makes the native child window a child of the native parent window. */
    virtual bool setNativeParent (void* nativeParent, void* nativeChild) = 0;

    /** False where the system forbids recording; the interface then says so. */
    virtual bool hasRecordPermission() const { return true; }

private:
    std::vector<PlatformObserver*> observers;
};
} // namespace corvane
