/*
 * Implements the section panel and its title strip. The constructor makes a Header only for a
 * non-empty name, and resized sizes it from the row height. Header::paint draws the section's name
 * in a colour chosen from the strip's colour and the resources' dim amount. Children handed to own
 * are kept in ownedChildren, which paintBands uses to find where the bands end and layoutRow
 * spreads across one row.
 */
#include "Gui/SectionComponent.h"

#include "Application/TarnwickInterface.h"
#include "Gui/Rounding.h"
#include "Gui/UIResources.h"

#include <cmath>

namespace corvane
{
namespace
{
const juce::Colour opaqueBlack (0xff000000);
const juce::Colour transparentWhite (0x00ffffff);
const juce::Colour darkGrey (0xff555555);
// Height of one grey band in pixels; each band is painted as four strips.
constexpr int bandHeight = 26;

int roundRow (double x) { return roundHalfUp (x); }
} // namespace

//==============================================================================
SectionComponent::Header::Header (SectionComponent& s, juce::Colour c, float size)
    : TWComponent (s.getResources()), section (s), colour (c), sizeInRows (size)
{
}

juce::Colour SectionComponent::Header::getTextColour() const
{
    // Thin strips (under one row) and full strips follow different rules; within each, the first
    // matching colour wins.
    const float d = resources->dimAmount;
    if (sizeInRows < 1.0f)
    {
        if (colour == resources->baseColour)
            return juce::Colour (0xff303030);
        if (colour == resources->highlightColour)
            return juce::Colour (0xff606060);
        return colour.getBrightness() > 0.25f ? juce::Colours::white : darkGrey;
    }
    if (colour == resources->highlightColour.darker (d) && d < 0.5f)
        return juce::Colour (0xff404040);
    if (colour.getBrightness() > 0.5f && d < 0.1f)
        return juce::Colour (0xff262626);
    return juce::Colour (0xffdddddd);
}

void SectionComponent::Header::paint (juce::Graphics& g)
{
    const auto title = section.getName();
    if (title.isEmpty())
        return;

    const int row = getRowHeight(), w = getWidth(), h = getHeight();
    // The text scale stops at one row, so strips thicker than a row do not get larger text.
    const double c = juce::jmin (1.0f, sizeInRows);
    const bool modern = resources->modernStyle;

    if (vertical)
        drawShadedBox (g, 0, -1, w, h, row / 16, colour, sizeInRows < 1.0f);
    else
        drawShadedBox (g, 0, 0, w, h - 1, row / 16, colour, true);

    // The heights below are the drawn ones; getFont enlarges title heights by
    // 1.2, which the vertical strip's figure already holds.
    if (modern)
    {
        // With row = 24, modern vertical draws 23 pixels (0.6 x 24 x 1.2 / 0.75 = 23.04), modern
        // horizontal draws 26 (25.6 rounded) and classic draws 19 (19.2).
        const int drawn = vertical ? roundRow (0.6 * row * 1.2 * c / 0.75) : roundRow (0.8 * row * c / 0.75);
        g.setFont (getFont ((float) drawn / 1.2f, true));
    }
    else
    {
        g.setFont (getFont ((float) roundRow (0.6 * row * c / 0.75), false));
    }
    g.setColour (getTextColour());

    // q is a sixth of a row, and titles are inset by 4q at each end; strip is the strip thickness
    // in pixels, truncated.
    const int q = row / 6, strip = (int) ((float) row * sizeInRows);
    if (vertical)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // A quarter turn counter-clockwise, then a move down by h, so local x runs up the left
        // edge and the text box is h long.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi).translated (0.0f, (float) h));
        const int y0 = modern ? (int) (0.07 * w) : 0;
        if (sizeInRows < 1.0f)
            g.drawText (title, 0, y0, h, strip, juce::Justification::centred, false);
        else
            g.drawText (title, 4 * q, y0, h - 8 * q, strip, juce::Justification::centredLeft, false);
    }
    else
    {
        const int y0 = modern ? (int) (0.05 * h) : 0;
        g.drawText (title, 4 * q, y0, w - 8 * q, strip, juce::Justification::centredLeft, false);
    }
}

void SectionComponent::Header::mouseDown (const juce::MouseEvent&) { section.headerClicked(); }

