#include "Support/PrivateAlsaConfig.h"

#include <cstdlib>
#include <cstring>

namespace corvane::test
{
PrivateAlsaConfig::PrivateAlsaConfig (const juce::String& definitions)
{
    if (const char* old = std::getenv ("ALSA_CONFIG_PATH"))
        previousPath = old;

    // mkdtemp: parallel tests each get their own folder, never a shared one.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("corvane-alsa-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (pattern);

    setDefinitions (definitions);
    // Set even when the file is missing: ALSA then finds no PCM at all, never the machine's.
    ::setenv ("ALSA_CONFIG_PATH", getFile().getFullPathName().toRawUTF8(), 1);
}

PrivateAlsaConfig::~PrivateAlsaConfig()
{
    if (previousPath.has_value())
        ::setenv ("ALSA_CONFIG_PATH", previousPath->c_str(), 1);
    else
        ::unsetenv ("ALSA_CONFIG_PATH");
    if (folder != juce::File())
        folder.deleteRecursively();
}

bool PrivateAlsaConfig::setDefinitions (const juce::String& definitions)
{
    if (folder == juce::File())
        return false;
    // Written beside and renamed into place: ALSA sees a new file (it compares
    // the file's identity and time, in whole seconds) and never half of one.
    const auto text = "# A test's own ALSA configuration, read instead of the machine's.\n"
                      "pcm_type.corvane_card {\n    lib "
                      + quoted (testCardLibrary()) + "\n}\n" + definitions + "\n";
    const auto temporary = folder.getChildFile (".asound.conf.new");
    return temporary.replaceWithText (text) && temporary.moveFileTo (getFile());
}

juce::File PrivateAlsaConfig::testCardLibrary() { return juce::File (CORVANE_ALSA_TEST_CARD_PATH); }

juce::String PrivateAlsaConfig::card (const juce::String& name, const juce::String& options)
{
    return "pcm." + name + " {\n    type corvane_card\n    " + options.replace ("\n", "\n    ") + "\n}\n";
}

juce::String PrivateAlsaConfig::quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName().replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

bool PrivateAlsaConfig::writeFloats (const juce::File& file, const std::vector<float>& samples)
{
    return file.replaceWithData (samples.data(), samples.size() * sizeof (float));
}

std::vector<float> PrivateAlsaConfig::readFloats (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return {};
    std::vector<float> samples (data.getSize() / sizeof (float));
    std::memcpy (samples.data(), data.getData(), samples.size() * sizeof (float));
    return samples;
}
} // namespace corvane::test
