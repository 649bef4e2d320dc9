/*
 * Computes and paints tuner dials from the player's recognised notes. receiveNoteList copies the
 * note list and marks it fresh. On each timer tick, advance turns that list into one pitch per
 * string, moves each shown pitch toward it or snaps it to a remembered pitch, records the result
 * in the semitone memory and repaints. getDials lays out one large dial for a single note or a
 * diagonal of small ones, and drawDial turns each scale by the deviation from the nearest
 * semitone.
 */
#include "Gui/Editors/PolyTunerComponent.h"

#include "Engine/Player/VorlanPlayer.h"

#include <cmath>

namespace corvane
{
namespace
{
const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** Beyond this many semitones from the shown pitch the dial snaps instead of gliding. */
constexpr float jumpSemitones = 1.33f;
/** Share of the remaining distance the needle moves per tick. */
constexpr float glide = 0.12f;
constexpr float inTuneSemitones = 0.1f;

// Rounds halves up: 60.5 gives 61, 60.49 gives 60, and -0.5 gives 0.
int nearestSemitone (float pitch) { return (int) std::floor (pitch + 0.5f); }
} // namespace

PolyTunerComponent::PolyTunerComponent (UIResources* r) : TWComponent (r)
{
    setInterceptsMouseClicks (false, false);
    reset();
}

PolyTunerComponent::~PolyTunerComponent() { stopTimer(); }

void PolyTunerComponent::reset()
{
    stringPitches.fill (0.0f);
    shownPitches.fill (0.0f);
    // Each semitone starts out remembering its own number, so the first snap lands exactly on the
    // nearest semitone.
    for (size_t k = 0; k < semitoneMemory.size(); ++k)
        semitoneMemory[k] = (float) k;
}

void PolyTunerComponent::receiveNoteList (VorlanPlayer& player)
{
    player.tryCopyNoteList (noteList);
    frameFresh = true;
}

int PolyTunerComponent::stringOf (const VorlanFrame::Note& note)
{
    return note.string >= 0 && note.string < numStrings ? note.string : -1;
}

float PolyTunerComponent::memoryAt (int note) const
{
    // Clamping lets the neighbours of semitones 0 and 127 be read; for example, k - 1 = -1 reads
    // semitone 0.
    return semitoneMemory[(size_t) juce::jlimit (0, 127, note)];
}

bool PolyTunerComponent::advance()
{
    if (! isVisible() || ! frameFresh)
        return false;
    frameFresh = false;
    stringPitches.fill (0.0f);
    for (const auto& note : noteList.notes)
        if (const int s = stringOf (note); s >= 0)
        {
            const float pitch = note.currentPitch();
            stringPitches[(size_t) s] = std::isfinite (pitch) ? pitch : 0.0f;
        }

    for (int i = 0; i < numStrings; ++i)
    {
        const float a = stringPitches[(size_t) i], b = shownPitches[(size_t) i];
        if (a == 0.0f)
        {
            shownPitches[(size_t) i] = 0.0f;
            continue;
        }
        // Glide step: a shown 59.5 moving toward a played 60.0 gives 0.12 * 60 + 0.88 * 59.5 =
        // 59.56.
        float c = glide * a + (1.0f - glide) * b;
        // A string that starts sounding has shown pitch 0, so any played pitch above 1.33 snaps.
        // For example, after reset with a = 64.2 and memories 63, 64 and 65, above is 0.8 away, at
        // is 0.2 and below is 1.2, so c = 64.
        if (std::abs (b - a) > jumpSemitones)
        {
            // The remembered pitch nearest to a among the semitone and its
            // neighbours; ties go to the lower neighbour, or to the upper one
            // over the semitone itself.
            const int k = nearestSemitone (a);
            const float below = memoryAt (k - 1), at = memoryAt (k), above = memoryAt (k + 1);
            if (std::abs (a - above) > std::abs (a - at))
                c = std::abs (a - below) > std::abs (a - at) ? at : below;
            else
                c = std::abs (a - below) > std::abs (a - above) ? above : below;
        }
        shownPitches[(size_t) i] = c;
        // The shown pitch becomes the memory of its nearest semitone, so a later jump back to that
        // semitone resumes from it.
        if (const int k = nearestSemitone (c); k >= 0 && k < 128)
            semitoneMemory[(size_t) k] = c;
    }

    // A strip wider than five times its height draws nothing, so no repaint is made.
    if (! drawsAnything())
        return false;
    repaint();
    return true;
}

void PolyTunerComponent::timerCallback() { advance(); }

std::vector<PolyTunerComponent::Dial> PolyTunerComponent::getDials() const
{
    std::vector<Dial> dials;
    const int w = getWidth(), h = getHeight();
    if (! drawsAnything() || noteList.notes.empty())
        return dials;
    if (noteList.notes.size() == 1)
    {
        const int s = stringOf (noteList.notes.front());
        // A single note gets one large dial, centred horizontally, 0.36 of the width down, with a
        // radius of a third of the width.
        dials.push_back ({ w / 2, (int) (0.36 * w), w / 3, s >= 0 ? shownPitches[(size_t) s] : 0.0f });
        return dials;
    }
    // String 5 (the highest) at the upper left down to string 0 at the lower right.
    const int radius = w / 7;
    // With w = 900 and h = 800 the radius is 128, and string 5 (j = 2) sits at (328, 128); each
    // lower string moves w/9 to the right and h/8 down.
    for (int j = 2; j <= 7; ++j)
    {
        const int i = 7 - j;
        const float pitch = shownPitches[(size_t) i];
        if (pitch <= 0.0f)
            continue;
        for (const auto& note : noteList.notes)
            if (stringOf (note) == i)
                dials.push_back ({ j * w / 9 + radius, (j - 2) * h / 8 + radius, radius, pitch });
    }
    return dials;
}

juce::Colour PolyTunerComponent::pointerColour (float deviation)
{
    // Half alpha as 0x7f: the pointer's colours are fixed values.
    return std::abs (deviation) <= inTuneSemitones ? juce::Colour (0x7f008000) : juce::Colour (0x7f66aa66);
}

void PolyTunerComponent::paint (juce::Graphics& g)
{
    for (const auto& dial : getDials())
        drawDial (g, dial);
}

void PolyTunerComponent::drawDial (juce::Graphics& g, const Dial& dial) const
{
    const float cx = (float) dial.cx, cy = (float) dial.cy, r = (float) dial.radius;
    float p = dial.pitch;
    if (p < 0.0f)
        p = std::fmod (p, 12.0f) + 12.0f;

    g.setColour (juce::Colour (0xfff5f5dc));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    g.setColour (juce::Colour (0xff808080));
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 3.0f);
    g.setColour (juce::Colour (0xff555555));
    g.fillEllipse (cx - 0.1f * r, cy - 0.1f * r, 0.2f * r, 0.2f * r);

