/*
 * Encodes rack slots as a flat list of small integers for share text, and decodes such a list back
 * into rack entries that are built but not installed. One table maps internal slot numbers to slot
 * codes and another maps module display names to module codes. Cabinet slots carry the kind and
 * seed of a generated convolver instead of parameters. The writer and the reader follow the same
 * record layouts. A shared position is advanced by take, so a record's reader leaves position at
 * the start of the next record.
 */
#include "Application/ShareModuleRecords.h"

#include "Application/ModuleFactory.h"
#include "Application/TarnwickInterface.h"
#include "Effects/Convolution/ConvolverEffect.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/ProcessorDescriptions.h"

#include <limits>

namespace corvane
{
namespace
{
constexpr int maximumParameters = 100;
constexpr int seedDigits = 10;
// Seeds are limited to the signed 64-bit range; the writer refuses larger seeds and the reader
// rejects any sum that goes past this value.
constexpr std::uint64_t largestSeed = (std::uint64_t) std::numeric_limits<std::int64_t>::max();

struct SlotCodeRow
{
    int slot;
    ShareSlotCode code;
};

constexpr SlotCodeRow slotCodes[] = {
    { 5, ShareSlotCode::instrument }, { 6, ShareSlotCode::instrumentEffect },   { 8, ShareSlotCode::amp },
    { 9, ShareSlotCode::ampEffect },  { 10, ShareSlotCode::ampCabinet },        { 11, ShareSlotCode::masterEffect },
    { 12, ShareSlotCode::reverbCabinet }, { 13, ShareSlotCode::reverb },
};

struct ModuleCodeRow
{
    ShareModuleCode code;
    const char* written;
    const char* alsoAccepted;
};

// written is the name produced when a code is decoded; alsoAccepted is a second spelling of an
// instrument's display name that maps to the same code when encoding.
constexpr ModuleCodeRow moduleCodes[] = {
    { ShareModuleCode::piano, "MDA Piano", "mda Piano" },
    { ShareModuleCode::electricPiano, "MDA E-Piano", "mda ePiano" },
    { ShareModuleCode::jx10, "JX10 AM Synth", "mda JX10" },
    { ShareModuleCode::dx10, "DX10 FM Synth", "mda DX10" },
    { ShareModuleCode::direct, "Direct", nullptr },
    { ShareModuleCode::tubeAmp, "Tube Amp", nullptr },
    { ShareModuleCode::chorus, "Chorus", nullptr },
    { ShareModuleCode::compressor, "Compressor", nullptr },
    { ShareModuleCode::delay, "Delay", nullptr },
    { ShareModuleCode::eq, "EQ", nullptr },
    { ShareModuleCode::flanger, "Flanger", nullptr },
};

bool isCabinetCode (ShareSlotCode code) { return code == ShareSlotCode::ampCabinet || code == ShareSlotCode::reverbCabinet; }

/** Takes the value at position and moves on; nothing past the end. */
std::optional<int> take (const std::vector<int>& values, size_t& position)
{
    if (position >= values.size())
        return std::nullopt;
    return values[position++];
}

bool appendCabinetRecord (const VSTHostProcessor::Ptr& module, ShareSlotCode code, std::vector<int>& values)
{
    const auto* cabinet = dynamic_cast<const ConvolverEffect*> (module.get());
    // A cabinet read from a file would come back as a generated one of seed 0,
    // and a seed the reader cannot hold would make the whole text unreadable.
    if (cabinet == nullptr || cabinet->getFilePath().isNotEmpty() || cabinet->getSeed() > largestSeed)
        return false;
    values.push_back ((int) code);
    // The kind is clamped so it stays within the 0..127 range that every record value keeps.
    values.push_back (juce::jlimit (0, 127, cabinet->getKind()));
    values.push_back (seedDigits);
    auto seed = cabinet->getSeed();
    // Seed 123456 is written as 56, 34, 12 followed by seven zeros; ten base-100 digits cover
    // every seed up to largestSeed.
    for (int i = 0; i < seedDigits; ++i, seed /= 100)
        values.push_back ((int) (seed % 100));
    return true;
}

bool readCabinetRecord (TarnwickInterface& controller, const std::vector<int>& values, size_t& position,
                        SharedRack::Entry& entry)
{
    const auto kind = take (values, position);
    const auto count = take (values, position);
    // Only the low byte of the count is used, and a count above ten rejects the record; a shorter
    // count leaves the upper digits at zero.
    if (! kind.has_value() || ! count.has_value() || (*count & 0xff) > seedDigits)
        return false;

    std::array<int, seedDigits> digits {};
    const auto numDigits = *count & 0xff;
    for (int i = 0; i < numDigits; ++i)
    {
        const auto digit = take (values, position);
        if (! digit.has_value() || *digit < 0)
            return false;
        digits[(size_t) i] = *digit;
    }

    std::uint64_t seed = 0;
    // Digits are folded from the most significant one down. Digits 56, 34, 12 rebuild 12 * 10000 +
    // 34 * 100 + 56 = 123456.
    for (int i = numDigits; --i >= 0;)
    {
        const auto digit = (std::uint64_t) digits[(size_t) i];
        // The bound is tested before the multiplication, so seed * 100 + digit is never computed
        // when it would pass largestSeed.
        if (seed > (largestSeed - digit) / 100)
            return false;
        seed = seed * 100 + digit;
    }

    const auto& engine = *controller.getEngine();
    // The rebuilt cabinet is always named "My Cabinet" and uses the engine's current sample rate
    // and block size; a cabinet entry carries no parameters and a bend range of zero.
    entry.module = new ConvolverEffect ("My Cabinet", *kind, seed, false, engine.getSampleRate(), engine.getBlockSize());
    entry.bendRange = 0;
    return true;
}

/** The module of a name as loading a patch finds it: the slot's list by
    display name, else the built-in name; null when it cannot be built. */
VSTHostProcessor::Ptr createNamedModule (TarnwickInterface& controller, int slot, const juce::String& name)
{
    juce::PluginDescription description;
    if (auto listed = controller.findListedModule (slot, name))
        description = *listed;
    else
        description.fileOrIdentifier = name;
    juce::String error;
    auto module = createModule (*controller.getEngine(), description, false, error);
    // Any error text drops the module, even when a pointer was returned.
    return error.isEmpty() ? module : nullptr;
}
} // namespace

std::optional<ShareSlotCode> shareSlotCodeOf (int slot)
{
    for (const auto& row : slotCodes)
        if (row.slot == slot)
            return row.code;
    return std::nullopt;
}

std::optional<int> slotOfShareCode (int code)
{
    for (const auto& row : slotCodes)
        if ((int) row.code == code)
            return row.slot;
    return std::nullopt;
}

std::optional<ShareModuleCode> shareModuleCodeOf (const juce::String& displayName)
{
    for (const auto& row : moduleCodes)
        if (displayName == row.written || (row.alsoAccepted != nullptr && displayName == row.alsoAccepted))
            return row.code;
    return std::nullopt;
}

std::optional<juce::String> displayNameOfShareCode (int code)
{
    for (const auto& row : moduleCodes)
        if ((int) row.code == code)
            return juce::String (row.written);
    return std::nullopt;
}

int shareValueOf (double scaled, int maximum)
{
    // The integer part of x + 0.5; NaN and negatives read as 0.
    if (! (scaled > 0.0))
        return 0;
    if (scaled + 0.5 >= (double) maximum)
        return maximum;
    return (int) (scaled + 0.5);
}

bool appendSlotShareCode (TarnwickInterface& controller, int slot, std::vector<int>& values)
{
    const auto module = controller.getSlotProcessor (slot);
    const auto slotCode = shareSlotCodeOf (slot);
    if (module == nullptr || ! slotCode.has_value())
        return false;
    if (isCabinetCode (*slotCode))
        return appendCabinetRecord (module, *slotCode, values);

    const auto moduleCode = shareModuleCodeOf (getDisplayName (*module));
    if (! moduleCode.has_value())
        return false;
    juce::StringArray names;
    module->getParameterNames (names);
    // Modules with more than a hundred parameters are written with only the first hundred.
    const auto count = std::min (names.size(), maximumParameters);
    values.push_back ((int) *slotCode);
    values.push_back ((int) *moduleCode);
    values.push_back (count);
    for (int i = 0; i < count; ++i)
        values.push_back (shareValueOf ((double) module->getParameter (i) * 100.0));
    return true;
}

bool applySharedModule (TarnwickInterface& controller, const std::vector<int>& values, size_t& position,
                        SharedRack& rack)
{
    const auto slotCode = take (values, position);
    // Only the low byte of the code is looked up, so 257 reads as code 1, the instrument slot.
    const auto slot = slotCode.has_value() ? slotOfShareCode (*slotCode & 0xff) : std::nullopt;
    if (! slot.has_value())
        return false;
    // A later record for the same slot replaces the earlier one, as loading it again would.
    auto& entry = rack.slots[(size_t) *slot];
    entry = {};
    if (isCabinetCode ((ShareSlotCode) (*slotCode & 0xff)))
        return readCabinetRecord (controller, values, position, entry);

    const auto moduleCode = take (values, position);
    const auto name = moduleCode.has_value() ? displayNameOfShareCode (*moduleCode & 0xff) : std::nullopt;
    const auto count = take (values, position);
    if (! name.has_value() || ! count.has_value())
        return false;
    const auto numValues = *count & 0xff;
    // The length is checked before any module is built, so a truncated record fails without
    // building anything.
    if (values.size() - position < (size_t) numValues)
        return false;

    auto module = createNamedModule (controller, *slot, *name);
    if (module == nullptr)
    {
        // A module that cannot be built still uses up its values, so the next record starts in the
        // right place and this slot stays empty.
        position += (size_t) numValues;
        return true;
    }
    juce::StringArray names;
    module->getParameterNames (names);
    // The parameter count must match exactly; otherwise the values could not be mapped onto the
    // module's parameters.
    if (names.size() != numValues)
        return false;
    for (int i = 0; i < numValues; ++i)
        entry.parameters.push_back ((float) std::min (values[position++] & 0xff, 100) / 100.0f); // 0..1, as the editors allow
    entry.module = module;
    // Built modules take the player's current pitch-bend range, which is read at decoding time and
    // is not taken from the record.
    entry.bendRange = controller.getPlayer()->getPitchBendRange();
    return true;
}
} // namespace corvane
