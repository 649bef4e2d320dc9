#pragma once

#include "Engine/Music/PitchMask.h"
#include "Engine/Processors/VSTHostProcessor.h"
#include "Gui/TWComponent.h"

#include <array>

namespace corvane
{
class ChordWheelProcessor;
class VorlanFrame;

/** An interactive circle of fifths: twelve coloured segments, one per pitch
    class in fifths order, that turn under fixed rings of degree and quality
    labels. Dragging the wheel chooses the key; the key's root position
    (0..11 around the circle, C = 0) and mode live in the tool slot's chord
    wheel module, so patches keep them. The inner ring lights the pitch
    classes of the latest frame, the outer ring the estimated chord root.

    A wheel built while the tool slot holds no chord wheel module shows C
    major and still turns under the pointer, but stores nothing: no other
    module's parameters are ever written from here.

    Angles are in radians, clockwise from 12 o'clock, as the framework's pie
    segments take them.

    Message thread only.
*/
class ChordWheelComponent : public TWComponent
{
public:
    static constexpr std::array<int, 12> fifthsOrder { 0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5 };
    /** Notes outside this range light the inner ring but take no part in the root estimate. */
    static constexpr int lowestAnalysedNote = 28, highestAnalysedNote = 75;

    /** toolModule: what the tool slot holds (may be null or of another kind). */
    ChordWheelComponent (UIResources* resources, VSTHostProcessor::Ptr toolModule);
    ~ChordWheelComponent() override;

    /** Turns the wheel to the stored key and clears the notes and the root. */
    void reset();

    /** Lights the frame's notes and estimates the chord root from those in range. */
    void analyse (const VorlanFrame& frame);

    /** The key's position on the circle, 0..11; 0 without a chord wheel module. */
    int getKeyPosition() const;
    /** Whether the key is minor; major without a chord wheel module. */
    bool isMinor() const;
    /** Stores the mode in the module; does nothing without one. */
    void storeMode (bool minor);

    bool hasWheelModule() const noexcept { return wheelModule != nullptr; }
    float getRotation() const noexcept { return rotation; }
    int getRootPitchClass() const noexcept { return rootPitchClass; }
    bool isLit (int note) const noexcept { return note >= 0 && note < 128 && litNotes[(size_t) note]; }
    PitchMask getNoteMask() const noexcept { return noteMask; }

    /** value modulo divisor in 0..divisor - 1, also for negative values. */
    static int wrap (int value, int divisor) noexcept;
    /** Sharp names for keys 0..5, flat names (11 as "Cb") for keys 6..11. */
    static juce::String noteName (int pitchClass, bool flats);
    /** The tonic's name of the key at this position: its relative minor when minor. */
    static juce::String keyName (int position, bool minor);
    /** The degree label at a fixed position of the frame, empty where there is none. */
    static juce::String degreeLabel (int position, bool minor);
    /** The chord quality at a fixed position of the frame, empty where there is none. */
    static juce::String qualityLabel (int position);
    /** The colour of the tonic segment and of the centre disc. */
    static juce::Colour tonicColour (int keyPosition, bool minor);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    /** The pointer's angle from straight down towards the right. */
    double pointerAngle (juce::Point<int> position) const;
    void storeRoot (int position);
    void drawRotatedText (juce::Graphics& g, int cx, int cy, int radius, float angle, const juce::String& text) const;

    VSTHostProcessor::Ptr heldModule;
    ChordWheelProcessor* wheelModule = nullptr;
    std::array<bool, 128> litNotes {};
    PitchMask noteMask;
    int rootPitchClass = -1;
    float rotation = 0.0f;
    double dragAngle = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordWheelComponent)
};
} // namespace corvane
