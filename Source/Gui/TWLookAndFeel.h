#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace corvane
{
/** One framework colour that the look and feel sets at construction. */
struct LookAndFeelColour
{
    int colourId;
    juce::uint32 argb;
};

/** The 21 framework colours, applied in order. The last row (text-editor
    highlight) is filled from the base colour at the first construction of a
    `TWLookAndFeel`. */
extern std::array<LookAndFeelColour, 21> lookAndFeelColourTable;

/** The program's only look and feel: the embedded typefaces for "bebas",
    "optima" (also the framework's sans-serif placeholder), "prosto" and
    "logo", the theme's framework colours, and the house drawing of buttons,
    tick boxes, sliders, labels, combo boxes, popup menus, alert windows and
    table headers.

    JUCE caches typefaces by the name as written and resolves them through the
    default look and feel: whoever makes this the default calls
    `juce::Typeface::clearTypefaceCache()` right after, and sets the default
    back to none before deleting it.

    Message thread only.
*/
class TWLookAndFeel : public juce::LookAndFeel_V2
{
public:
    explicit TWLookAndFeel (UIResources& resources);
    ~TWLookAndFeel() override;

    /** Number of scale intervals of a rotary slider (0..20); negative for an
        inverted range, which draws no scale. A zero interval counts as the
        finest scale, an empty range as a single tick. */
    static int rotaryTickCount (double minimum, double maximum, double interval);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isMouseOver, bool isDown) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;

private:
    juce::Typeface::Ptr loadTypeface (juce::Typeface::Ptr& cache, const char* entryName);
    void drawHorizontalSlider (juce::Graphics&, int x, int y, int w, int h, float sliderPos, juce::Slider&);
    void drawVerticalSlider (juce::Graphics&, int x, int y, int w, int h, float sliderPos, juce::Slider&);

    UIResources& resources;
    std::unique_ptr<juce::Drawable> thumbNormal, thumbDisabled, arrowNormal, arrowDown;
    juce::Typeface::Ptr bebasTypeface, optimaTypeface, prostoTypeface, logoTypeface;
};
} // namespace corvane
