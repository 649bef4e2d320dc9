/*
 * Exercises the Linux platform layer: its fixed answers, its observer list, its message-thread
 * check, its nanosecond tick counter, and the machine identifier with the seed sources behind it.
 * The identifier comes from a 64-bit seed. A juce::Random seeded with it yields four 64-bit draws,
 * which are stored low byte first and base64-encoded with juce::MemoryBlock's size prefix. The
 * seed is taken first from a folder's birth time, then from a machine-id file combined with a user
 * id, and is zero when neither is available. Checks that depend on the file system skip or branch
 * when the file system keeps no birth time.
 */
#include "Engine/Platform/LinuxPlatform.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace corvane
{
TEST (LinuxPlatform, AnswersAsADesktopThatMayRecord)
{
    // The seed is passed explicitly, and the recipe check further down shows that this seed alone
    // decides the identifier.
    LinuxPlatform platform (0);
    EXPECT_EQ (platform.getName(), "Linux");
    EXPECT_EQ (platform.getScreenClass(), 3);
    EXPECT_TRUE (platform.hasRecordPermission());
    // With null arguments, setNativeParent reports failure instead of attaching anything.
    EXPECT_FALSE (platform.setNativeParent (nullptr, nullptr));
}

TEST (LinuxPlatform, KeepsEachObserverOnce)
{
    LinuxPlatform platform (0);
    PlatformObserver engine, controller;
    platform.addObserver (&engine);
    // The second add of the same observer must not create another entry, so the count below is 2,
    // not 3.
    platform.addObserver (&engine);
    platform.addObserver (&controller);
    EXPECT_EQ (platform.getNumObservers(), 2);

    // Removing one observer leaves the other one registered.
    platform.removeObserver (&engine);
    EXPECT_FALSE (platform.isObserving (&engine));
    EXPECT_TRUE (platform.isObserving (&controller));
    platform.removeObserver (&engine); // not registered: no change
    EXPECT_EQ (platform.getNumObservers(), 1);

    platform.removeAllObservers();
    EXPECT_EQ (platform.getNumObservers(), 0);
}

TEST (LinuxPlatform, TellsTheMessageThreadFromOthers)
{
    LinuxPlatform platform (0);
    // The first question creates the message manager on the asking thread.
    EXPECT_TRUE (platform.isMessageThread());
    bool onOtherThread = true;
    // The lambda runs on a thread that did not create the message manager, so it must get false.
    // The join happens before the check, so the flag's write is seen.
    std::thread ([&] { onOtherThread = platform.isMessageThread(); }).join();
    EXPECT_FALSE (onOtherThread);
    // Deleting the instance lets later tests in the same process create the message manager on
    // their own thread.
    juce::MessageManager::deleteInstance();
}

TEST (LinuxPlatform, CounterRunsInNanosecondsWithRealTime)
{
    LinuxPlatform platform (0);
    // 1e9 ticks per second means each tick is one nanosecond.
    EXPECT_EQ (platform.getHighResolutionTicksPerSecond(), 1000000000);
    // Wall readings enclose the counter readings, so the counter can never show more.
    const auto wallBefore = std::chrono::steady_clock::now();
    const auto before = platform.getHighResolutionTicks();
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const auto elapsedTicks = platform.getHighResolutionTicks() - before;
    const auto wallNs = std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - wallBefore).count();
    // 20 ms is 20,000,000 ns. This is a lower bound because sleep_for does not return early.
    EXPECT_GE (elapsedTicks, 20000000);
    EXPECT_LE (elapsedTicks, wallNs);
}

TEST (LinuxPlatform, MachineIdIsStableAndShapedAsBase64OfThirtyTwoBytes)
{
    // Two default-constructed platforms must give the same identifier, so the seed they find for
    // this machine is stable within a run.
    const LinuxPlatform first, second;
    const auto id = first.getMachineId();
    // juce::MemoryBlock::toBase64Encoding writes the byte count, a dot, then one character per 6
    // bits. 32 bytes are 256 bits, which gives 43 characters, and with the 3-character "32."
    // prefix the total is 46.
    EXPECT_EQ (id.length(), 46);
    EXPECT_TRUE (id.startsWith ("32."));
    EXPECT_EQ (id, second.getMachineId());

    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (id));
    EXPECT_EQ (decoded.getSize(), 32u);
}

TEST (LinuxPlatform, MachineIdForAFixedSeedFollowsTheRecipe)
{
    // A zero, a large positive and a negative seed all must follow the same recipe.
    for (const juce::int64 seed : { (juce::int64) 0, (juce::int64) 1234567890123, (juce::int64) -42 })
    {
        SCOPED_TRACE (seed);
        // The framework's 64-bit draw puts the first 32-bit draw in the high half.
        juce::Random random (seed);
        juce::MemoryBlock expected;
        // Four 64-bit draws make up the 32 bytes.
        for (int word = 0; word < 4; ++word)
        {
            const auto value = (juce::uint64) random.nextInt64();
            for (int i = 0; i < 8; ++i)
            {
                // Each draw is written least significant byte first: for 0x0102030405060708, i = 0
                // gives 0x08 and i = 7 gives 0x01.
                const auto byte = (juce::uint8) (value >> (8 * i));
                expected.append (&byte, 1);
            }
        }
        const auto id = LinuxPlatform (seed).getMachineId();
        EXPECT_EQ (id, LinuxPlatform::makeMachineId (seed));
        juce::MemoryBlock decoded;
        ASSERT_TRUE (decoded.fromBase64Encoding (id));
        EXPECT_EQ (decoded, expected);
        // Comparing the encoded text as well fixes the exact string, not only the decoded bytes.
        EXPECT_EQ (id, expected.toBase64Encoding());
    }
    // Different seeds must not collapse to the same identifier.
    EXPECT_NE (LinuxPlatform::makeMachineId (1), LinuxPlatform::makeMachineId (2));
}

