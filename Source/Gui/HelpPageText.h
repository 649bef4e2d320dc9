#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** Colours of the help page boxes (ARGB). */
namespace HelpPageColours
{
constexpr juce::uint32 body = 0xff555555;
constexpr juce::uint32 title = 0xff3c3c3c; // the body colour darkened by 0.4
constexpr juce::uint32 link = 0xff00008b;
constexpr juce::uint32 besideBackground = 0xffececec;
constexpr juce::uint32 freeStandingBackground = 0xfff5f5f5;
} // namespace HelpPageColours

/** A help page as one rich text, and the maker's address found in it. */
struct HelpPageText
{
    juce::AttributedString text;
    /** The address (domain and path, no scheme); empty when the text has none. */
    juce::String link;
};

/** Builds a page: the title (when `withTitle`) in `titleFont` and an empty
    line under it, then the text in `bodyFont`. The first `linkDomain` in the
    text, unless it opens the text, starts the link, which runs up to the next
    blank, comma, semicolon or line feed, or to the end; it is drawn in the
    link colour, later occurrences as plain text. Word-wrapped, left-justified. */
HelpPageText buildHelpPageText (const juce::String& title, const juce::String& text, bool withTitle,
                                const juce::String& linkDomain, const juce::Font& bodyFont,
                                const juce::Font& titleFont);

/** The titles' font: the plain default sans-serif face at 1.5 x the body height. */
juce::Font helpTitleFont (const juce::Font& bodyFont);

/** Lays `text` out for `width` with no practical height limit. */
void layoutHelpPageText (juce::TextLayout& layout, const juce::AttributedString& text, int width);

/** Fills the box as a rounded rectangle (corner 6) and draws the text inset by `margin`. */
void paintHelpPageBox (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour background,
                       const juce::TextLayout& layout, int margin);
} // namespace corvane
