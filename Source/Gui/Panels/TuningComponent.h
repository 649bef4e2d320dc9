#pragma once

#include "Engine/Music/Tuning.h"
#include "Gui/SectionComponent.h"
#include "Gui/TWList.h"

#include <array>
#include <memory>

namespace corvane
{
/** The page on which the user sets the open-string notes: one pitch chooser
    per string, highest string on top like a tablature, and a chooser of
    common six-string tunings.

    It keeps no tuning of its own: it reads player 0's tuning, writes every
    change through the controller and reads the tuning back, so a tuning the
    controller refused or adjusted shows as it really is. Each string offers
    at most 13 notes, none closer than two semitones to its neighbours, so
    strings can never cross.

    Message thread only.
*/
class TuningComponent : public SectionComponent,
                        public TWListListener
{
public:
    static constexpr int numPresets = 12;
    static constexpr int numStrings = 6;

    /** The preset chooser's texts and tunings, item 0 ("-") standing for none. */
    static const std::array<const char*, numPresets> presetNames;
    static const std::array<Tuning, numPresets> presets;

    /** The index of the last preset whose string count, transpose and counted
        open notes equal the tuning's; 0 when none does. */
    static int findPreset (const Tuning& tuning);

    /** The notes string chooser k (0 = lowest string) offers for the tuning:
        [start, end), empty when the neighbours leave no room. */
    static juce::Range<int> getStringRange (const Tuning& tuning, int stringIndex);

    TuningComponent (MainComponentBase& mainComponent, TarnwickInterface& controller);
    ~TuningComponent() override;

    void refresh();
    void listChanged (TWList* list) override;
    void resized() override;

    TWList& getPresetList() const noexcept { return *presetList; }
    /** Index 0 is the lowest string ("String 6"). */
    TWList& getStringList (int stringIndex) const noexcept { return *stringLists[(size_t) stringIndex]; }

private:
    Tuning currentTuning() const;

    std::unique_ptr<juce::Label> presetLabel;
    std::unique_ptr<TWList> presetList;
    std::array<std::unique_ptr<juce::Label>, numStrings> stringLabels;
    std::array<std::unique_ptr<TWList>, numStrings> stringLists;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TuningComponent)
};
} // namespace corvane
