/*
 * Draws a MIDI keyboard in one of three orientations, plays notes from the mouse through the
 * controller, and lights the keys reported in the engine's player frames. Geometry is worked out
 * along the keys: getKeyPosition places a note in white-key widths from note 0, and getKeyStart
 * makes that relative to rangeStart. xOffset, set from firstKey in resized, scrolls that line, and
 * getRectangleForKey and xyToNote map between it and the component's axes for each orientation.
 * One sounding note is kept in mouseNote and turned off on release, exit and destruction.
 * mouseOverNotes keeps the hovered key of each mouse source for painting.
 */
#include "Gui/Panels/TWMidiKeyboardComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Gui/TWComponent.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
using KeyboardColours = juce::MidiKeyboardComponent;
using ButtonColours = juce::KeyboardComponentBase;

// Hit testing and painting walk the black keys apart from the white ones, because black keys lie
// on top of white ones.
constexpr int blackPitchClasses[] = { 1, 3, 6, 8, 10 };
constexpr int whitePitchClasses[] = { 0, 2, 4, 5, 7, 9, 11 };

/** Start of each pitch class within its octave, in white-key widths: the
    black keys sit 0.6, 0.4, 0.7, 0.5 and 0.3 of their own width left of the
    white key they precede. */
constexpr float pitchClassOffsets[] = { 0.0f, 0.58f, 1.0f, 1.72f, 2.0f, 3.0f, 3.51f, 4.0f, 4.65f, 5.0f, 5.79f, 6.0f };

/** The instrument group's colour, the overlay of held keys. */
constexpr juce::uint32 fallbackKeyDownColour = 0xffc95d63;
/** Alpha of the mouse-over overlay: half, as 0x7f rather than the 0x80 that withAlpha (0.5f) rounds to. */
constexpr juce::uint8 mouseOverAlpha = 0x7f;

// Expects a note of 0 or more: a negative note gives a negative remainder and so tests as white.
bool isBlack (int note) noexcept
{
    const int p = note % 12;
    return p == 1 || p == 3 || p == 6 || p == 8 || p == 10;
}
} // namespace

TWMidiKeyboardComponent::TWMidiKeyboardComponent (TarnwickInterface& c, int o) : controller (c), orientation (o)
{
    // -1 marks a mouse source that hovers over no key.
    mouseOverNotes.fill (-1);
    addChildComponent (scrollDown);
    addChildComponent (scrollUp);

    // The keyboard is opaque only when the white-key fill is, since paint starts by filling
    // everything with it; colourChanged repeats this.
    setOpaque (findColour (KeyboardColours::whiteNoteColourId).isOpaque());
    setWantsKeyboardFocus (true);

    const auto* resources = controller.getResources();
    // Held keys take slot group 5's colour, or a fixed colour when the controller has no
    // resources.
    const auto keyDown = resources != nullptr ? getSlotColour (*resources, 5) : juce::Colour (fallbackKeyDownColour);
    setColour (KeyboardColours::keyDownOverlayColourId, keyDown);
    setColour (KeyboardColours::mouseOverKeyOverlayColourId, keyDown.withAlpha (mouseOverAlpha));

    // Without an engine the keyboard still plays notes but never lights keys.
    engine = controller.getEngine();
    if (engine != nullptr)
        engine->addObserver (this);
}

TWMidiKeyboardComponent::~TWMidiKeyboardComponent()
{
    // A keyboard deleted mid-press (its column rebuilt by a program change)
    // would otherwise leave the note held in the player.
    if (mouseNote >= 0)
        sendNote (mouseNote, 0);
    mouseNote = -1;
    // Removes itself from the engine it registered with in the constructor, so no frame is
    // delivered afterwards.
    if (engine != nullptr)
        engine->removeObserver (this);
    engine = nullptr;
}

