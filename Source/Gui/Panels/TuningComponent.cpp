/*
 * Edits the player's tuning through a preset list and one pitch list per string. Each change
 * copies a Tuning, clears its extra offset and hands it to the controller. refresh then rebuilds
 * every list from the tuning the player reports. Each string's list offers a 13-note window that
 * starts 4 semitones higher for each string up. That window is narrowed so the string stays at
 * least 2 semitones from each neighbour's open note.
 */
#include "Gui/Panels/TuningComponent.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/PanelGrid.h"

namespace corvane
{
namespace
{
constexpr int lowestChooserNote = 38;
constexpr int chooserStep = 4;
constexpr int notesPerString = 13;

Tuning sixStrings (std::array<std::uint8_t, Tuning::maxStrings> notes)
{
    // Writes all maxStrings slots, not only the strings counted in use.
    Tuning tuning;
    tuning.setStringCount (TuningComponent::numStrings);
    for (int i = 0; i < Tuning::maxStrings; ++i)
        tuning.setRawOpenNote (i, notes[(size_t) i]);
    return tuning;
}
} // namespace

const std::array<const char*, TuningComponent::numPresets> TuningComponent::presetNames {
    "-",
    "Standard tuning",
    "Drop D tuning",
    "Drop D# tuning",
    "D# tuning (1 semitone down)",
    "D tuning (2 semitones down)",
    "F tuning (1 semitone up)",
    "F# tuning (2 semitones up)",
    "Open D tuning",
    "Open G tuning",
    "Open A tuning",
    "Fifths tuning",
};

// The seventh slot is written out: the shifted tunings keep the standard 69
// there, where deriving it from the sixth string would not.
const std::array<Tuning, TuningComponent::numPresets> TuningComponent::presets {
    sixStrings ({ 40, 45, 50, 55, 59, 64, 69 }), sixStrings ({ 40, 45, 50, 55, 59, 64, 69 }),
    sixStrings ({ 38, 45, 50, 55, 59, 64, 69 }), sixStrings ({ 39, 45, 50, 55, 59, 64, 69 }),
    sixStrings ({ 39, 44, 49, 54, 58, 63, 69 }), sixStrings ({ 38, 43, 48, 53, 57, 62, 69 }),
    sixStrings ({ 41, 46, 51, 56, 60, 65, 69 }), sixStrings ({ 42, 47, 52, 57, 61, 66, 69 }),
    sixStrings ({ 38, 45, 50, 54, 57, 62, 67 }), sixStrings ({ 38, 43, 50, 55, 59, 62, 67 }),
    sixStrings ({ 40, 45, 49, 52, 57, 64, 69 }), sixStrings ({ 40, 45, 50, 55, 60, 65, 70 }),
};

// Returns the last matching preset index, or 0 ("-") when none match. Presets 0 and 1 hold the
// same notes, so a standard tuning yields 1. The tuning's own extra offset is not compared.
int TuningComponent::findPreset (const Tuning& tuning)
{
    // Field by field: Tuning's own comparison ignores the other side's count.
    const auto matches = [&tuning] (const Tuning& preset)
    {
        if (preset.getStringCount() != tuning.getStringCount() || preset.getTranspose() != tuning.getTranspose()
            || preset.getExtraOffset() != 0)
            return false;
        for (int i = 0; i < juce::jmin (tuning.getStringCount(), Tuning::maxStrings); ++i)
            if (preset.getRawOpenNote (i) != tuning.getRawOpenNote (i))
                return false;
        return true;
    };
    int found = 0;
    for (int i = 0; i < numPresets; ++i)
        if (matches (presets[(size_t) i]))
            found = i;
    return found;
}

juce::Range<int> TuningComponent::getStringRange (const Tuning& tuning, int k)
{
    // Example for standard tuning, k = 1: the window is 42 to 55. The lower neighbour 40 keeps the
    // start at 42, and the upper neighbour 50 cuts the end to 49. That offers notes 42 to 48,
    // which includes the open 45. The end is exclusive.
    int low = lowestChooserNote + chooserStep * k;
    int high = low + notesPerString;
    if (k > 0)
        low = juce::jmax (low, tuning.getRawOpenNote (k - 1) + 2);
    if (k + 1 < tuning.getStringCount())
        high = juce::jmin (high, tuning.getRawOpenNote (k + 1) - 1);
    // jmax turns a window squeezed out by close neighbours into an empty range rather than a
    // reversed one.
    return { low, juce::jmax (low, high) };
}

//==============================================================================
TuningComponent::TuningComponent (MainComponentBase& main, TarnwickInterface& c)
    : SectionComponent (c, c.getResources()->baseColour, {}, juce::Colour (0x00000000), 0.75f)
{
    presetLabel = addLabel ("   Preset");
    presetList = addList (main, this, "Common tunings", true, false, "Shortcut to select commonly used tunings");
    for (int k = 0; k < numStrings; ++k)
    {
        // Index 0 is the lowest string and gets the highest number, numStrings - k.
        const auto number = juce::String (numStrings - k);
        stringLabels[(size_t) k] = addLabel ("   String " + number);
        stringLists[(size_t) k] = addList (main, this, "Select pitch", true, false, "Set the pitch of string " + number);
        stringLists[(size_t) k]->setShowsWholeNames (true);
    }
    for (int i = 0; i < numPresets; ++i)
        presetList->addItem (presetNames[(size_t) i], i + 1);
    refresh();
}

TuningComponent::~TuningComponent() = default;

Tuning TuningComponent::currentTuning() const { return controller->getPlayer()->getTuning(); }

void TuningComponent::refresh()
{
    const auto tuning = currentTuning();
    presetList->setSelectedIndex (findPreset (tuning), false);

    for (int k = 0; k < numStrings; ++k)
    {
        auto& list = *stringLists[(size_t) k];
        list.clear();
        const auto range = getStringRange (tuning, k);
        for (int note = range.getStart(); note < range.getEnd(); ++note)
            list.addItem (juce::String (getNoteName (note, true)) + "   (" + juce::String (note) + ")", note);
        list.setSelectedId (tuning.getRawOpenNote (k), false);
    }
}

void TuningComponent::listChanged (TWList* list)
{
    if (list == presetList.get())
    {
        const int index = list->getSelectedIndex();
        // An index outside the table changes nothing and also skips the refresh.
        if (index < 0 || index >= numPresets)
            return;
        // Copied, so the static preset table itself is never altered.
        auto tuning = presets[(size_t) index];
        tuning.setExtraOffset (0);
        controller->setTuning (tuning);
    }
    else
    {
        for (int k = 0; k < numStrings; ++k)
        {
            // Only the list that sent the change gets its string's note updated; the loop skips
            // the rest.
            if (list != stringLists[(size_t) k].get())
                continue;
            auto tuning = currentTuning();
            tuning.setExtraOffset (0);
            tuning.setRawOpenNote (k, (std::uint8_t) list->getSelectedId());
            controller->setTuning (tuning);
        }
    }
    // Rebuilding after either path lets the neighbouring strings' windows follow a moved open
    // note.
    refresh();
}

void TuningComponent::resized()
{
    SectionComponent::resized();
    const int row = getRowHeight(), gap = getGap();
    const auto grid = computePanelGrid (getWidth(), row);
    const int labelX = gap, labelW = grid.controls.getX() - 2 * gap;
    const int valueX = grid.controls.getX(), valueW = grid.controls.getWidth();

    int y = gap;
    // The preset row is shown only when seven rows with their gaps fit. It is followed by an extra
    // gap and a quarter row; otherwise the strings start at the top.
    if (getHeight() >= 7 * (row + gap))
    {
        presetLabel->setBounds (labelX, y, labelW, row);
        presetList->setBounds (valueX, y, valueW, row);
        y += row + gap + gap + row / 4;
    }
    // Counts down, so the highest string (largest k, labelled 1) sits on top.
    for (int k = numStrings; --k >= 0;)
    {
        stringLabels[(size_t) k]->setBounds (labelX, y, labelW, row);
        stringLists[(size_t) k]->setBounds (valueX, y, valueW, row);
        y += row + gap;
    }
}
} // namespace corvane
