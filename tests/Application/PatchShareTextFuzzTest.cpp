/*
 * Fuzzes the share-code intake of the controller of test::ShareTextFixture. SetUp builds a
 * well-filled rack, keeps its share code in code and saves that state as the patch "Base".
 * candidate then makes, by turns, single-character mutations of code, mangled copies of it, random
 * texts in the base64 alphabet, and codes built from plausibleValues. One test feeds these to
 * applyShareCode and requires every refused code to leave the snapshot unchanged. The other feeds
 * whole share texts through the queue and tick and requires every patch file to lie inside the
 * patches folder, and none to be written for codes that did not apply. After each applied code the
 * tests reload "Base".
 */
#include "Application/ModuleFactory.h"
#include "Application/ShareModuleRecords.h"
#include "Application/ShareTextFixture.h"
#include "Effects/Convolution/ConvolverEffect.h"
#include "Support/InputMangler.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane
{
namespace
{
using test::shareCodeOf;

// The 64 base64 characters plus '=' padding, 65 in all, indexed with random() % 65.
const juce::String base64Alphabet ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=");

/** A text damaged as test::mangle damages bytes; every byte becomes one
    character (those above 127 the Latin-1 ones, so texts stay valid Unicode). */
juce::String mangled (const juce::String& text, int round, std::mt19937& random, const std::string& fragment)
{
    juce::String result;
    for (auto byte : test::mangle (text.toStdString(), round, random, fragment))
        result << juce::String::charToString (byte == 0 ? (juce::juce_wchar) '*' : (juce::juce_wchar) (std::uint8_t) byte);
    return result;
}

/** Share values that mostly look right: known codes, counts that often match
    the module's, values anywhere in 0..127, sometimes cut short. */
std::vector<int> plausibleValues (std::mt19937& random)
{
    const int slotCodes[] = { 1, 2, 21, 22, 23, 81, 82, 83, 3 };
    const int moduleCodes[] = { 1, 2, 3, 4, 21, 22, 81, 82, 83, 84, 85, 5 };
    const auto pick = [&] (const auto& table) { return table[random() % std::size (table)]; };
    const auto any = [&] { return (int) (random() % 128); };

    // The version is 1 except in one case in eight, and the record count is 0 to 4.
    std::vector<int> values { random() % 8 == 0 ? any() : 1, (int) (random() % 5) };
    for (int record = 0; record < values[1]; ++record)
    {
        const auto slotCode = pick (slotCodes);
        values.push_back (slotCode);
        // Slot codes 23 and 82 take a cabinet record: a kind, a digit count (10 in most cases,
        // otherwise 0 to 11) and that many digits, mostly 0 to 99.
        if (slotCode == 23 || slotCode == 82)
        {
            const auto digits = random() % 4 == 0 ? any() % 12 : 10;
            values.push_back (random() % 3 == 0 ? any() : 1);
            values.push_back (digits);
            for (int i = 0; i < digits; ++i)
                values.push_back (random() % 4 == 0 ? any() : (int) (random() % 100));
            continue;
        }
        const auto moduleCode = pick (moduleCodes);
        const auto name = displayNameOfShareCode (moduleCode);
        const auto module = name.has_value() ? createBuiltInModule (*name) : nullptr;
        // When the module can be built, three times in four the count matches its real parameter
        // count; otherwise it is 0 to 29.
        const auto count = module != nullptr && random() % 4 != 0 ? module->getNumParameters() : any() % 30;
        values.push_back (moduleCode);
        values.push_back (count);
        for (int i = 0; i < count; ++i)
            values.push_back (any());
    }
    // Twelve control values after the records.
    for (int i = 0; i < 12; ++i)
        values.push_back (any());
    // One time in three a marker 2 and random values follow; an extra count of 0 adds nothing.
    if (random() % 3 == 0)
        for (int i = 0, extra = (int) (random() % 10); i < extra; ++i)
            values.push_back (i == 0 ? 2 : any());
    // One time in five the list is cut short; it holds at least fourteen values here, so the
    // modulo is never by zero.
    if (random() % 5 == 0)
        values.resize (random() % values.size());
    return values;
}

class PatchShareTextFuzzTest : public test::ShareTextFixture
{
protected:
    void SetUp() override
    {
        ShareTextFixture::SetUp();
        start (20);
        ASSERT_TRUE (controller->loadPatch ("Rhodes"));
        // More modules in the rack make the base code carry many records for the fuzzing to
        // damage.
        for (const auto& [slot, name] : { std::pair (6, "Chorus"), { 8, "Tube Amp" }, { 9, "Delay" }, { 11, "Flanger" } })
            ASSERT_EQ (controller->loadModule (slot, name, {}), "");
        controller->getSlot (10).setProcessor (new ConvolverEffect ("Cabinet 1", 1, CabinetSeeds[0].seed, false, 0, 0), 0);
        // A gain of 1.5 and a legato of 700 exceed seven bits, so the base code also carries the
        // wide controls behind the marker.
        controller->setInstrumentGain (1.5f);
        controller->setLegato (700);
        const auto text = shareText();
        // The code alone: the text after the first blank without its closing ']'.
        code = text.fromFirstOccurrenceOf (" ", false, false).dropLastCharacters (1);
        // "Base" is the state every test reloads after a code has applied.
        ASSERT_TRUE (controller->savePatch ("Base"));
        ASSERT_TRUE (controller->loadPatch ("Base"));
    }

    /** A mutated share code, a random string or a code of plausible values, by turns. */
    juce::String candidate (int round, std::mt19937& random)
    {
        // round % 4 chooses the kind of candidate, so each kind comes up in every fourth round.
        switch (round % 4)
        {
            case 0:
            {
                auto mutated = code;
                // One to three characters are each replaced with a random alphabet character; code
                // is never empty, so the position modulo is valid.
                for (int i = 0, changes = 1 + (int) (random() % 3); i < changes; ++i)
                    mutated = mutated.replaceSection ((int) (random() % (unsigned) mutated.length()), 1,
                                                      juce::String::charToString (base64Alphabet[(int) (random() % 65)]));
                return mutated;
            }
            case 1: return mangled (code, round / 4, random, "=A*");
            case 2:
            {
                juce::String text;
                // 0 to 29 times 4 or 3 characters, so some texts are not whole quartets and some
                // are empty.
                const auto length = (int) (random() % 30) * (random() % 2 == 0 ? 4 : 3);
                for (int i = 0; i < length; ++i)
                    text << juce::String::charToString (base64Alphabet[(int) (random() % 65)]);
                return text;
            }
            default: return shareCodeOf (plausibleValues (random));
        }
    }

    juce::String code;
};
} // namespace

TEST_F (PatchShareTextFuzzTest, CodesThatDoNotReadLeaveTheRackUntouched)
{
    std::mt19937 random (46);
    int applied = 0, refused = 0;
    for (int round = 0; round < 400; ++round)
    {
        const auto text = candidate (round, random);
        // The whole rack state before the attempt, compared again if the code is refused.
        const auto before = snapshot();
        if (controller->applyShareCode (text))
        {
            ++applied;
            // Reloading "Base" restores the state so the next round starts from the same rack.
            ASSERT_TRUE (controller->loadPatch ("Base"));
        }
        else
        {
            ++refused;
            ASSERT_TRUE (snapshot() == before) << text;
        }
    }
    // Both ways were taken often enough to mean something.
    EXPECT_GT (applied, 40);
    EXPECT_GT (refused, 40);
}

TEST_F (PatchShareTextFuzzTest, TheIntakeWritesOnlyInsideThePatchesFolderAndOnlyForAppliedCodes)
{
    std::mt19937 random (47);
    const auto patchesFolder = patches();
    for (int round = 0; round < 120; ++round)
    {
        // Every fifth name tries to climb out of the patches folder.
        const auto name = juce::String ("Fuzz_") + juce::String (round) + (round % 5 == 0 ? "/../../../x" : "");
        auto text = "[Tarnwick:" + name + " " + candidate (round, random) + "]";
        // Every seventh round mangles the whole text, brackets and colon included.
        if (round % 7 == 0)
            text = mangled (text, round, random, " ]:[");

        const auto before = snapshot();
        const auto filesBefore = patchFilesEverywhere().size();
        controller->getShareTextQueue().push (text);
        controller->tick();
        // Whatever happened, every patch file found anywhere must lie inside the patches folder.
        for (const auto& file : patchFilesEverywhere())
            ASSERT_TRUE (file.isAChildOf (patchesFolder)) << file.getFullPathName();
        // An unchanged rack means the code did not apply, and then no patch file may have been
        // written.
        if (snapshot() == before)
            ASSERT_EQ (patchFilesEverywhere().size(), filesBefore) << text;
        else
            ASSERT_TRUE (controller->loadPatch ("Base"));
    }
}
} // namespace corvane
