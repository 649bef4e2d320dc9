#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace corvane
{
/** The settings file: the framework's properties file in its XML form,
    Corvane.settings in the user folder, with case-sensitive keys. It is saved
    only when asked (the start-up fallback and the shut-down), never by a timer
    mid-run.

    Keys are edited by hand, so the file is checked before the framework reads
    it: at most 4 MiB, nested at most 32 levels, XML with the root PROPERTIES
    (the framework's binary and compressed forms are refused). A file that fails
    is moved aside to "<name>.bad" (then ".bad(2)", ...) and the run starts with
    empty settings, so a typo never costs every other setting.

    Message thread.
*/
class SettingsFile
{
public:
    static constexpr juce::int64 maxBytes = 4 * 1024 * 1024;
    static constexpr int maxDepth = 32;

    /** The options for a product name; the folder is the Linux user folder. */
    static juce::PropertiesFile::Options optionsFor (const juce::String& applicationName);

    /** Opens the settings of applicationName. When the stored file could not be
        used, keptAs receives where it was moved (empty otherwise). */
    static std::unique_ptr<juce::ApplicationProperties> open (const juce::String& applicationName, juce::File& keptAs);

    /** Checks the file; when it is unusable moves it aside and returns its new
        place; an invalid File when it was fine or absent. */
    static juce::File setAsideIfUnreadable (const juce::File& settingsFile);
};

/** The application-properties object for a product name, set up as above. */
std::unique_ptr<juce::ApplicationProperties> openSettingsFile (const juce::String& applicationName);
} // namespace corvane
