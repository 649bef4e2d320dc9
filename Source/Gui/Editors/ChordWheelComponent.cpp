/*
 * Draws a turnable key wheel for the chord wheel module and lights the notes of each analysed
 * frame. heldModule keeps the module alive, so wheelModule, its cast, stays valid. The cast is
 * null for other module types, and then reads fall back to position 0 major and writes do nothing.
 * Dragging stores the nearest root as the wheel turns, and releasing snaps the wheel to a whole
 * step. paint reads the notes and root that analyse fills in.
 */
#include "Gui/Editors/ChordWheelComponent.h"

#include "Engine/Player/VorlanFrame.h"
#include "MidiProcessors/ChordAnalysis.h"
#include "MidiProcessors/ChordWheelProcessor.h"

#include <cmath>

namespace corvane
{
namespace
{
// One wheel position is a twelfth of a turn, 30 degrees. Pie segment angles grow clockwise from
// the top.
constexpr double step = juce::MathConstants<double>::twoPi / 12.0;

const char* const sharpNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const char* const flatNames[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "Cb" };
const char* const majorDegrees[] = { "I", "V", "II", "VI", "III", "VII", "", "", "", "", "", "IV" };
const char* const minorDegrees[] = { "III", "VII", "IV", "I", "V", "II", "#VI", "", "#VII", "", "", "VI" };
const char* const qualities[] = { "major", "major", "minor", "minor", "minor", "diminished", "", "", "", "", "", "major" };

float angleOf (double steps) { return (float) (steps * step); }

/** A pie segment around the centre, in steps of 30 degrees. */
void fillSegment (juce::Graphics& g, float cx, float cy, float radius, double from, double to, float inner)
{
    juce::Path path;
    path.addPieSegment (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, angleOf (from), angleOf (to), inner);
    g.fillPath (path);
}
} // namespace

ChordWheelComponent::ChordWheelComponent (UIResources* r, VSTHostProcessor::Ptr toolModule)
    : TWComponent (r), heldModule (std::move (toolModule)),
      wheelModule (dynamic_cast<ChordWheelProcessor*> (heldModule.get()))
{
}

ChordWheelComponent::~ChordWheelComponent() = default;

int ChordWheelComponent::wrap (int value, int divisor) noexcept
{
    // The remainder is never negative for a positive divisor: wrap(-1, 12) is 11, whereas -1 % 12
    // is -1.
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

juce::String ChordWheelComponent::noteName (int pitchClass, bool flats)
{
    return (flats ? flatNames : sharpNames)[wrap (pitchClass, 12)];
}

juce::String ChordWheelComponent::keyName (int position, bool minor)
{
    // A minor key is named by the pitch class nine semitones above the position's root, so 0 gives
    // 9. Positions 6 to 11 use flat names.
    const int root = fifthsOrder[(size_t) wrap (position, 12)];
    return noteName (minor ? root + 9 : root, wrap (position, 12) > 5);
}

juce::String ChordWheelComponent::degreeLabel (int position, bool minor)
{
    return (minor ? minorDegrees : majorDegrees)[wrap (position, 12)];
}

juce::String ChordWheelComponent::qualityLabel (int position) { return qualities[wrap (position, 12)]; }

juce::Colour ChordWheelComponent::tonicColour (int keyPosition, bool minor)
{
    // The hue steps back a twelfth per position from 28 in major or 25 in minor. At position 0,
    // major gives hue 4/12 and minor gives 1/12.
    return juce::Colour ((float) wrap ((minor ? 25 : 28) - keyPosition, 12) / 12.0f, 0.5f, 0.5f, 1.0f);
}

int ChordWheelComponent::getKeyPosition() const { return wheelModule != nullptr ? wheelModule->getRoot() : 0; }

bool ChordWheelComponent::isMinor() const { return wheelModule != nullptr && wheelModule->getKeyMode() != 0; }

void ChordWheelComponent::storeMode (bool minor)
{
    if (wheelModule != nullptr)
        wheelModule->setParameter (ChordWheelProcessor::modeParameter, minor ? 1.0f : 0.0f);
}

void ChordWheelComponent::storeRoot (int position)
{
    // The root is sent as a 0-to-1 parameter, the position divided by 11; position 11 sends 1.0.
    if (wheelModule != nullptr)
        wheelModule->setParameter (ChordWheelProcessor::rootParameter, (float) position / 11.0f);
}

void ChordWheelComponent::reset()
{
    // Turning back by the key position brings the key's segment to the top; the analysis is also
    // cleared.
    rotation = angleOf (-getKeyPosition());
    litNotes.fill (false);
    noteMask.clear();
    rootPitchClass = -1;
}

void ChordWheelComponent::analyse (const VorlanFrame& frame)
{
    litNotes.fill (false);
    for (const auto& note : frame.notes)
        if (note.pitch >= 0 && note.pitch < 128)
            litNotes[(size_t) note.pitch] = true;

    noteMask.clear();
    int classes = 0;
    for (int n = lowestAnalysedNote; n <= highestAnalysedNote; ++n)
        if (litNotes[(size_t) n])
        {
            noteMask.add (n);
            classes |= 1 << (n % 12);
        }
    rootPitchClass = -1;
    // A root is estimated only from at least two notes in at least two pitch classes, so a single
    // note or a bare octave leaves -1.
    if (noteMask.size() >= 2 && juce::countNumberOfBits ((juce::uint32) classes) >= 2)
        rootPitchClass = estimateChordRoot (noteMask);
}

double ChordWheelComponent::pointerAngle (juce::Point<int> p) const
{
    // atan2 of x over y measures from straight down and grows counter-clockwise on screen; only
    // differences between angles are used.
    return std::atan2 ((double) (p.x - getWidth() / 2), (double) (p.y - getHeight() / 2));
}

// Keeping the grab offset stops the wheel from jumping when it is pressed away from its current
// angle.
void ChordWheelComponent::mouseDown (const juce::MouseEvent& e) { dragAngle = pointerAngle (e.getPosition()) + rotation; }

void ChordWheelComponent::mouseDrag (const juce::MouseEvent& e)
{
    rotation = (float) (dragAngle - pointerAngle (e.getPosition()));
    // The nearest whole step is stored as 12 minus it, wrapped, so the root follows the drag; for
    // example, a turn of 2 steps stores 10.
    const int turned = (int) std::floor (rotation / step + 0.5);
    storeRoot (wrap (12 - turned, 12));
    repaint();
}

void ChordWheelComponent::mouseUp (const juce::MouseEvent&)
{
    // Snapping rounds minus the rotation to the nearest step: a rotation of -2.4 steps gives
    // position 2, and the wheel is then set to exactly -2 steps.
    const int position = wrap ((int) std::floor (-rotation / step + 0.5), 12);
    rotation = angleOf (-position);
    storeRoot (position);
    repaint();
}

void ChordWheelComponent::drawRotatedText (juce::Graphics& g, int cx, int cy, int radius, float angle,
                                           const juce::String& text) const
{
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::rotation (angle, (float) cx, (float) cy));
    g.drawText (text, cx - radius / 2, cy - radius, radius, radius / 4, juce::Justification::centredTop, false);
}

void ChordWheelComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if ((double) h <= 2.5 * getRowHeight())
        return;
    const int s = juce::jmin (w, h), cx = w / 2, cy = 5 + h / 2;
    const float fx = (float) cx, fy = (float) cy;
    const int e = getKeyPosition();
    const bool minor = isMinor();
    const bool flats = e > 5;
    // In minor the tonic segment is three positions clockwise from the key position.
    const int tonic = minor ? wrap (e + 3, 12) : e;

