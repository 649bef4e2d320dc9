#pragma once

#include "Engine/Platform/Platform.h"

#include <optional>
#include <sys/types.h>

namespace corvane
{
/** The Platform of Linux desktops.

    Name "Linux", desktop screen class 3, recording always permitted, the message
    thread as the framework knows it, and the monotonic clock (nanoseconds) as the
    high-resolution counter. Loading native code by path is not offered.

    The machine identifier is 32 pseudo-random bytes in the framework's base-64 text
    ("32." and 43 characters). The generator's seed must be stable for one machine
    and user without being stored anywhere:
    - the birth time of the user's home folder in ms since 1970 (the change time
      would not do: it moves whenever an entry of the folder changes);
    - where the file system keeps no birth time, a hash of /etc/machine-id together
      with the user id, so every user of a machine still gets an identifier of their own;
    - where neither exists, 0, which still yields a valid identifier.

    Construction and the identifier: message thread. Counter reads: any thread.
*/
class LinuxPlatform : public Platform
{
public:
    /** Seeds the identifier from this machine and user. */
    LinuxPlatform();

    /** Seeds the identifier with the given value (tests, or a caller that knows better). */
    explicit LinuxPlatform (juce::int64 machineIdSeed);

    juce::String getName() const override { return "Linux"; }
    bool isMessageThread() const override;
    juce::int64 getHighResolutionTicks() const override;
    juce::int64 getHighResolutionTicksPerSecond() const override;
    int getScreenClass() const override { return 3; }
    juce::String getMachineId() const override { return machineId; }
    /** Not done here: windows are parented through the framework's own window peers,
        and the engine library stays free of windowing code. Always false. */
    bool setNativeParent (void*, void*) override { return false; }

    /** The identifier text for a seed: four 64-bit draws of juce::Random(seed), each
        made of two 32-bit draws with the first in the high half, each stored least
        significant byte first, as base-64 text of the 32 bytes. */
    static juce::String makeMachineId (juce::int64 seed);

    /** The seed for this machine and user, by the order of sources above. */
    static juce::int64 seedForThisMachine();

    /** The same choice over given sources: the home folder's birth time, else the
        machine-id file with the user id, else 0. */
    static juce::int64 seedFrom (const juce::File& homeFolder, const juce::File& machineIdFile, uid_t userId);

    /** The folder's birth time in ms since 1970, or nothing when the file system does not keep one. */
    static std::optional<juce::int64> birthTimeSeed (const juce::File& folder);

    /** A hash of the machine-id file's text and the user id, or nothing when the file is missing or empty. */
    static std::optional<juce::int64> machineIdFileSeed (const juce::File& machineIdFile, uid_t userId);

private:
    juce::String machineId;
};
} // namespace corvane
