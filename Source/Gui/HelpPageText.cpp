/*
 * Shared helpers for help page boxes. They build one `AttributedString` from a title and a text,
 * find the first occurrence of the link domain and colour it as a link, create the larger title
 * font, lay the text out for a given width with no practical height limit, and paint the rounded
 * box with the text inset. `HelpTextComponent` calls them in the order build, layout, paint.
 */
#include "Gui/HelpPageText.h"

namespace corvane
{
namespace
{
// Index of the first blank, comma, semicolon or line feed at or after `start`, or the text length.
// Other characters, such as a full stop or a tab, stay part of the link.
int findLinkEnd (const juce::String& text, int start)
{
    for (int i = start; i < text.length(); ++i)
    {
        const auto c = text[i];
        if (c == ' ' || c == ',' || c == ';' || c == '\n')
            return i;
    }
    return text.length();
}
} // namespace

HelpPageText buildHelpPageText (const juce::String& title, const juce::String& text, bool withTitle,
                                const juce::String& linkDomain, const juce::Font& bodyFont,
                                const juce::Font& titleFont)
{
    HelpPageText page;
    auto& out = page.text;
    out.setWordWrap (juce::AttributedString::byWord);
    out.setJustification (juce::Justification::left);
    out.setLineSpacing (0.0f);

    const juce::Colour bodyColour (HelpPageColours::body), titleColour (HelpPageColours::title);
    if (withTitle)
    {
        // The empty line under the title uses the body font, so its height matches the body text.
        out.append (title + "\r\n", titleFont, titleColour);
        out.append ("\r\n", bodyFont, titleColour);
    }

    // An address at the very start is not taken: the texts name it only at the end of their advice.
    const int start = linkDomain.isEmpty() ? -1 : text.indexOf (linkDomain);
    if (start <= 0)
    {
        out.append (text, bodyFont, bodyColour);
        return page;
    }
    // Example: "Visit ab.com/x now" with domain "ab.com" gives start 6 and end 14 (the blank). The
    // link is "ab.com/x", and the three pieces are "Visit ", the link, and " now" followed by a
    // line break.
    const int end = findLinkEnd (text, start);
    page.link = text.substring (start, end);
    out.append (text.substring (0, start), bodyFont, bodyColour);
    out.append (page.link, bodyFont, juce::Colour (HelpPageColours::link));
    out.append (text.substring (end) + "\r\n", bodyFont, bodyColour);
    return page;
}

juce::Font helpTitleFont (const juce::Font& bodyFont)
{
    // The default sans-serif face at 1.5 times the body height, so a 14 px body gives a 21 px
    // title.
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), bodyFont.getHeight() * 1.5f, juce::Font::plain);
}

void layoutHelpPageText (juce::TextLayout& layout, const juce::AttributedString& text, int width)
{
    // A box narrower than its margins still lays out, one word to a line.
    layout.createLayout (text, (float) juce::jmax (1, width), 1.0e7f);
}

void paintHelpPageBox (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour background,
                       const juce::TextLayout& layout, int margin)
{
    g.setColour (background);
    g.fillRoundedRectangle (bounds.toFloat(), 6.0f);
    // The text is drawn in the bounds inset by `margin` on every side, over the filled rounded
    // background.
    layout.draw (g, bounds.reduced (margin).toFloat());
}
} // namespace corvane