//==============================================================================
void TWMidiKeyboardComponent::setLowestVisibleKeyFloat (float key)
{
    // Clamping makes a wheel or scroll past either end stop at rangeStart or rangeEnd.
    key = juce::jlimit ((float) rangeStart, (float) rangeEnd, key);
    if (key == firstKey)
        return;
    // Listeners hear only of whole-key moves: 60.2 to 60.7 sends no change message, but 60.7 to
    // 61.1 sends one.
    const bool wholeKeyMoved = (int) key != (int) firstKey;
    firstKey = key;
    if (wholeKeyMoved)
        sendChangeMessage();
    // resized recomputes xOffset from firstKey and may pull firstKey back again.
    resized();
}

void TWMidiKeyboardComponent::setKeyWidth (float width)
{
    if (width == keyWidth)
        return;
    keyWidth = width;
    resized();
}

void TWMidiKeyboardComponent::scrollByOctave (int delta)
{
    // Down goes to the C below the first key, up to the next C. From 62, down gives (61/12)×12 =
    // 60 and up gives 72; from 60, down gives 48.
    const int k = (int) firstKey;
    // Integer division truncates toward zero, so going down from C-2 stays there.
    setLowestVisibleKeyFloat ((float) (delta < 0 ? ((k - 1) / 12) * 12 : (k / 12 + 1) * 12));
}

//==============================================================================
void TWMidiKeyboardComponent::getKeyPosition (int note, float width, int& x, int& w) const
{
    // x is the octave's start (7 white keys per octave) plus the pitch-class offset, times the key
    // width. With width 10, note 61 gives (35 + 0.58) × 10 ≈ 356, and its width is 7.
    const int octave = note / 12, pitchClass = note % 12;
    x = juce::roundToInt ((7.0f * (float) octave + pitchClassOffsets[pitchClass]) * width);
    w = juce::roundToInt ((isBlack (note) ? 0.7f : 1.0f) * width);
}

// Positions count from note 0, so subtracting rangeStart's position puts the range's first key at
// 0.
int TWMidiKeyboardComponent::getKeyStart (int note) const
{
    int x = 0, w = 0, firstX = 0;
    getKeyPosition (note, keyWidth, x, w);
    getKeyPosition (rangeStart, keyWidth, firstX, w);
    return x - firstX;
}

// The range ends at the far edge of its last key: that key's start plus its own width.
int TWMidiKeyboardComponent::getRangeLength() const
{
    int x = 0, w = 0;
    getKeyPosition (rangeEnd, keyWidth, x, w);
    return getKeyStart (rangeEnd) + w;
}

int TWMidiKeyboardComponent::getBlackNoteLength() const noexcept
{
    return juce::roundToInt ((float) getDepth() * blackNoteLengthRatio);
}

juce::Rectangle<int> TWMidiKeyboardComponent::getRectangleForKey (int note) const
{
    int x = 0, w = 0;
    getKeyPosition (note, keyWidth, x, w);
    // The scroll offset is subtracted here, so keys before firstKey get negative positions and
    // fall outside the component.
    const int pos = getKeyStart (note) - xOffset;
    const int length = getBlackNoteLength();
    const bool black = isBlack (note);
    // Facing left, keys run top to bottom with black keys at the right edge. Facing right, they
    // run bottom to top with black keys at the left. Horizontal keys run left to right with black
    // keys at the top.
    switch (orientation)
    {
        case verticalFacingLeft:
            return black ? juce::Rectangle<int> (getWidth() - length, pos, length, w) : juce::Rectangle<int> (0, pos, getWidth(), w);
        case verticalFacingRight:
            return { 0, getHeight() - pos - w, black ? length : getWidth(), w };
        default:
            return { pos, 0, w, black ? length : getHeight() };
    }
}

// along is measured from the range start, across from the black keys' edge. Returns -1 when no key
// in the range is hit.
int TWMidiKeyboardComponent::remappedXYToNote (float along, float across) const
{
    const auto hit = [this, along] (int note)
    {
        if (note < rangeStart || note > rangeEnd)
            return false;
        int x = 0, w = 0;
        getKeyPosition (note, keyWidth, x, w);
        const int start = getKeyStart (note);
        return along >= (float) start && along < (float) (start + w);
    };
    // Loops from the C of rangeStart's octave; hit rejects the notes of that octave that lie below
    // rangeStart.
    const int firstOctave = 12 * (rangeStart / 12);
    // Black keys are tried only within the black-key length, and before the white keys they
    // overlap there.
    if (across < (float) getBlackNoteLength())
        for (int octave = firstOctave; octave <= rangeEnd; octave += 12)
            for (const int p : blackPitchClasses)
                if (hit (octave + p))
                    return octave + p;
    for (int octave = firstOctave; octave <= rangeEnd; octave += 12)
        for (const int p : whitePitchClasses)
            if (hit (octave + p))
                return octave + p;
    return -1;
}

