#pragma once

#include "Engine/Player/VorlanEngineObserver.h"
#include "Gui/Panels/TWMidiKeyboardUpDownButton.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace corvane
{
class TarnwickInterface;

/** The piano keyboard drawn on screen by the keyboard column of the tool slot
    and by the script editor.

    Its keys light up for the notes of the player's latest frame, which the
    engine hands to it as an observer; clicking or dragging plays one note at
    a time into the engine through the controller's note queue (velocity 100
    on a press, 63 when dragged onto a key). It keeps no note state beyond the
    lit keys and the one mouse note, maps no computer keys to notes and writes
    to no MIDI port itself. Whatever ends a press (a release anywhere, the
    pointer leaving, the keyboard being deleted) ends the mouse note, so it
    never hangs.

    Colours come by the framework's keyboard colour ids; the key-down overlay
    is the instrument group's colour and the mouse-over overlay that colour at
    half alpha. A change message goes out whenever the lowest visible key
    moves by a whole key.

    Geometry: keys are laid out along the keyboard in whole pixels from the
    white-key width; for the vertical orientations the keyboard is turned so
    that its back edge (where the black keys sit) faces away from the
    direction it is named after.

    Message thread only.
*/
class TWMidiKeyboardComponent : public juce::Component,
                                public juce::ChangeBroadcaster,
                                public VorlanEngineObserver
{
public:
    enum Orientation
    {
        horizontal = 0,
        verticalFacingLeft = 1,
        verticalFacingRight = 2
    };

    /** Velocity of a note started by a press, and of one reached by dragging. */
    static constexpr int pressVelocity = 100;
    static constexpr int dragVelocity = 63;

    /** Registers with the controller's engine; orientation is one of Orientation. */
    TWMidiKeyboardComponent (TarnwickInterface& controller, int orientation);
    /** Ends a mouse note that still sounds and leaves the engine's observers. */
    ~TWMidiKeyboardComponent() override;

    /** Clamped to the key range; re-lays the keyboard out when it moves. */
    void setLowestVisibleKeyFloat (float key);
    int getLowestVisibleKey() const noexcept { return (int) firstKey; }
    float getLowestVisibleKeyFloat() const noexcept { return firstKey; }

    /** White-key width in pixels (16 by default). */
    void setKeyWidth (float width);
    float getKeyWidth() const noexcept { return keyWidth; }

    int getOrientation() const noexcept { return orientation; }
    int getMouseNote() const noexcept { return mouseNote; }
    bool isLit (int note) const noexcept { return note >= 0 && note < 128 && litNotes[(size_t) note] != 0; }
    int getKeyOffset() const noexcept { return xOffset; }

    /** Moves the lowest visible key an octave down (delta < 0) or up to a C. */
    void scrollByOctave (int delta);

    /** The key under a point of the component, or -1 outside every key. A
        black key wins over the white key it overlaps. */
    int xyToNote (juce::Point<float> position) const;

    /** The key's rectangle on screen (in this component), for any key of the range. */
    juce::Rectangle<int> getRectangleForKey (int note) const;

    /** Lights exactly the keys of the frame's notes; true (and repainted)
        when any key changed. */
    bool lightKeys (const VorlanFrame& frame);

    void playerFrame (VorlanPlayer& player, const VorlanFrame& frame) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void focusLost (FocusChangeType cause) override;
    void colourChanged() override;
    /** No computer key plays a note: both return false so that the keys
        reach the main component. */
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

    virtual void drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<int> area, bool isDown, bool isOver,
                                juce::Colour lineColour, juce::Colour textColour);
    virtual void drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<int> area, bool isDown, bool isOver,
                                juce::Colour noteFillColour);
    /** The name with its octave number for a C ("C3" for 60), else empty. */
    virtual juce::String getWhiteNoteText (int note);
    virtual void drawUpDownButton (juce::Graphics& g, int w, int h, bool isMouseOver, bool isButtonDown, bool movesUp);
    /** Returns whether the press should be handled further (never). */
    virtual bool mouseDownOnKey (int note, const juce::MouseEvent& e);
    virtual void mouseDraggedToKey (int note, const juce::MouseEvent& e);
    virtual void mouseUpOnKey (int note, const juce::MouseEvent& e);
    /** Start x and width in whole pixels of a key along an unscrolled
        keyboard whose white keys are `width` wide. */
    virtual void getKeyPosition (int note, float width, int& x, int& w) const;

    TWMidiKeyboardUpDownButton& getScrollDownButton() noexcept { return scrollDown; }
    TWMidiKeyboardUpDownButton& getScrollUpButton() noexcept { return scrollUp; }

private:
    static constexpr int maxMouseSources = 32;

    bool isVertical() const noexcept { return orientation != horizontal; }
    /** Keyboard length along the keys and depth across them. */
    int getLength() const noexcept { return isVertical() ? getHeight() : getWidth(); }
    int getDepth() const noexcept { return isVertical() ? getWidth() : getHeight(); }
    int getBlackNoteLength() const noexcept;
    /** Start of a key relative to the first key of the range, unscrolled. */
    int getKeyStart (int note) const;
    /** End of the last key of the range relative to its first key. */
    int getRangeLength() const;
    /** The key at a distance along (scrolled) and across (from the back edge). */
    int remappedXYToNote (float along, float across) const;
    void updateNoteUnderMouse (const juce::MouseEvent& e);
    void repaintKey (int note);
    void sendNote (int note, int velocity);

    TarnwickInterface& controller;
    int mouseNote = -1;
    float blackNoteLengthRatio = 0.7f;
    int xOffset = 0;
    float keyWidth = 16.0f;
    const int orientation;
    std::array<int, maxMouseSources> mouseOverNotes;
    int rangeStart = 0, rangeEnd = 127;
    float firstKey = 48.0f;
    int octaveNumForMiddleC = 3;
    TWMidiKeyboardUpDownButton scrollDown { *this, -1 };
    TWMidiKeyboardUpDownButton scrollUp { *this, 1 };
    std::array<std::uint8_t, 128> litNotes {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TWMidiKeyboardComponent)
};
} // namespace corvane
