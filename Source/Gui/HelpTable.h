#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace corvane
{
/** One page of the interactive help: its id (the table's key), a title and
    a plain text. Titles and texts may hold the placeholders "%product%",
    "%instrument%" and "%Instrument%", which `fillHelpPlaceholders` replaces
    when the page is shown. */
struct HelpEntry
{
    HelpEntry() = default;
    HelpEntry (int entryId, juce::String entryTitle, juce::String entryText)
        : id (entryId), title (std::move (entryTitle)), text (std::move (entryText))
    {
    }

    int id = 0;
    juce::String title;
    juce::String text;
};

using HelpTable = std::map<int, HelpEntry>;

/** The help table: ids 0 to 89, filled by `buildHelpTable` on first use and
    never changed afterwards, so readers need no lock. The texts are compiled
    into the program. Message thread (its first use completes before any
    page is shown). */
const HelpTable& helpTable();

/** Stores the 90 entries in `table`, each by its id; the texts come from the
    program's embedded resources (one file per id). */
void buildHelpTable (HelpTable& table);

/** `text` with every "%product%" replaced by `productName`, every
    "%instrument%" by the instrument word in lower case ("bass guitar" for
    "Bass") and every "%Instrument%" by `instrumentWord` as it is spelled,
    in that order; case-sensitive. */
juce::String fillHelpPlaceholders (const juce::String& text, const juce::String& productName,
                                   const juce::String& instrumentWord);
} // namespace corvane
