#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane::test
{
/** A private ALSA configuration for one test: a file of its own that holds
    only the PCMs the test defines, read by this process instead of the
    machine's configuration, so a test never meets the machine's devices.

    The file names the test card (the plug-in in tests/Support/AlsaTestCard,
    PCM type "corvane_card", whose options AlsaTestCard.h describes), so its
    definitions can use it:

        test::PrivateAlsaConfig alsa;
        const auto out = alsa.getFolder().getChildFile ("out.raw");
        alsa.setDefinitions (test::PrivateAlsaConfig::card ("card", "formats S16_LE\n"
                                                            "realtime false\n"
                                                            "outfile " + test::PrivateAlsaConfig::quoted (out)));
        AlsaDevice device ("Card", "ALSA", "", "card");   // reads the private file
        ...
        const auto written = test::PrivateAlsaConfig::readFloats (out);

    The constructor points ALSA_CONFIG_PATH at the file; the ALSA library
    reads its configuration again at the next open because the path changed
    (and after setDefinitions, because the file did). The destructor puts the
    old value back and removes the folder. Make and drop it on the test's
    thread while no other thread opens ALSA devices. */
class PrivateAlsaConfig
{
public:
    explicit PrivateAlsaConfig (const juce::String& definitions = {});
    ~PrivateAlsaConfig();

    PrivateAlsaConfig (const PrivateAlsaConfig&) = delete;
    PrivateAlsaConfig& operator= (const PrivateAlsaConfig&) = delete;

    /** Replaces the test's definitions (ALSA configuration text); false when
        the file could not be written. */
    bool setDefinitions (const juce::String& definitions);

    /** The folder for the cards' files; removed with this object. File{}
        when it could not be made. */
    const juce::File& getFolder() const { return folder; }
    juce::File getFile() const { return folder.getChildFile ("asound.conf"); }

    /** The test card's plug-in library. */
    static juce::File testCardLibrary();

    /** A test card's definition: "pcm.<name> { type corvane_card <options> }". */
    static juce::String card (const juce::String& name, const juce::String& options);

    /** The test card's "period_sizes" value (quoted) for the period sizes
        that the drivers of some professional cards list: the powers of two
        from 32 to 8192 frames. */
    static constexpr const char* powerOfTwoPeriodSizes = "\"32 64 128 256 512 1024 2048 4096 8192\"";

    /** A file's path as an ALSA configuration string. */
    static juce::String quoted (const juce::File& file);

    /** The card's raw sample files: 32-bit floats in the machine's byte order. */
    static bool writeFloats (const juce::File& file, const std::vector<float>& samples);
    static std::vector<float> readFloats (const juce::File& file);

private:
    juce::File folder;
    std::optional<std::string> previousPath;
};
} // namespace corvane::test
