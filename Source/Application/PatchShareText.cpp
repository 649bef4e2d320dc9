/*
 * Turns the current rack and the player controls into a share text, and turns a share text back
 * into a rack. makePatchShareText collects the slot records and the controls as 7-bit values, pads
 * them to whole groups of 32, packs each group into 28 bytes and Base64-encodes the bytes.
 * takeShareText takes the newest text that clipboardWatcherRun queued, splits off the name and the
 * code and calls applyShareCode. applyShareCode decodes and checks the whole code into a
 * SharedRack before any slot changes, then clears all fourteen slots, installs the rack and
 * applies the controls.
 */
#include "Application/PatchShareText.h"

#include "Application/ShareModuleRecords.h"
#include "Application/TarnwickInterface.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Processors/PluginManager.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <optional>

namespace corvane
{
namespace
{
using namespace PatchShareText;

constexpr int formatVersion = 1;
// A code claiming more module records than this is rejected before any record is read.
constexpr int maximumRecords = 9;
constexpr int numControls = 12;
// The largest 14-bit value, 128 * 128 - 1, so a wide control fits into two 7-bit values.
constexpr int wideValueLimit = 16383;
constexpr int watcherTextLimit = 1000;
// The intake checks are strict: a code must have fewer than 500 characters and a name fewer than
// 30.
constexpr int intakeCodeLimit = 500;
constexpr int intakeNameLimit = 30;

/** Positions in the controls of the four that the marker may carry again in 14 bits. */
constexpr int wideControls[] = { 0, 1, 3, 11 };

/** What the interface lets a user choose, per control in share order: gains
    and mix x 100, normalised values x 100, polyphony, pitch bends, legato in ms. */
constexpr std::pair<int, int> controlLimits[] = {
    { 0, 200 }, { 0, 200 }, { 0, 100 }, { 0, 200 }, { 1, 6 }, { 0, 100 },
    { 0, 100 }, { 0, 100 }, { 0, 1 },   { 0, 100 }, { 0, 1 }, { 0, 1000 },
};

using Controls = std::array<int, numControls>;

/** The controls in share order, before any value is kept to 7 bits. */
Controls readControls (TarnwickInterface& controller)
{
    using namespace ControlIds;
    // The bass edition always shares polyphony 1 and no pitch bends, whatever the controls hold.
    const auto bass = getProductKind() == ProductKinds::bass;
    const auto percent = [] (float value) { return shareValueOf ((double) value * 100.0, wideValueLimit); };
    return {
        percent (controller.getControlFloat (InstrumentGain)),
        percent (controller.getControlFloat (AmpGain)),
        percent (controller.getControlFloat (MasterMix)),
        percent (controller.getControlFloat (MasterGain)),
        bass ? 1 : juce::jlimit (0, 127, controller.getControlInt (Polyphony)),
        percent (controller.getControlNormalised (VelocityGain)),
        percent (controller.getControlNormalised (VelocityTone)),
        percent (controller.getControlNormalised (VelocityCurve)),
        bass ? 0 : juce::jlimit (0, 127, controller.getControlInt (PitchBends)),
        percent (controller.getControlNormalised (PitchBendRange)),
        controller.getControlInt (AfterTouch) > 0 ? 1 : 0,
        juce::jlimit (0, wideValueLimit, controller.getControlInt (Legato)),
    };
}

void appendControls (const Controls& controls, std::vector<int>& values)
{
    // The twelve 7-bit values are always written. The wide section is added only when one of the
    // four wide controls exceeds 127.
    bool clipped = false;
    for (auto value : controls)
        values.push_back (std::min (value, 127));
    for (auto index : wideControls)
        clipped = clipped || controls[(size_t) index] > 127;
    if (! clipped)
        return;
    // Example: an amp gain of 1.5 is 150, written first as 127, then after the marker as 150 / 128
    // = 1 and 150 % 128 = 22.
    values.push_back (wideControlsMarker);
    for (auto index : wideControls)
    {
        values.push_back (controls[(size_t) index] / 128);
        values.push_back (controls[(size_t) index] % 128);
    }
}

/** The twelve controls at position and, when the marker follows them, the
    four wide ones from behind it; nothing when a needed value is missing. */
std::optional<Controls> parseControls (const std::vector<int>& values, size_t position)
{
    // Fewer than twelve values left means the records used up more values than the code holds.
    if (values.size() < position + numControls)
        return std::nullopt;
    Controls controls;
    std::copy_n (values.begin() + (std::ptrdiff_t) position, numControls, controls.begin());
    position += numControls;

    // Padding is 73 and never 2, so a text without wide values never reads as carrying the marker.
    if (position < values.size() && values[position] == wideControlsMarker)
    {
        ++position;
        // The four wide controls need eight more values.
        if (values.size() < position + 2 * std::size (wideControls))
            return std::nullopt;
        for (auto index : wideControls)
        {
            // Reverses the split: 1 * 128 + 22 = 150.
            controls[(size_t) index] = values[position] * 128 + values[position + 1];
            position += 2;
        }
    }
    // A text from outside must not set a gain of 160 or a curve the player has no table for.
    for (size_t i = 0; i < controls.size(); ++i)
        controls[i] = juce::jlimit (controlLimits[i].first, controlLimits[i].second, controls[i]);
    return controls;
}

void applyControls (TarnwickInterface& controller, const Controls& c)
{
    using namespace ControlIds;
    // Undoes the x 100 scaling of readControls: 150 becomes 1.5.
    const auto percent = [] (int value) { return (float) value / 100.0f; };
    controller.setInstrumentGain (percent (c[0]));
    controller.setAmpGain (percent (c[1]));
    controller.setMasterMix (percent (c[2]));
    controller.setMasterGain (percent (c[3]));
    controller.setPolyphony (c[4]);
    controller.setControlNormalised (VelocityGain, percent (c[5]), -1);
    controller.setControlNormalised (VelocityTone, percent (c[6]), -1);
    controller.setControlNormalised (VelocityCurve, percent (c[7]), -1);
    controller.setPitchBends (c[8]);
    controller.setControlNormalised (PitchBendRange, percent (c[9]), -1);
    controller.setAfterTouch (c[10] != 0);
    controller.setLegato (c[11]);
}

void writeWordBytes (std::uint32_t word, std::uint8_t* out)
{
    // Least significant byte first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out[i] = (std::uint8_t) (word >> (8 * i));
}

std::uint32_t readWordBytes (const std::uint8_t* in)
{
    return (std::uint32_t) in[0] | ((std::uint32_t) in[1] << 8) | ((std::uint32_t) in[2] << 16) | ((std::uint32_t) in[3] << 24);
}
} // namespace

void pack7BitValues (std::span<const int, 32> values, std::span<std::uint32_t, 7> words)
{
    for (int k = 0; k < valuesPerGroup; ++k)
        for (int bit = 0; bit < 7; ++bit)
            if (((values[(size_t) k] >> bit) & 1) != 0)
            {
                // Example: value 5, bit 3 is bit 38, which lands in bit 6 of word 1. The 32 values
                // of 7 bits fill exactly 224 bits, the seven words.
                const auto b = 7 * k + bit;
                words[(size_t) (b / 32)] |= 1u << (b % 32);
            }
}

void unpack7BitValues (std::span<const std::uint32_t, 7> words, std::span<int, 32> values)
{
    for (int k = 0; k < valuesPerGroup; ++k)
    {
        int value = 0;
        for (int bit = 0; bit < 7; ++bit)
        {
            const auto b = 7 * k + bit;
            value |= (int) ((words[(size_t) (b / 32)] >> (b % 32)) & 1u) << bit;
        }
        values[(size_t) k] = value;
    }
}

juce::MemoryBlock packValueGroups (const std::vector<int>& values)
{
    // Values that do not fill a last group are dropped; makePatchShareText pads beforehand, so
    // none are lost there.
    const auto groups = values.size() / valuesPerGroup;
    juce::MemoryBlock bytes (groups * bytesPerGroup, true);
    auto* out = static_cast<std::uint8_t*> (bytes.getData());
    for (size_t g = 0; g < groups; ++g)
    {
        // Zeroed for each group, because pack7BitValues only ORs bits in.
        std::array<std::uint32_t, wordsPerGroup> words {};
        pack7BitValues (std::span<const int, 32> (values.data() + g * valuesPerGroup, valuesPerGroup), words);
        for (size_t w = 0; w < words.size(); ++w)
            writeWordBytes (words[w], out + g * bytesPerGroup + 4 * w);
    }
    return bytes;
}

std::vector<int> unpackValueGroups (const void* bytes, size_t numBytes)
{
    // Bytes short of a whole last group are ignored, and fewer than 28 bytes give no values.
    const auto groups = numBytes / bytesPerGroup;
    const auto* in = static_cast<const std::uint8_t*> (bytes);
    std::vector<int> values (groups * valuesPerGroup);
    for (size_t g = 0; g < groups; ++g)
    {
        std::array<std::uint32_t, wordsPerGroup> words {};
        for (size_t w = 0; w < words.size(); ++w)
            words[w] = readWordBytes (in + g * bytesPerGroup + 4 * w);
        unpack7BitValues (words, std::span<int, 32> (values.data() + g * valuesPerGroup, valuesPerGroup));
    }
    return values;
}

bool makePatchShareText (TarnwickInterface& controller, juce::String& text)
{
    std::vector<int> records;
    int count = 0;
    // Slots 0 to 13; count holds how many of them appended a record.
    for (int slot = 0; slot <= 13; ++slot)
        if (appendSlotShareCode (controller, slot, records))
            ++count;

    std::vector<int> values { formatVersion, count };
    values.insert (values.end(), records.begin(), records.end());
    appendControls (readControls (controller), values);
    // Example: no records and no wide values give 2 + 12 = 14 values, padded with 18 values of 73
    // to one group.
    while (values.size() % valuesPerGroup != 0)
        values.push_back (paddingValue);

    const auto bytes = packValueGroups (values);
    // Blanks in the name become '_', so the first blank of the text always separates the header
    // from the code.
    const auto name = controller.getCurrentPatchName().substring (0, maximumNameLength).replaceCharacter (' ', '_');
    text = juce::String (prefix) + name + " " + juce::Base64::toBase64 (bytes.getData(), bytes.getSize()) + "]";
    return true;
}

bool TarnwickInterface::applyShareCode (const juce::String& code)
{
    // Everything is read and built before the rack changes: a code from outside
    // that does not read completely must not wipe the user's unsaved rack.
    juce::MemoryOutputStream bytes;
    if (! juce::Base64::convertFromBase64 (bytes, code))
        return false;
    // At most 31 groups, 868 bytes or 992 values, are read, whatever the length of the code.
    const auto values = unpackValueGroups (bytes.getData(), std::min (bytes.getDataSize(), (size_t) (maximumGroups * bytesPerGroup)));
    // values[1] is a 7-bit value and never negative, so the cap of 9 also bounds the record loop.
    if (values.size() < 2 || values[0] != formatVersion || values[1] > maximumRecords)
        return false;

    SharedRack rack;
    size_t position = 2;
    // One unreadable record ends the whole apply while the rack is still unchanged.
    for (int i = 0; i < values[1]; ++i)
        if (! applySharedModule (*this, values, position, rack))
            return false;
    const auto controls = parseControls (values, position);
    if (! controls.has_value())
        return false;

    // Every slot is cleared before any is filled, so slots the code leaves out end up empty.
    for (int slot = 0; slot <= 13; ++slot)
        getSlot (slot).clear();
    for (int slot = 0; slot <= 13; ++slot)
    {
        const auto& entry = rack.slots[(size_t) slot];
        if (entry.module == nullptr)
            continue;
        getSlot (slot).setProcessor (entry.module, entry.bendRange);
        // Parameters go to the module after the slot holds it, by index in record order.
        for (size_t i = 0; i < entry.parameters.size(); ++i)
            entry.module->setParameter ((int) i, entry.parameters[i]);
    }
    applyControls (*this, *controls);
    return true;
}

void TarnwickInterface::takeShareText()
{
    juce::String text, taken;
    // Empties the queue and keeps only the last text popped.
    while (shareTexts.pop (taken) == 1)
        text = taken;
    if (text.isEmpty())
        return;

    // The code lies between the first blank and the final character; the watcher only queues texts
    // ending in ']'.
    const auto code = text.fromFirstOccurrenceOf (" ", false, false).dropLastCharacters (1);
    const auto header = text.upToFirstOccurrenceOf (" ", false, false);
    // Example: the header "[Tarnwick:My_Patch" gives the name "My Patch".
    const auto name = header.fromFirstOccurrenceOf (":", false, false).trim().replaceCharacter ('_', ' ');
    if (code.isEmpty() || code.length() >= intakeCodeLimit || name.isEmpty() || name.length() >= intakeNameLimit)
        return;

    if (applyShareCode (code))
    {
        // A name that is taken stays unused: saving the shared rack under it
        // later would overwrite the patch that has it.
        currentPatchName = createPatch (name, true) ? name : juce::String();
    }
    // Observers are told after every attempt that passed the length checks, including one whose
    // code did not apply.
    for (auto* observer : observers)
        observer->patchChanged();
}

void clipboardWatcherRun (ShareTextQueue& queue, const ClipboardReader& readClipboard, const std::atomic<bool>& stop,
                          ClipboardWatcherTiming timing)
{
    // A period of at least 1 ms makes waited grow on each pass, so the first wait always ends.
    const auto period = std::max (1, timing.periodMs);
    // The text already on the clipboard when the watcher starts is never queued.
    auto remembered = readClipboard();
    // The first wait goes in steps of a period, so that a stop is seen as soon.
    for (int waited = 0; waited < timing.firstWaitMs && ! stop.load(); waited += period)
        juce::Thread::sleep (std::min (period, timing.firstWaitMs - waited));

    while (! stop.load())
    {
        auto text = readClipboard();
        // Each candidate must be shorter than 1000 characters, differ from the last reading and
        // carry the prefix and the closing ']'.
        if (text.length() < watcherTextLimit && text != remembered && text.startsWith (prefix) && text.endsWithChar (']'))
            queue.pushDroppingOldest (text);
        // Remembered on every pass, rejected texts included, so a text that stays on the clipboard
        // is queued only once.
        remembered = std::move (text);
        juce::Thread::sleep (period);
    }
}
} // namespace corvane
