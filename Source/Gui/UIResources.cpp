/*
 * Serves the interface's shared resources: pictures and fonts are read from a zip archive held in
 * memory, SVG text is recoloured before parsing, and theme colours are copied in from the
 * header-only constants. Every picture request goes through openEntry, which looks an entry up by
 * exact name and returns an owning stream. getDrawable and getImage then decode that stream and
 * give a null result when the entry or its contents are missing. Both fonts are rebuilt together
 * whenever the row height changes.
 */
#include "Gui/UIResources.h"

#include "Gui/ThemeColours.h"

#include <CorvaneArchive.h>

namespace corvane
{
const juce::String defaultTypefaceName ("Optima");

juce::String byteToHex (juce::uint8 value)
{
    static const juce::StringArray digits { "0", "1", "2", "3", "4", "5", "6", "7",
                                            "8", "9", "a", "b", "c", "d", "e", "f" };
    // The high nibble picks the first digit and the low nibble the second, so 0xa7 gives "a7".
    return digits[value >> 4] + digits[value & 0x0f];
}

juce::String svgRecolourHex()
{
    const auto grey = juce::Colours::darkgrey;
    // Alpha is dropped, giving the six-digit #rrggbb form used in SVG colour text.
    return "#" + byteToHex (grey.getRed()) + byteToHex (grey.getGreen()) + byteToHex (grey.getBlue());
}

UIResources::UIResources()
    : UIResources (CorvaneArchive::CorvaneArchive_zip, static_cast<std::size_t> (CorvaneArchive::CorvaneArchive_zipSize))
{
}

// archiveStream is declared before archive, so it exists when the zip reader takes its address;
// both false flags leave the bytes and the stream owned outside the reader.
UIResources::UIResources (const void* archiveData, std::size_t archiveSize)
    : archiveStream (archiveData, archiveSize, false),
      archive (&archiveStream, false)
{
    // The fonts start unbuilt, so the constructor builds them once through the row height.
    setRowHeight (25);
}

UIResources::~UIResources() = default;

void UIResources::setRowHeight (int newRowHeight)
{
    rowHeight = newRowHeight;
    const auto body = static_cast<float> (rowHeight) * 0.6f;
    // Body text takes 60% of a row and titles 20% more: a 25-pixel row gives heights of 15 and 18.
    bodyFont = juce::Font ("optima", "Regular", body);
    titleFont = juce::Font ("bebas", "Regular", body * 1.2f);
}

juce::Font UIResources::getFont (float height, bool title) const
{
    // withHeight returns a changed copy, so the stored fonts keep their row-based size.
    return (title ? titleFont : bodyFont).withHeight (height);
}

std::unique_ptr<juce::InputStream> UIResources::openEntry (const juce::String& entryName)
{
    // false asks for a case-sensitive match.
    const auto index = archive.getIndexOfFileName (entryName, false);
    if (index < 0)
        return nullptr;
    // The reader hands back a raw stream that the caller must delete; the unique pointer takes
    // that ownership.
    return std::unique_ptr<juce::InputStream> (archive.createStreamForEntry (index));
}

std::unique_ptr<juce::Drawable> UIResources::getDrawable (const juce::String& name)
{
    auto stream = openEntry (name + ".svg");
    if (stream == nullptr)
        return nullptr;

    auto text = stream->readEntireStreamAsString();
    if (recolourDrawables)
    {
        const auto dark = svgRecolourHex();
        // Matching ignores case, so #ffff00 is replaced as well, and both markers become the same
        // grey.
        text = text.replace ("#FFFF00", dark, true).replace ("#FF00FF", dark, true);
    }

    const auto svg = juce::parseXML (text);
    if (svg == nullptr)
        return nullptr;
    return juce::Drawable::createFromSVG (*svg);
}

juce::Image UIResources::getImage (const juce::String& name)
{
    auto stream = openEntry (name + ".png");
    if (stream == nullptr)
        return {};
    // loadFrom returns an invalid image when the data cannot be decoded.
    return juce::ImageFileFormat::loadFrom (*stream);
}

void writeThemeColours (UIResources& resources)
{
    // Each constant is 0xAARRGGBB, the layout juce::Colour takes from a 32-bit value.
    resources.backgroundColour = juce::Colour (ThemeColours::background);
    resources.baseColour = juce::Colour (ThemeColours::base);
    resources.midiColour = juce::Colour (ThemeColours::midi);
    resources.instrumentColour = juce::Colour (ThemeColours::instrument);
    resources.ampColour = juce::Colour (ThemeColours::amp);
    resources.masterColour = juce::Colour (ThemeColours::master);
    resources.meterColour = juce::Colour (ThemeColours::meter);
    resources.highlightColour = juce::Colour (ThemeColours::highlight);
    resources.overloadColour = juce::Colour (ThemeColours::overload);
    resources.spareColour = juce::Colour (ThemeColours::spare);
}
} // namespace corvane
