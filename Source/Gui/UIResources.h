#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

namespace corvane
{
/** Typeface name of the plain labels, popup menus and combo boxes; the look
    and feel compares typeface names without regard to case, so it is the
    embedded "optima" face. */
extern const juce::String defaultTypefaceName;

/** Two lower-case hexadecimal digits of a byte, high nibble first. */
juce::String byteToHex (juce::uint8 value);

/** "#555555": the dark grey that the marker colours of the pictures become. */
juce::String svgRecolourHex();

/** The one shared resource and theme object of the interface: pictures and
    typefaces of the archive compiled into the program, the two theme fonts
    sized from the row height, ten theme colours and the display preferences.

    The archive is read in place through the framework's zip reader. Pictures
    are made fresh for every caller, so no two components share one.

    Message thread only.
*/
class UIResources
{
public:
    /** On the archive compiled into the program. */
    UIResources();

    /** On other archive bytes (tests); the bytes must outlive the object. */
    UIResources (const void* archiveData, std::size_t archiveSize);

    ~UIResources();

    /** Stores the row height (pixels) and rebuilds both theme fonts. */
    void setRowHeight (int newRowHeight);

    /** A copy of the title font (`title` set) or the body font at `height`. */
    juce::Font getFont (float height, bool title) const;

    /** A new picture from the archive entry name + ".svg", the marker colours
        #FFFF00 and #FF00FF drawn dark grey; null when the entry is missing or
        is not SVG. */
    std::unique_ptr<juce::Drawable> getDrawable (const juce::String& name);

    /** The picture decoded from the entry name + ".png", or the null image. */
    juce::Image getImage (const juce::String& name);

    /** A stream over one archive entry (exact name), or null when it is missing. */
    std::unique_ptr<juce::InputStream> openEntry (const juce::String& entryName);

    juce::MemoryInputStream archiveStream;
    juce::ZipFile archive;
    bool recolourDrawables = true;

    juce::Colour backgroundColour;
    juce::Colour baseColour;
    juce::Colour midiColour;
    juce::Colour instrumentColour;
    juce::Colour ampColour;
    juce::Colour masterColour;
    juce::Colour meterColour;
    juce::Colour highlightColour;
    juce::Colour overloadColour;
    juce::Colour spareColour;

    juce::Font bodyFont;
    juce::Font titleFont;
    bool modernStyle = true;
    int rowHeight = 25;

    /** 1 minus the colour contrast (0..1). */
    float dimAmount = 0.3f;

private:
    JUCE_DECLARE_NON_COPYABLE (UIResources)
};

/** Writes the program's theme colours into `resources`; the application calls
    it once, right after constructing its resources. */
void writeThemeColours (UIResources& resources);
} // namespace corvane