int TWMidiKeyboardComponent::xyToNote (juce::Point<float> position) const
{
    // Points outside the component give -1, so a drag outside changes no note.
    if (! getLocalBounds().toFloat().contains (position))
        return -1;
    // Turns the position into distance along the keys and depth from the black keys' edge,
    // mirroring getRectangleForKey's axes.
    float along = position.x, across = position.y;
    if (orientation == verticalFacingLeft)
    {
        along = position.y;
        across = (float) getWidth() - position.x;
    }
    else if (orientation == verticalFacingRight)
    {
        along = (float) getHeight() - position.y;
        across = position.x;
    }
    // Adding xOffset back finds the note in unscrolled range coordinates.
    return remappedXYToNote (along + (float) xOffset, across);
}

//==============================================================================
bool TWMidiKeyboardComponent::lightKeys (const VorlanFrame& frame)
{
    // Compared key by key: two chords can share a sum of key numbers, and a
    // display of the held notes must never keep showing a chord that stopped.
    std::array<std::uint8_t, 128> fresh {};
    // Pitches outside 0 to 127 are dropped.
    for (const auto& note : frame.notes)
        if (note.pitch >= 0 && note.pitch < 128)
            fresh[(size_t) note.pitch] = 1;
    // Repaints only when the set of lit keys changed, and the result reports whether it did.
    if (fresh == litNotes)
        return false;
    litNotes = fresh;
    repaint();
    return true;
}

void TWMidiKeyboardComponent::playerFrame (VorlanPlayer&, const VorlanFrame& frame)
{
    lightKeys (frame);
}

//==============================================================================
void TWMidiKeyboardComponent::sendNote (int note, int velocity)
{
    // This class ends a note by sending it with velocity 0.
    controller.sendNote ((juce::uint8) note, (juce::uint8) velocity);
}

void TWMidiKeyboardComponent::repaintKey (int note)
{
    // Skips -1 and notes outside the range, so callers can pass an empty hover slot.
    if (note >= rangeStart && note <= rangeEnd)
        repaint (getRectangleForKey (note));
}

void TWMidiKeyboardComponent::updateNoteUnderMouse (const juce::MouseEvent& e)
{
    // Hover is kept per mouse source, so several touches each mark their own key; sources from
    // maxMouseSources up are ignored.
    const int source = e.source.getIndex();
    if (source < 0 || source >= maxMouseSources)
        return;
    const int note = xyToNote (e.position);
    auto& over = mouseOverNotes[(size_t) source];
    // Repaints the old and the new key only when the hovered key actually changed.
    if (note == over)
        return;
    repaintKey (over);
    over = note;
    repaintKey (note);
}

bool TWMidiKeyboardComponent::mouseDownOnKey (int note, const juce::MouseEvent&)
{
    // A press on the note already sounding sends nothing new.
    if (note != mouseNote)
    {
        mouseNote = note;
        sendNote (note, pressVelocity);
    }
    return false;
}

void TWMidiKeyboardComponent::mouseDraggedToKey (int note, const juce::MouseEvent&)
{
    // Moving onto a new key ends the old note before starting the new one at dragVelocity.
    if (note == mouseNote)
        return;
    if (mouseNote >= 0)
        sendNote (mouseNote, 0);
    mouseNote = note;
    sendNote (note, dragVelocity);
}

void TWMidiKeyboardComponent::mouseUpOnKey (int note, const juce::MouseEvent&)
{
    // Ends a sounding note that differs from the released key, then sends a note-off for the key
    // under the pointer.
    if (mouseNote >= 0 && mouseNote != note)
        sendNote (mouseNote, 0);
    mouseNote = -1;
    sendNote (note, 0);
}

