/*
 * Holds one SFZ instrument's regions, its shared samples and its diagnostics. readDefinition lets
 * the reader fill it through appendRegion, sampleFor and the report methods. loadSampleFiles must
 * follow, to give those samples their audio. Lookups afterwards scan the regions in file order.
 */
#include "Instruments/Sfz/Sound.h"

#include "Instruments/Sfz/Reader.h"

namespace corvane::sfzero
{
Sound::Sound (const juce::File& sfzFile) : file (sfzFile) {}

Sound::~Sound() = default;

void Sound::readDefinition()
{
    Reader reader (*this);
    reader.readFile (file);
}

void Sound::loadSampleFiles (juce::AudioFormatManager& formats)
{
    // A sample that fails stays in the map without a buffer, so the voices cut any region that
    // names it.
    for (auto& [path, sample] : samples)
        if (! sample->loadFile (formats))
            errors.add ("Couldn't load sample \"" + sample->getDisplayName() + "\"");
}

const Region* Sound::findRegion (int note, int velocity, int trigger) const noexcept
{
    // For example, findRegion (60, 100, legato) returns the first region covering note 60 at
    // velocity 100 whose trigger is legato or attack.
    const bool attackToo = trigger == Region::first || trigger == Region::legato;
    for (const auto& region : regions)
        if (region->matches (note, velocity)
            && (region->trigger == trigger || (attackToo && region->trigger == Region::attack)))
            return region.get();
    return nullptr;
}

const Region* Sound::regionAt (int index) const noexcept
{
    // Negative and too-large indices both give null.
    return juce::isPositiveAndBelow (index, (int) regions.size()) ? regions[(size_t) index].get() : nullptr;
}

void Sound::appendRegion (std::unique_ptr<Region> region) { regions.push_back (std::move (region)); }

Sample* Sound::sampleFor (const juce::String& path, const juce::String& defaultPath)
{
    const auto folder = file.getParentDirectory();
    const auto samplePath = path.replaceCharacter ('\\', '/');
    // Backslashes become slashes so that Windows-style paths resolve. The base folder is the
    // ".sfz" folder, or the default path inside it.
    const auto base = defaultPath.isEmpty() ? folder : folder.getChildFile (defaultPath.replaceCharacter ('\\', '/'));
    const auto sampleFile = base.getChildFile (samplePath);

    // Entries are keyed by the full resolved path, so "a/x.wav" and "a\x.wav" share one Sample.
    // operator[] inserts an empty entry on first use, and that entry is filled at once.
    auto& entry = samples[sampleFile.getFullPathName()];
    if (entry == nullptr)
        entry = std::make_unique<Sample> (sampleFile);
    return entry.get();
}

void Sound::reportError (const juce::String& text) { errors.add (text); }

void Sound::reportUnsupported (const juce::String& text)
{
    // insert reports false for a text already seen, so each text produces only one warning.
    if (reported.insert (text).second)
        warnings.add ("unsupported opcode: " + text);
}
} // namespace corvane::sfzero
