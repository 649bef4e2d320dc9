/*
 * Builds the processor that a plug-in description names and installs it into a slot. createModule
 * tries three sources in turn: a registered built-in keyed by the description's identifier, then
 * the program's own formats chosen by the format name, then the framework's plug-in formats
 * through createHostedPlugin. loadModule wraps that path: it empties the slot, decodes any saved
 * state, builds the module, restores the state and only then hands the module to the slot.
 * GeneratedModuleId::parse and parseDecimal read "kind_seed" identifiers for the "Built-in"
 * format.
 */
#include "Application/ModuleFactory.h"

#include "Effects/Convolution/ConvolverEffect.h"
#include "Effects/Convolution/ReverbEffect.h"
#include "Effects/EffectModules.h"
#include "Effects/Scripted/ScriptedEffects.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Processors/ExternalProcessor.h"
#include "Engine/Processors/PluginManager.h"
#include "Instruments/InstrumentModules.h"
#include "Instruments/Sfz/SFZSamplerSynth.h"
#include "MidiProcessors/Lua/LuaMidiProcessor.h"
#include "MidiProcessors/MidiProcessorModules.h"
#include "Patches/ModuleStateText.h"

#include <limits>

namespace corvane
{
namespace
{
// An identifier made only of digits and '_' is taken as a generated reverb's identifier and not as
// a path.
bool isDigitsAndUnderscores (const juce::String& text) { return text.containsOnly ("0123456789_"); }

/** Decimal digits as a number no larger than maximum, else nothing. */
std::optional<std::uint64_t> parseDecimal (const juce::String& digits, std::uint64_t maximum)
{
    // Rejects signs, blanks and separators, so only plain decimal digits reach the loop.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return std::nullopt;
    std::uint64_t value = 0;
    for (auto c : digits)
    {
        const auto digit = (std::uint64_t) (c - '0');
        // Tests for overflow before multiplying. With maximum 2147483647 and value 214748364,
        // digit 8 gives (2147483647 - 8) / 10 = 214748363, which is smaller, so the text is
        // rejected; digit 7 gives 214748364, which is not smaller, so the result is exactly
        // 2147483647. With the maxima passed here, maximum - digit cannot wrap.
        if (value > (maximum - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

/** Module files are named by absolute paths only; anything else names no file. */
std::optional<juce::File> identifierAsFile (const juce::String& identifier)
{
    // A bare name or a relative path gives nothing, so the callers below return null for it.
    if (! juce::File::isAbsolutePath (identifier))
        return std::nullopt;
    return juce::File (identifier);
}

VSTHostProcessor::Ptr createGeneratedModule (VorlanEngine& engine, const juce::PluginDescription& description)
{
    // An identifier that does not parse, or any kind other than the two handled, gives null.
    // createModule then passes a "Built-in" description on to the hosted-plug-in step, because
    // isOwnFormat does not list that format.
    const auto id = GeneratedModuleId::parse (description.fileOrIdentifier);
    if (! id.has_value())
        return nullptr;
    if (id->kind == 100)
        return new ReverbEffect (true, engine.getSampleRate(), engine.getBlockSize());
    if (id->kind == CabinetKind::cabinet)
        return new ConvolverEffect (description.name, id->kind, id->seed, false, engine.getSampleRate(), engine.getBlockSize());
    return nullptr;
}

VSTHostProcessor::Ptr createByFormat (VorlanEngine& engine, const juce::PluginDescription& description, bool stateFollows,
                                      juce::String& error)
{
    const auto& format = description.pluginFormatName;
    const auto& identifier = description.fileOrIdentifier;
    const auto rate = engine.getSampleRate();
    const auto block = engine.getBlockSize();

    if (format == "MidiMachine")
    {
        const auto file = identifierAsFile (identifier);
        const auto folder = engine.getDataFolder ("MIDIMachines");
        // Only an absolute path ending in ".lua" is loaded. The "MIDIMachines" data folder is
        // handed to the script loader with it.
        if (! file.has_value() || ! file->hasFileExtension (".lua"))
            return nullptr;
        // The script loader may write a message into error, and createModule reports that message
        // to its caller.
        return LuaMidiProcessor::createFromFile (*file, folder, error).get();
    }
    if (format == "NHX" || format == "EQX")
    {
        const auto file = identifierAsFile (identifier);
        if (! file.has_value())
            return nullptr;
        engine.getDataFolder ("Modules");
        return createScriptedEffect ((std::uint8_t) getProductKind(), *file).get();
    }
    if (format == "SFZ")
    {
        const auto file = identifierAsFile (identifier);
        return file.has_value() ? new SFZSamplerSynth (*file, engine.getAudioFormats()) : nullptr;
    }
    if (format == "Cabinet")
    {
        const auto file = identifierAsFile (identifier);
        return file.has_value() ? new ConvolverEffect (*file, false, rate, block) : nullptr;
    }
    if (format == "Reverb")
    {
        // The stateFollows test comes first. With a saved state to follow, any reverb identifier,
        // a file path included, builds the reverb without an impulse and without reading the file.
        if (stateFollows)
            return new ReverbEffect (false, rate, block);
        if (isDigitsAndUnderscores (identifier))
            return new ReverbEffect (true, rate, block);
        const auto file = identifierAsFile (identifier);
        return file.has_value() ? new ReverbEffect (*file, true, rate, block) : nullptr;
    }
    if (format == "Built-in")
        return createGeneratedModule (engine, description);
    return nullptr;
}

/** Formats that never fall through to the hosted-plug-in step. */
bool isOwnFormat (const juce::String& format)
{
    return format == "MidiMachine" || format == "NHX" || format == "EQX" || format == "SFZ" || format == "Cabinet"
           || format == "Reverb";
}

VSTHostProcessor::Ptr createHostedPlugin (VorlanEngine& engine, const juce::PluginDescription& description, juce::String& error)
{
    // The engine's current rate and block size go to the framework's format manager, which reports
    // failures through error.
    auto instance = engine.getPluginFormats().createPluginInstance (description, (double) engine.getSampleRate(),
                                                                     engine.getBlockSize(), error);
    // Any error text counts as failure, even if an instance came back; that instance is discarded.
    if (error.isNotEmpty())
        return nullptr;
    if (instance == nullptr)
    {
        error = "Could not create plugin instance";
        return nullptr;
    }
    // Failing to wrap the instance gets its own message, so the caller can tell it apart from a
    // failure to create the instance.
    auto wrapper = createExternalProcessor (std::move (instance));
    if (wrapper == nullptr)
        error = "Could not create plugin processor";
    return wrapper;
}
} // namespace

const BuiltInModuleRegistry& getBuiltInModuleNames()
{
    // Filled on the first call only; every later call returns the same registry.
    static const BuiltInModuleRegistry registry = []
    {
        BuiltInModuleRegistry names;
        registerInstrumentModules (names);
        registerMidiProcessorModules (names);
        registerEffectModules (names);
        registerScriptedEffectModules (names);
        return names;
    }();
    return registry;
}

VSTHostProcessor::Ptr createBuiltInModule (const juce::String& name)
{
    return getBuiltInModuleNames().create (name, getProductKind());
}

std::optional<GeneratedModuleId> GeneratedModuleId::parse (const juce::String& identifier)
{
    // Only the first '_' splits the text. "3_42" gives kind 3 and seed 42. In "3_4_2" the seed
    // text is "4_2", which fails the digit test. "_5" has an empty kind, and "0_5" a zero kind, so
    // both give nothing.
    const auto separator = identifier.indexOfChar ('_');
    if (separator < 0)
        return std::nullopt;
    const auto kind = parseDecimal (identifier.substring (0, separator), (std::uint64_t) std::numeric_limits<int>::max());
    const auto seed = parseDecimal (identifier.substring (separator + 1), (std::uint64_t) std::numeric_limits<std::int64_t>::max());
    if (! kind.has_value() || ! seed.has_value() || *kind == 0 || *seed == 0)
        return std::nullopt;
    // kind was capped at INT_MAX, so the cast keeps its value.
    return GeneratedModuleId { (int) *kind, *seed };
}

VSTHostProcessor::Ptr createModule (VorlanEngine& engine, const juce::PluginDescription& description, bool stateFollows,
                                    juce::String& error)
{
    // A built-in name wins whatever format the description names.
    if (auto module = createBuiltInModule (description.fileOrIdentifier))
        return module;
    if (error.isNotEmpty())
        return nullptr;
    if (auto module = createByFormat (engine, description, stateFollows, error))
        return module;
    // A failed file in one of the program's own formats stops here and is never passed to the
    // plug-in host.
    if (isOwnFormat (description.pluginFormatName))
        return nullptr;
    return createHostedPlugin (engine, description, error);
}

juce::String loadModule (PluginManager& slot, VorlanEngine& engine, const juce::PluginDescription& description,
                         const juce::String& state, int pitchBendRange)
{
    // The slot is emptied before anything is built, so every failure below leaves it empty.
    clearModule (slot);

    std::optional<juce::MemoryBlock> bytes;
    if (state.isNotEmpty())
    {
        // A state that does not decode is logged and dropped. stateFollows is then false, so a
        // reverb builds its impulse.
        bytes = ModuleStateText::decode (state);
        if (! bytes.has_value())
            engine.log (1, "Ignored invalid module state: " + description.name);
    }

    juce::String error;
    auto module = createModule (engine, description, bytes.has_value(), error);
    if (error.isNotEmpty())
        return error;
    if (module == nullptr)
        return "Plugin could not be loaded";

    // The state is restored before the slot receives the module, so the slot never holds a module
    // with default settings when a saved state exists.
    if (bytes.has_value())
        module->setStateInformation (bytes->getData(), (int) bytes->getSize());
    slot.setProcessor (module, pitchBendRange);
    return {};
}

void clearModule (PluginManager& slot)
{
    // A slot that holds nothing is left untouched.
    if (slot.hasProcessor())
        slot.clear();
}
} // namespace corvane