void TWMidiKeyboardComponent::mouseDown (const juce::MouseEvent& e)
{
    // A press outside any key plays nothing.
    const int note = xyToNote (e.position);
    if (note >= 0)
        mouseDownOnKey (note, e);
}

void TWMidiKeyboardComponent::mouseDrag (const juce::MouseEvent& e)
{
    const int note = xyToNote (e.position);
    if (note >= 0)
        mouseDraggedToKey (note, e);
    updateNoteUnderMouse (e);
}

void TWMidiKeyboardComponent::mouseUp (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e);
    // mouseUpOnKey already sets mouseNote to -1, so the check below only acts when the release
    // fell outside the keys.
    const int note = xyToNote (e.position);
    if (note >= 0)
        mouseUpOnKey (note, e);
    // A release past the keys, still inside the component, would leave the
    // note sounding until the pointer happened to leave.
    if (mouseNote >= 0)
        sendNote (mouseNote, 0);
    mouseNote = -1;
}

void TWMidiKeyboardComponent::mouseExit (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e);
    // Leaving the component ends the sounding note even while the button is still held.
    if (mouseNote >= 0)
        sendNote (mouseNote, 0);
    mouseNote = -1;
}

void TWMidiKeyboardComponent::mouseMove (const juce::MouseEvent& e) { updateNoteUnderMouse (e); }

void TWMidiKeyboardComponent::mouseEnter (const juce::MouseEvent& e) { updateNoteUnderMouse (e); }

void TWMidiKeyboardComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Horizontal keyboards use sideways scroll when there is any, else vertical scroll. The
    // vertical delta is negated in every orientation but facing left.
    const float amount = (orientation == horizontal && wheel.deltaX != 0.0f)
                             ? wheel.deltaX
                             : (orientation == verticalFacingLeft ? wheel.deltaY : -wheel.deltaY);
    // The delta is scaled by the key width: a delta of 0.5 with keys 16 wide moves firstKey by 8
    // keys.
    setLowestVisibleKeyFloat (firstKey - amount * keyWidth);
}

void TWMidiKeyboardComponent::focusLost (FocusChangeType)
{
    // Clears every source's hover and repaints each key that was marked.
    for (auto& note : mouseOverNotes)
    {
        repaintKey (note);
        note = -1;
    }
}

void TWMidiKeyboardComponent::colourChanged()
{
    setOpaque (findColour (KeyboardColours::whiteNoteColourId).isOpaque());
    repaint();
}

// Returning false leaves key presses to other components; this keyboard plays only from the mouse.
bool TWMidiKeyboardComponent::keyPressed (const juce::KeyPress&) { return false; }

bool TWMidiKeyboardComponent::keyStateChanged (bool) { return false; }

//==============================================================================
void TWMidiKeyboardComponent::resized()
{
    // w runs along the keys and h across them, swapped for the vertical orientations.
    int w = getWidth(), h = getHeight();
    if (isVertical())
        std::swap (w, h);
    // A component with no area keeps its previous layout.
    if (w < 1 || h < 1)
        return;

    const int rangeLength = getRangeLength();
    // When the whole range fits, scrolling goes back to the range start.
    if ((int) firstKey != rangeStart && rangeLength <= w)
    {
        firstKey = (float) rangeStart;
        sendChangeMessage();
        repaint();
    }

    scrollDown.setVisible (firstKey > (float) rangeStart);
    xOffset = 0;

    // Scroll buttons are 12 pixels long, or half the length of a keyboard shorter than 24.
    const int button = std::min (12, w / 2);
    auto downArea = juce::Rectangle<int> (0, 0, button, getHeight());
    auto upArea = juce::Rectangle<int> (getWidth() - button, 0, button, getHeight());
    // Vertical orientations stack the buttons along the height. Facing left, the down button is at
    // the top; facing right, it is at the bottom.
    if (orientation == verticalFacingLeft)
    {
        downArea = { 0, 0, getWidth(), button };
        upArea = { 0, getHeight() - button, getWidth(), button };
    }
    else if (orientation == verticalFacingRight)
    {
        downArea = { 0, getHeight() - button, getWidth(), button };
        upArea = { 0, 0, getWidth(), button };
    }
    scrollDown.setBounds (downArea);
    scrollUp.setBounds (upArea);

    // Pulls firstKey back when it lies past the key just after the one found rangeLength − w
    // along, which limits how far the range can scroll.
    const int lastStartKey = remappedXYToNote ((float) (rangeLength - w), 0.0f) + 1;
    if (lastStartKey >= 0 && lastStartKey < (int) firstKey)
    {
        firstKey = (float) juce::jlimit (rangeStart, rangeEnd, lastStartKey);
        sendChangeMessage();
    }
    // Truncating firstKey means the keys on screen move only in whole keys.
    xOffset = getKeyStart ((int) firstKey);

    // The up button shows only while keys remain beyond the far edge.
    scrollUp.setVisible (rangeLength - xOffset > w);
    repaint();
}