    bool sounding[12] {};
    // A pitch class counts as sounding when any octave of it is lit, even outside the analysed
    // range.
    for (int n = 0; n < 128; ++n)
        sounding[n % 12] = sounding[n % 12] || litNotes[(size_t) n];

    g.setColour (juce::Colours::black);
    fillSegment (g, fx, fy, 0.44f * (float) s, 0.0, 12.0, 0.0f);

    const double turn = rotation / step;
    for (int j = 0; j < 12; ++j)
    {
        // The hue follows the segment's own position, so colours stay with their pitch classes as
        // the wheel turns.
        const float hue = (float) wrap (28 - j, 12) / 12.0f;
        const int offset = wrap (j - e, 12);
        const bool outOfKey = offset >= 6 && offset <= 10;
        // Segments are 0.98 steps wide. Offset 6 starts, and offset 10 ends, 0.09 step short,
        // which widens the gaps at both edges of the out-of-key run.
        const double from = turn + j - (offset == 6 ? 0.4 : 0.49);
        const double to = turn + j + (offset == 10 ? 0.4 : 0.49);
        const int pitchClass = fifthsOrder[(size_t) j];

        const auto outer = pitchClass == rootPitchClass ? juce::Colour (hue, 0.5f, 1.0f, 1.0f)
                           : outOfKey                   ? juce::Colour (hue, 0.3f, 0.25f, 1.0f)
                                                        : juce::Colour (hue, 0.5f, 0.5f, 1.0f);
        g.setColour (outer);
        // The tonic's outer segment reaches the centre, while every other one is a ring.
        fillSegment (g, fx, fy, (float) (int) (0.435 * s), from, to, j == tonic ? 0.0f : 0.38f);
        g.setColour (sounding[pitchClass] ? juce::Colour (hue, 0.5f, 1.0f, 1.0f) : outer);
        fillSegment (g, fx, fy, (float) (s / 5), from, to, 0.5f);
    }

