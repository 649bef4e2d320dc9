#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::test
{
/** One note of a clip's truth CSV (seconds, MIDI note). */
struct TruthNote
{
    double onset, offset;
    int pitch;
};

/** A file of the clips folder, found from the test's working folder (ctest runs in
    tests/Recognition) or from the tree root or the build folder. */
inline std::string clipPath (const std::string& name)
{
    auto folder = juce::File::getCurrentWorkingDirectory();
    for (int up = 0; up < 4; ++up, folder = folder.getParentDirectory())
        for (const char* candidate : { "clips/", "tests/Recognition/clips/" })
            if (const auto file = folder.getChildFile (candidate + name); file.existsAsFile())
                return file.getFullPathName().toStdString();
    return name;
}

inline std::vector<TruthNote> readTruth (const std::string& path)
{
    std::ifstream in (path);
    std::string line;
    std::getline (in, line);
    std::vector<TruthNote> truth;
    while (std::getline (in, line))
    {
        TruthNote t {};
        char comma;
        int velocity;
        std::istringstream row (line);
        if (row >> t.onset >> comma >> t.offset >> comma >> t.pitch >> comma >> velocity)
            truth.push_back (t);
    }
    return truth;
}

inline std::vector<float> readWav (const std::string& path, int& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));
    if (reader == nullptr)
        return {};
    rate = (int) reader->sampleRate;
    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}
} // namespace corvane::test