//==============================================================================
void TWMidiKeyboardComponent::paint (juce::Graphics& g)
{
    // The white-key colour fills the whole component, including any space past the last key.
    g.fillAll (findColour (KeyboardColours::whiteNoteColourId));

    const auto lineColour = findColour (KeyboardColours::keySeparatorLineColourId);
    const auto textColour = findColour (KeyboardColours::textLabelColourId);
    const auto isOver = [this] (int note)
    { return std::find (mouseOverNotes.begin(), mouseOverNotes.end(), note) != mouseOverNotes.end(); };

    const int firstOctave = 12 * (rangeStart / 12);
    // White keys are drawn first so the black keys painted last lie over them.
    for (int octave = firstOctave; octave <= rangeEnd; octave += 12)
        for (const int p : whitePitchClasses)
            if (const int note = octave + p; note >= rangeStart && note <= rangeEnd)
                drawWhiteNote (note, g, getRectangleForKey (note), isLit (note), isOver (note), lineColour, textColour);

    // The shadow and separator stop at the scrolled end of the range.
    const int end = getRangeLength() - xOffset;
    const int width = getWidth();
    const auto shadow = findColour (KeyboardColours::shadowColourId);
    if (! shadow.isTransparent())
    {
        // A 5-pixel gradient along the black keys' edge fades from the shadow colour to clear.
        juce::Point<float> from (0.0f, 0.0f), to (0.0f, 5.0f);
        juce::Rectangle<int> strip (0, 0, end, 5);
        if (orientation == verticalFacingLeft)
        {
            from = { (float) width - 1.0f, 0.0f };
            to = { (float) width - 5.0f, 0.0f };
            strip = { width - 5, 0, 5, end };
        }
        else if (orientation == verticalFacingRight)
        {
            to = { 5.0f, 0.0f };
            strip = { 0, 0, 5, end };
        }
        g.setGradientFill (juce::ColourGradient (shadow, from, shadow.withAlpha (0.0f), to, false));
        g.fillRect (strip);
    }

    // A one-pixel line runs along the white keys' edge away from the black keys.
    if (! lineColour.isTransparent())
    {
        g.setColour (lineColour);
        if (orientation == verticalFacingLeft)
            g.fillRect (0, 0, 1, end);
        else if (orientation == verticalFacingRight)
            g.fillRect (width - 1, 0, 1, end);
        else
            g.fillRect (0, getHeight() - 1, end, 1);
    }

    const auto blackColour = findColour (KeyboardColours::blackNoteColourId);
    for (int octave = firstOctave; octave <= rangeEnd; octave += 12)
        for (const int p : blackPitchClasses)
            if (const int note = octave + p; note >= rangeStart && note <= rangeEnd)
                drawBlackNote (note, g, getRectangleForKey (note), isLit (note), isOver (note), blackColour);
}

void TWMidiKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<int> area, bool isDown,
                                             bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // White keys are overlays on the background fill: clear unless held or hovered, with the hover
    // layered over the held colour.
    auto c = juce::Colours::transparentWhite;
    if (isDown)
        c = findColour (KeyboardColours::keyDownOverlayColourId);
    if (isOver)
        c = c.overlaidWith (findColour (KeyboardColours::mouseOverKeyOverlayColourId));
    g.setColour (c);
    g.fillRect (area);

    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (const auto text = getWhiteNoteText (note); text.isNotEmpty())
    {
        g.setColour (textColour);
        // The font is at most 12, shrinks to 0.9 of a key width on narrow keys, and is squeezed to
        // 0.8 of its width.
        g.setFont (juce::Font (std::min (12.0f, keyWidth * 0.9f)).withHorizontalScale (0.8f));
        if (orientation == horizontal)
            g.drawText (text, x + 1, y, w - 1, h - 2, juce::Justification::centredBottom, false);
        else
            g.drawText (text, x + 2, y + 2, w - 4, h - 4,
                        orientation == verticalFacingLeft ? juce::Justification::centredLeft
                                                          : juce::Justification::centredRight,
                        false);
    }

    if (lineColour.isTransparent())
        return;
    g.setColour (lineColour);
    // Draws a separator at each key's starting edge along the keyboard; the range's last key also
    // gets one at its far end.
    if (orientation == horizontal)
        g.fillRect (x, y, 1, h);
    else if (orientation == verticalFacingLeft)
        g.fillRect (x, y, w, 1);
    else
        g.fillRect (x, y + h - 1, w, 1);

    if (note != rangeEnd)
        return;
    if (orientation == horizontal)
        g.fillRect (x + w, y, 1, h);
    else if (orientation == verticalFacingLeft)
        g.fillRect (x, y + h, w, 1);
    else
        g.fillRect (x, y - 1, w, 1);
}

void TWMidiKeyboardComponent::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<int> area, bool isDown,
                                             bool isOver, juce::Colour noteFillColour)
{
    auto c = noteFillColour;
    if (isDown)
        c = c.overlaidWith (findColour (KeyboardColours::keyDownOverlayColourId));
    if (isOver)
        c = c.overlaidWith (findColour (KeyboardColours::mouseOverKeyOverlayColourId));
    g.setColour (c);
    g.fillRect (area);

    // A held black key gets only an outline in its plain colour, without the highlight.
    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRect (area);
        return;
    }

    // Unheld black keys get a brighter block inset by an eighth of the shorter side. This leaves a
    // darker rim on the side facing the white keys.
    g.setColour (c.brighter (0.4f));
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int i = std::max (1, std::min (w, h) / 8);
    if (orientation == horizontal)
        g.fillRect (x + i, y, w - 2 * i, 7 * h / 8);
    else if (orientation == verticalFacingLeft)
        g.fillRect (x + w / 8, y + i, w - w / 8, h - 2 * i);
    else
        g.fillRect (x, y + i, 7 * w / 8, h - 2 * i);
}

juce::String TWMidiKeyboardComponent::getWhiteNoteText (int note)
{
    if (note % 12 != 0)
        return {};
    // Only Cs get a label; if octaveNumForMiddleC is 3, note 60 reads C3 (60/12 + 3 − 5).
    return "C" + juce::String (note / 12 + octaveNumForMiddleC - 5);
}

void TWMidiKeyboardComponent::drawUpDownButton (juce::Graphics& g, int w, int h, bool isMouseOver, bool isButtonDown,
                                                bool movesUp)
{
    g.fillAll (findColour (ButtonColours::upDownButtonBackgroundColourId));

    // The angle is in turns of a right-pointing triangle: 0.5 points left, and with y growing
    // downward 0.25 points down and 0.75 up.
    float angle = movesUp ? 0.0f : 0.5f;
    if (orientation == verticalFacingLeft)
        angle = movesUp ? 0.25f : 0.75f;
    else if (orientation == verticalFacingRight)
        angle = movesUp ? 0.75f : 0.25f;

    juce::Path arrow;
    arrow.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    arrow.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * angle, 0.5f, 0.5f));

    // The arrow is dimmest at rest, brighter under the mouse and fully opaque while pressed.
    g.setColour (findColour (ButtonColours::upDownButtonArrowColourId)
                     .withAlpha (isButtonDown ? 1.0f : (isMouseOver ? 0.6f : 0.4f)));
    // Scaled to fit the button one pixel in from each side, keeping the arrow's proportions.
    g.fillPath (arrow, arrow.getTransformToScaleToFit (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f, true));
}
} // namespace corvane
