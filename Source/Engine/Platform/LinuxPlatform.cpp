/*
 * Provides the Platform interface on Linux: the message-thread query goes through the framework,
 * the counter is the monotonic clock, and a machine identifier is built once at construction. The
 * default constructor takes its seed from seedForThisMachine, which tries the home folder's birth
 * time, then a hash of the machine-id file with the user id, then 0. makeMachineId turns that seed
 * into 32 pseudo-random bytes as base-64 text.
 */
#include "Engine/Platform/LinuxPlatform.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace corvane
{
namespace
{
/** FNV-1a, 64 bits: fixed and documented, so the seed never changes with a library update. */
struct Fnv1a64
{
    // The FNV-1a 64-bit offset basis. In add, each byte is XORed in and then multiplied by the FNV
    // prime, wrapping modulo 2^64 as unsigned arithmetic does.
    std::uint64_t hash = 0xcbf29ce484222325ull;

    void add (const void* data, size_t numBytes)
    {
        auto* bytes = static_cast<const std::uint8_t*> (data);
        for (size_t i = 0; i < numBytes; ++i)
        {
            hash ^= bytes[i];
            hash *= 0x100000001b3ull;
        }
    }
};
} // namespace

LinuxPlatform::LinuxPlatform() : LinuxPlatform (seedForThisMachine()) {}

LinuxPlatform::LinuxPlatform (juce::int64 machineIdSeed) : machineId (makeMachineId (machineIdSeed)) {}

bool LinuxPlatform::isMessageThread() const
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}

juce::int64 LinuxPlatform::getHighResolutionTicks() const
{
    timespec now {};
    // A failed read gives 0 ticks.
    if (clock_gettime (CLOCK_MONOTONIC, &now) != 0)
        return 0;
    // Nanoseconds: tv_sec 5 and tv_nsec 250 give 5000000250.
    return (juce::int64) now.tv_sec * 1000000000 + now.tv_nsec;
}

juce::int64 LinuxPlatform::getHighResolutionTicksPerSecond() const
{
    timespec resolution {};
    // The value is fixed at 1e9 because the ticks are nanoseconds. clock_getres only confirms that
    // the clock is available, and 0 is returned when it is not.
    return clock_getres (CLOCK_MONOTONIC, &resolution) == 0 ? 1000000000 : 0;
}

juce::String LinuxPlatform::makeMachineId (juce::int64 seed)
{
    juce::Random random (seed);
    std::uint8_t bytes[32];
    for (int word = 0; word < 4; ++word)
    {
        // The cast through uint32 keeps a negative draw from sign-extending into the high half.
        const auto high = (std::uint64_t) (std::uint32_t) random.nextInt();
        const auto low = (std::uint64_t) (std::uint32_t) random.nextInt();
        const auto value = (high << 32) | low;
        // The least significant byte comes first, so byte 0 is the low byte of the second draw.
        for (int i = 0; i < 8; ++i)
            bytes[word * 8 + i] = (std::uint8_t) (value >> (8 * i));
    }
    return juce::MemoryBlock (bytes, sizeof (bytes)).toBase64Encoding();
}

juce::int64 LinuxPlatform::seedForThisMachine()
{
    return seedFrom (juce::File::getSpecialLocation (juce::File::userHomeDirectory), juce::File ("/etc/machine-id"), getuid());
}

juce::int64 LinuxPlatform::seedFrom (const juce::File& homeFolder, const juce::File& machineIdFile, uid_t userId)
{
    // The optional's presence decides, not its value, so a birth time of exactly 0 ms is still
    // used.
    if (auto seed = birthTimeSeed (homeFolder))
        return *seed;
    if (auto seed = machineIdFileSeed (machineIdFile, userId))
        return *seed;
    return 0;
}

std::optional<juce::int64> LinuxPlatform::birthTimeSeed (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return std::nullopt;

    struct statx attributes {};
    // The file system may ignore the STATX_BTIME request, so the returned mask is checked as well.
    if (statx (AT_FDCWD, folder.getFullPathName().toRawUTF8(), AT_STATX_SYNC_AS_STAT, STATX_BTIME, &attributes) != 0
        || (attributes.stx_mask & STATX_BTIME) == 0)
        return std::nullopt;

    // Nanoseconds are truncated to whole milliseconds.
    return (juce::int64) attributes.stx_btime.tv_sec * 1000 + attributes.stx_btime.tv_nsec / 1000000;
}

std::optional<juce::int64> LinuxPlatform::machineIdFileSeed (const juce::File& machineIdFile, uid_t userId)
{
    if (! machineIdFile.existsAsFile())
        return std::nullopt;

    // Trimming makes a file that ends in a newline hash the same as one that does not.
    const auto text = machineIdFile.loadFileAsString().trim();
    if (text.isEmpty())
        return std::nullopt;

    Fnv1a64 hash;
    hash.add (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto user = (std::uint32_t) userId;
    // The user id goes in least significant byte first, so the hash does not depend on the host's
    // byte order.
    const std::uint8_t userBytes[4] = { (std::uint8_t) user, (std::uint8_t) (user >> 8), (std::uint8_t) (user >> 16),
                                        (std::uint8_t) (user >> 24) };
    hash.add (userBytes, sizeof (userBytes));
    return (juce::int64) hash.hash;
}
} // namespace corvane
