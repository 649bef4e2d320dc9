#pragma once

namespace corvane
{
/** Receives the application's activation changes from its owner.

    The engine, the central controller and the main component implement it and
    register with the Platform; every default does nothing. Message thread.
*/
class PlatformObserver
{
public:
    virtual ~PlatformObserver() = default;

    /** The application went to the background. */
    virtual void applicationBackground() {}

    /** The application became active (also once right after the controller is created). */
    virtual void applicationActivated() {}
};
} // namespace corvane
