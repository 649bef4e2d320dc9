#pragma once

#include "Instruments/Sfz/Region.h"
#include "Instruments/Sfz/Sample.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace corvane::sfzero
{
/** One SFZ instrument: its regions in file order and the sample files they
    name, one entry per distinct file, with the problems found while reading
    and loading.

    Filled once on the loading thread (readDefinition, then loadSampleFiles)
    and read-only afterwards, when the voices play it on the audio thread.
*/
class Sound : public juce::SynthesiserSound
{
public:
    explicit Sound (const juce::File& sfzFile);
    ~Sound() override;

    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }

    /** Parses the ".sfz" file into regions; problems go to getErrors and getWarnings. */
    virtual void readDefinition();
    /** Loads every sample file; one error per file that cannot be loaded. */
    virtual void loadSampleFiles (juce::AudioFormatManager& formats);

    virtual int getSubsoundCount() { return 1; }
    virtual juce::String getSubsoundName (int) { return {}; }
    virtual void selectSubsound (int) {}
    virtual int getSelectedSubsound() { return 0; }

    /** The first region in file order for the note and velocity (0..127) with
        the trigger asked for; first and legato also take attack regions. */
    const Region* findRegion (int note, int velocity, int trigger) const noexcept;
    const Region* regionAt (int index) const noexcept;
    int getNumRegions() const noexcept { return (int) regions.size(); }

    void appendRegion (std::unique_ptr<Region> region);
    /** The sample for a path as written in the file (backslashes allowed),
        resolved against the ".sfz" file's folder and the default path; the same
        file always gives the same sample. */
    Sample* sampleFor (const juce::String& path, const juce::String& defaultPath);
    void reportError (const juce::String& text);
    /** Each distinct text is warned once. */
    void reportUnsupported (const juce::String& text);

    const juce::File& getFile() const noexcept { return file; }
    const juce::StringArray& getErrors() const noexcept { return errors; }
    const juce::StringArray& getWarnings() const noexcept { return warnings; }
    int getNumSamples() const noexcept { return (int) samples.size(); }

    using Ptr = juce::ReferenceCountedObjectPtr<Sound>;

private:
    juce::File file;
    std::vector<std::unique_ptr<Region>> regions;
    std::map<juce::String, std::unique_ptr<Sample>> samples;
    juce::StringArray errors;
    juce::StringArray warnings;
    std::set<juce::String> reported;
};
} // namespace corvane::sfzero