TEST (LinuxPlatform, BirthTimeOfAFreshFolderIsNow)
{
    // createTempFile only picks an unused name; the directory itself is made on the next line.
    const auto folder = juce::File::createTempFile ("birth");
    ASSERT_TRUE (folder.createDirectory());
    // The clock is read right after creation, so the birth time can be compared within a 5 s
    // margin.
    const auto now = juce::Time::currentTimeMillis();
    const auto seed = LinuxPlatform::birthTimeSeed (folder);

    // Later entries change the folder's change time, never its birth time.
    folder.getChildFile ("entry").create();
    const auto seedAfterChange = LinuxPlatform::birthTimeSeed (folder);
    folder.deleteRecursively();

    // Once the folder is deleted, the seed must be empty rather than a stale value or zero.
    EXPECT_FALSE (LinuxPlatform::birthTimeSeed (folder).has_value()) << "a missing folder has no birth time";
    // If the file system records no birth time, the comparisons below cannot hold, so only the
    // missing-folder check counts.
    if (! seed.has_value())
        GTEST_SKIP() << "this file system keeps no birth time";
    // The seed is compared against currentTimeMillis, so it is the birth time in milliseconds.
    EXPECT_NEAR ((double) *seed, (double) now, 5000.0);
    EXPECT_EQ (seedAfterChange, seed);
}

TEST (LinuxPlatform, MachineIdFileSeedDependsOnTheFileAndTheUser)
{
    const auto folder = juce::File::createTempFile ("machineid");
    ASSERT_TRUE (folder.createDirectory());
    // Each call writes one file into the scratch folder and returns it.
    const auto write = [&] (const char* name, const char* text) {
        auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    };
    const auto a = write ("a", "0123456789abcdef0123456789abcdef\n");
    const auto aWithoutNewline = write ("a2", "0123456789abcdef0123456789abcdef");
    const auto b = write ("b", "fedcba9876543210fedcba9876543210\n");
    const auto blank = write ("blank", " \n");

    const auto seedA = LinuxPlatform::machineIdFileSeed (a, 1000);
    ASSERT_TRUE (seedA.has_value());
    // A trailing newline must not change the seed, so surrounding whitespace is ignored when the
    // file is read.
    EXPECT_EQ (LinuxPlatform::machineIdFileSeed (aWithoutNewline, 1000), seedA);
    EXPECT_NE (LinuxPlatform::machineIdFileSeed (a, 1001), seedA) << "each user gets an identifier of their own";
    EXPECT_NE (LinuxPlatform::machineIdFileSeed (b, 1000), seedA);
    // A file holding only whitespace gives no seed, just as a missing file does.
    EXPECT_FALSE (LinuxPlatform::machineIdFileSeed (blank, 1000).has_value());
    EXPECT_FALSE (LinuxPlatform::machineIdFileSeed (folder.getChildFile ("missing"), 1000).has_value());
    folder.deleteRecursively();

    // The real machine's seed differs from host to host, so it is only checked for being
    // repeatable.
    EXPECT_EQ (LinuxPlatform::seedForThisMachine(), LinuxPlatform::seedForThisMachine());
}
} // namespace corvane

namespace corvane
{
// seedFrom tries the home folder's birth time, then the machine-id file, and returns the first one
// present.
TEST (LinuxPlatform, SeedFallsBackFromBirthTimeToMachineIdToZero)
{
    const auto folder = juce::File::createTempFile ("seedsources");
    ASSERT_TRUE (folder.createDirectory());
    const auto home = folder.getChildFile ("home");
    home.createDirectory();
    const auto machineId = folder.getChildFile ("machine-id");
    machineId.replaceWithText ("0123456789abcdef0123456789abcdef\n");
    const auto missing = folder.getChildFile ("missing");

    const auto fromFile = LinuxPlatform::machineIdFileSeed (machineId, 1000);
    ASSERT_TRUE (fromFile.has_value());
    EXPECT_EQ (LinuxPlatform::seedFrom (missing, machineId, 1000), *fromFile);
    // With neither source available, the seed falls back to zero.
    EXPECT_EQ (LinuxPlatform::seedFrom (missing, missing, 1000), 0);
    // Whether home has a birth time depends on the file system, so the expected seed is chosen
    // from what birthTimeSeed reports.
    if (const auto birth = LinuxPlatform::birthTimeSeed (home))
        EXPECT_EQ (LinuxPlatform::seedFrom (home, machineId, 1000), *birth);
    else
        EXPECT_EQ (LinuxPlatform::seedFrom (home, machineId, 1000), *fromFile);
    folder.deleteRecursively();
}
} // namespace corvane