    g.setColour (juce::Colours::black);
    g.setFont (getResources()->getFont ((float) (dial.radius / 3), false));

    const int n = nearestSemitone (p);
    const float deviation = p - (float) n;
    // A full turn is 12 semitones, so +0.5 semitone turns the scale by -15 degrees. The neighbour
    // ticks below, at multiples of 30 degrees, mark the semitones one and two away.
    const float angle = deviation / -12.0f * juce::MathConstants<float>::twoPi;
    {
        const juce::Graphics::ScopedSaveState turned (g);
        g.addTransform (juce::AffineTransform::rotation (angle, cx, cy));
        g.drawLine (cx, cy - r, cx, cy - 0.8f * r, 3.0f);
        g.drawText (noteNames[((n % 12) + 12) % 12], dial.cx - dial.radius / 2, (int) (cy - 0.75f * r), dial.radius,
                    (int) (0.25f * r), juce::Justification::centred, false);
    }
    for (const float neighbour : { 1.0f, -1.0f, 2.0f, -2.0f })
    {
        const juce::Graphics::ScopedSaveState turned (g);
        g.addTransform (juce::AffineTransform::rotation (angle + neighbour * juce::MathConstants<float>::pi / 6.0f, cx, cy));
        g.drawLine (cx, cy - r, cx, cy - 0.9f * r, 1.0f);
    }

    g.setColour (pointerColour (deviation));
    g.drawLine (cx - 5.0f, cy - r - 5.0f, cx, cy - 0.9f * r, 2.0f);
    g.drawLine (cx + 5.0f, cy - r - 5.0f, cx, cy - 0.9f * r, 2.0f);

    // Drawn over the dial, thicker for the lower strings further down.
    g.setColour (juce::Colour (dial.cy < getHeight() / 2 ? 0xff838383 : 0xffa0a093));
    // The bar is 2 % of the centre height thick, so dials lower down get a thicker string line.
    g.fillRect (0.0f, 0.99f * cy, (float) getWidth(), 0.02f * cy);
}
} // namespace corvane
