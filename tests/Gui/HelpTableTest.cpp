/*
 * Tests the help table returned by helpTable and the placeholder filling done by
 * fillHelpPlaceholders. hasNumberedLines decides whether a text holds a numbered list, so the
 * table test can check that lists appear only in the entries meant to have them. The table tests
 * pin the entry count, the key order, that the table is built only once, and a few known entries,
 * and they check each text for mark-up, spacing, its single address and the allowed placeholder
 * spellings. The last test traces placeholder filling for both product names.
 */
#include "Gui/HelpTable.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace corvane
{
namespace
{
// Scans the lines in order for "1. ", then "2. ", and so on, skipping lines that do not start with
// the next number. For example, "1. a", "x", "2. b" ends with expected 3 and returns true, while a
// lone "2. b" leaves expected at 1 and returns false.
bool hasNumberedLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    int expected = 1;
    for (const auto& line : lines)
        if (line.startsWith (juce::String (expected) + ". "))
            ++expected;
    return expected > 2; // at least "1. " and "2. " in order
}
} // namespace

// Iteration yields keys 0 through 89 in ascending order, and each entry carries its own key as id,
// with a title and a text that are both non-empty.
TEST (HelpTable, HoldsNinetyEntriesKeyedByTheirIds)
{
    const auto& table = helpTable();
    ASSERT_EQ (table.size(), 90u);
    int expectedId = 0;
    for (const auto& [key, entry] : table)
    {
        EXPECT_EQ (key, expectedId++);
        EXPECT_EQ (entry.id, key);
        EXPECT_TRUE (entry.title.isNotEmpty()) << key;
        EXPECT_TRUE (entry.text.isNotEmpty()) << key;
    }
    // Two calls return the same object, which is how "built once" is checked.
    EXPECT_EQ (&table, &helpTable()); // built once

    // Entries 53 and 54 share their title and their unused text; 58 and 59 differ only in how the
    // placeholder is capitalised, which selects a different fill.
    EXPECT_EQ (table.at (53).title, table.at (54).title);
    EXPECT_EQ (table.at (53).text, "Not used in application");
    EXPECT_EQ (table.at (54).text, table.at (53).text);
    EXPECT_EQ (table.at (60).text, table.at (63).text);
    EXPECT_EQ (table.at (58).title, "%Instrument%/Amp");
    EXPECT_EQ (table.at (59).title, "%instrument%/Amp");
    EXPECT_EQ (table.at (9).title, "About Tarnwick & Corvane");
    EXPECT_EQ (table.at (89).title, "Keyboard");
}

TEST (HelpTable, TextsArePlainWithListsAddressesAndPlaceholdersWhereTheyBelong)
{
    // listed holds the ids whose texts carry a numbered list; addressed holds the ids that carry
    // exactly one address.
    const std::set<int> listed { 6, 7, 8, 11, 14 }, addressed { 4, 9, 18, 52, 76 };
    // Matches % followed by non-%, non-blank characters and another %, so "%product%" matches
    // while "50 % or 60 %" does not.
    const std::regex placeholder ("%[^%\\s]*%");
    for (const auto& [id, entry] : helpTable())
    {
        SCOPED_TRACE (id);
        const auto& text = entry.text;
        // The text must contain none of CR, tab, angle brackets, square brackets, asterisk, hash
        // or backtick.
        EXPECT_FALSE (text.containsAnyOf ("\r\t<>[]*#`")) << "no CR, tab or mark-up";
        EXPECT_FALSE (text.contains ("\n\n\n")) << "paragraphs are split by one empty line";
        // No leading or trailing whitespace is allowed.
        EXPECT_EQ (text, text.trim());
        EXPECT_EQ (hasNumberedLines (text), listed.count (id) == 1);

        const auto domain = text.indexOf ("vennor.example");
        EXPECT_EQ (domain >= 0, addressed.count (id) == 1);
        if (domain >= 0)
        {
            EXPECT_EQ (text.indexOf (domain + 1, "vennor.example"), -1) << "one address per text";
            // The address ends at a blank, comma, semicolon, line feed or the end, never at a full stop.
            const auto rest = text.substring (domain);
            const auto end = rest.indexOfAnyOf (" ,;\n");
            const auto address = end < 0 ? rest : rest.substring (0, end);
            EXPECT_FALSE (address.endsWithChar ('.')) << address;
            // The address is the domain alone, or the domain followed by one slash and lower-case
            // letters.
            EXPECT_TRUE (std::regex_match (address.toStdString(), std::regex ("vennor\\.example(/[a-z]+)?")))
                << address;
        }

        // Checks the title and the text alike; only the three placeholder spellings are allowed.
        for (const auto& field : { entry.title.toStdString(), text.toStdString() })
            for (auto it = std::sregex_iterator (field.begin(), field.end(), placeholder); it != std::sregex_iterator(); ++it)
                EXPECT_TRUE (it->str() == "%product%" || it->str() == "%instrument%" || it->str() == "%Instrument%")
                    << it->str();
    }
    // These two addresses close their texts, so nothing follows them, not even a full stop.
    EXPECT_TRUE (helpTable().at (4).text.endsWith ("vennor.example/daw"));
    EXPECT_TRUE (helpTable().at (76).text.endsWith ("vennor.example/plugins"));
}

// Each case gives a text, the product and instrument names, and the expected result.
TEST (HelpTable, PlaceholdersFollowTheEdition)
{
    struct Case
    {
        const char* text;
        const char* product;
        const char* instrument;
        const char* expected;
    };
    for (const auto& c : {
             // "%Instrument%" takes the instrument name as given, while "%instrument%" gives "bass
             // guitar" for Bass and "guitar" for Guitar. Every occurrence is replaced, and other
             // capitalisations such as "%PRODUCT%" are left untouched.
             Case { "%Instrument%/Amp", "Corvane", "Bass", "Bass/Amp" },
             Case { "%instrument%/Amp", "Corvane", "Bass", "bass guitar/Amp" },
             Case { "%Instrument%/Amp", "Tarnwick", "Guitar", "Guitar/Amp" },
             Case { "%instrument%/Amp", "Tarnwick", "Guitar", "guitar/Amp" },
             Case { "%product% plays; %product% listens", "Corvane", "Bass", "Corvane plays; Corvane listens" },
             Case { "%instrument% and %instrument%: %Instrument%", "Corvane", "Bass",
                    "bass guitar and bass guitar: Bass" },
             Case { "%PRODUCT% %Product%", "Corvane", "Bass", "%PRODUCT% %Product%" },
         })
        EXPECT_EQ (fillHelpPlaceholders (c.text, c.product, c.instrument), c.expected) << c.text;
}
} // namespace corvane