    g.setColour (tonicColour (e, minor));
    fillSegment (g, fx, fy, (float) s / 10.2f, 0.0, 12.0, 0.0f);

    const int half = s / 2;
    g.setColour (juce::Colour (0xffd3d3d3));
    g.setFont (juce::Font ((float) (half / 8)));
    g.drawText (keyName (e, minor), (int) (0.8 * cx), (int) (0.85 * cy), (int) (0.4 * cx), (int) (0.15 * cy),
                juce::Justification::centred, false);
    g.setFont (getFont ((float) (half / 7), false));
    g.drawText (minor ? "minor" : "major", (int) (0.8 * cx), cy, (int) (0.4 * cx), (int) (0.1 * cy),
                juce::Justification::centred, false);

    g.setColour (juce::Colour (0xff202020));
    // A dark ring of fixed, unturned segments, narrowed beside positions 6 and 10 as the wheel is
    // at key position 0.
    for (int k = 0; k < 12; ++k)
        fillSegment (g, fx, fy, (float) (int) (s / 3.7), k - (k == 6 ? 0.4 : 0.49), k + (k == 10 ? 0.4 : 0.49), 0.7f);

    g.setFont (juce::Font ((float) (half / 7)));
    // Note names turn with the wheel, while the quality and degree labels below stay at fixed
    // positions.
    for (int i = 0; i < 12; ++i)
        drawRotatedText (g, cx, cy, half - half / 4, rotation + angleOf (i), noteName (fifthsOrder[(size_t) i], flats));

    const int qualityRadius = (int) (0.52 * s);
    g.setColour (juce::Colour (0xff555555));
    g.setFont (getFont ((float) (qualityRadius / 8), false));
    for (int i = 0; i < 12; ++i)
        drawRotatedText (g, cx, cy, qualityRadius - qualityRadius / 30, angleOf (i), qualityLabel (i));

    const int degreeRadius = s / 4;
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ((float) (degreeRadius / 5)));
    for (int i = 0; i < 12; ++i)
        drawRotatedText (g, cx, cy, degreeRadius, angleOf (i), degreeLabel (i, minor));
}
} // namespace corvane
