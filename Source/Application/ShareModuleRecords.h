#pragma once

#include "Engine/Processors/VSTHostProcessor.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace corvane
{
class TarnwickInterface;

/** The slots a share text carries, by their codes. Slots 0-4 (MIDI machines and
    tool), 7 (stomp effect) and 14 have none and are never shared. */
enum class ShareSlotCode : int
{
    instrument = 1,
    instrumentEffect = 2,
    amp = 21,
    ampEffect = 22,
    ampCabinet = 23,
    masterEffect = 81,
    reverbCabinet = 82,
    reverb = 83,
};

/** The built-in modules a share text names, by their codes. Compressor and EQ
    name no module this program builds: their records leave the slot empty. */
enum class ShareModuleCode : int
{
    piano = 1,
    electricPiano = 2,
    jx10 = 3,
    dx10 = 4,
    direct = 21,
    tubeAmp = 22,
    chorus = 81,
    compressor = 82,
    delay = 83,
    eq = 84,
    flanger = 85,
};

/** The slot code of a slot, or nothing. */
std::optional<ShareSlotCode> shareSlotCodeOf (int slot);
/** The slot of a slot code, or nothing for an unknown code. */
std::optional<int> slotOfShareCode (int code);
/** The module code of a display name (exact, both names of the instruments), or nothing. */
std::optional<ShareModuleCode> shareModuleCodeOf (const juce::String& displayName);
/** The display name a module code stands for, or nothing for an unknown code. */
std::optional<juce::String> displayNameOfShareCode (int code);

/** A share value: the integer part of scaled + 0.5, kept to 0..maximum (NaN
    and negatives give 0). */
int shareValueOf (double scaled, int maximum = 127);

/** A rack read from module records and not installed yet: per slot 0-13 the
    module built (null: empty), the parameters to set once it is installed and
    the pitch-bend range to install it with. */
struct SharedRack
{
    struct Entry
    {
        VSTHostProcessor::Ptr module;
        std::vector<float> parameters;
        int bendRange = 0;
    };
    std::array<Entry, 14> slots;
};

/** Appends the record of one slot of player 0 to values and returns true;
    false, appending nothing, for an empty slot, a slot without a slot code, a
    module without a module code, or a cabinet slot without a generated
    cabinet. Module record: slot code, module code, n (the parameter count, at
    most 100), n parameters x 100. Cabinet record: slot code, kind, 10, the seed
    in ten base-100 digits, least significant first. Every value is kept to
    0..127. Message thread. */
bool appendSlotShareCode (TarnwickInterface& controller, int slot, std::vector<int>& values);

/** Reads the record at position, moves position past it and builds its module
    into the rack (nothing is installed): a module by its code's display name as
    loading a patch finds it (a module that cannot be built leaves the slot
    empty), a cabinet as "My Cabinet" of its kind and seed. False for an unknown
    slot or module code, a parameter count other than the module's, more than
    ten seed digits, a seed above 2^63 - 1, or a record that runs past the end of
    values. Message thread. */
bool applySharedModule (TarnwickInterface& controller, const std::vector<int>& values, size_t& position,
                        SharedRack& rack);
} // namespace corvane