//==============================================================================
SectionComponent::SectionComponent (TarnwickInterface& c, juce::Colour headerColour, const juce::String& name,
                                    juce::Colour background, float headerSizeInRows)
    : TWComponent (c.getResources()), controller (&c), backgroundColour (background)
{
    setName (name);
    if (name.isNotEmpty())
    {
        header = std::make_unique<Header> (*this, headerColour, headerSizeInRows);
        addOnTop (*header);
    }
    // The section itself takes no clicks, but its children do.
    setInterceptsMouseClicks (false, true);
    // Only transparent black and transparent white count as see-through; any other colour paints
    // the whole area.
    setOpaque (background != juce::Colour (0x00000000) && background != transparentWhite);
    lightBackground = background.getBrightness() > 0.5f && background != transparentWhite;
}

SectionComponent::~SectionComponent()
{
    // The header goes first, then the owned children are deleted.
    header.reset();
    ownedChildren.clear (true);
}

void SectionComponent::paint (juce::Graphics& g)
{
    // The background is chosen by exact colour value, not by alpha alone.
    if (backgroundColour == opaqueBlack)
        paintBands (g);
    else if (backgroundColour == transparentWhite)
    {
        g.setColour (darkGrey);
        g.drawRect (getLocalBounds(), 1);
    }
    else if (backgroundColour != juce::Colour (0x00000000))
        g.fillAll (backgroundColour);
}

void SectionComponent::paintBands (juce::Graphics& g) const
{
    // Bands end at the first owned child's top, or cover the whole height when there are none.
    const int top = ownedChildren.isEmpty() ? getHeight() : ownedChildren.getFirst()->getY();
    const int b = top / bandHeight;
    // For b whole bands, 4b + 1 strips are drawn, each a quarter band lower, with its lower part
    // painted over by the next. The grey falls from 0.25 by up to 0.08 at the last strip, and the
    // first four strips are lifted by (4 - i)^2 / 400: with b = 2, strip 0 is 0.29 and strip 8 is
    // 0.17.
    for (int i = 0; i <= 4 * b; ++i)
    {
        // With b = 0 the slope term is 0 / 0; it counts as 0, leaving the first band's grey.
        const double slope = b > 0 ? i * 0.08 / (4.0 * b) : 0.0;
        float level = (float) (0.25 - slope);
        if (i < 4)
            level += (float) ((4 - i) * (4 - i)) / 400.0f;
        g.setColour (juce::Colour::greyLevel (level));
        g.fillRect (0, bandHeight * i / 4, getWidth(), bandHeight * (i + 1) / 4);
    }
}

void SectionComponent::resized()
{
    if (header == nullptr)
        return;
    // The header thickness is the row height times its size, truncated. It sits one pixel above
    // the top, and a vertical one also runs one pixel past the bottom.
    const int h = (int) ((float) getRowHeight() * header->sizeInRows);
    if (header->vertical)
        header->setBounds (0, -1, h, getHeight() + 2);
    else
        header->setBounds (0, -1, getWidth(), h);
}

std::unique_ptr<juce::Label> SectionComponent::addLabel (const juce::String& text)
{
    auto label = TWComponent::addLabel (text, {}, defaultTypefaceName);
    label->setColour (juce::Label::textColourId, lightBackground ? darkGrey : juce::Colour (0xffb0b0b0));
    label->setFont (resources->modernStyle ? resources->titleFont : resources->bodyFont);
    return label;
}

juce::Button* SectionComponent::getButton (int index) const
{
    // An index out of range gives null from the array, and a child that is not a button gives null
    // from the cast.
    return dynamic_cast<juce::Button*> (ownedChildren[index]);
}

void SectionComponent::layoutRow (int rowHeight, int x, int y, float heightFactor)
{
    const int n = ownedChildren.size();
    if (n == 0)
        return;
    // Each child's width shares the space inside the x margins among n children with 3-pixel gaps:
    // width 300, x = 10 and n = 4 give (300 + 3 - 20 - 12) / 4 = 67, placed at x 10, 80, 150 and
    // 220 and ending at 287.
    const int w = (getWidth() + 3 - 2 * x - 3 * n) / n;
    const int h = roundRow ((double) rowHeight * heightFactor);
    if (y == -1)
        y = getHeight() - h;
    for (auto* child : ownedChildren)
    {
        if (dynamic_cast<juce::Label*> (child) != nullptr)
            child->setBounds (x, roundRow (0.1 * h + y), w, roundRow (0.8 * h));
        else
            child->setBounds (x, y, w, h);
        x += w + 3;
    }
}
} // namespace corvane
