/*
 * Opens the framework's properties file only after checking it with a bounded XML reader. An
 * unusable file is moved aside first, so the framework then starts from empty settings. optionsFor
 * fixes the location and the format, setAsideIfUnreadable checks the file and moves it, and open
 * runs the check before handing the options to a new ApplicationProperties.
 */
#include "Application/SettingsFile.h"

#include "Engine/Platform/GuardedXmlReader.h"
#include "Engine/Platform/LinuxUserFolder.h"

#include <cstdio>

namespace corvane
{
juce::PropertiesFile::Options SettingsFile::optionsFor (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = "settings";
    // An absolute folder name is taken as it is on Linux.
    options.folderName = LinuxUserFolder::get().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Never on a timer: a save mid-run would put the start-up fallback's keys back on disk.
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::File SettingsFile::setAsideIfUnreadable (const juce::File& settingsFile)
{
    if (! settingsFile.exists())
        return {};
    const auto result = GuardedXmlReader::readFile (settingsFile, { maxBytes, maxDepth });
    // A failed read, which includes going over the size or depth limits, or any root other than
    // PROPERTIES sends the file aside.
    if (result && result.element->hasTagName ("PROPERTIES"))
        return {};

    auto keptAs = settingsFile.getSiblingFile (settingsFile.getFileName() + ".bad");
    // The first free name is used: if "x.settings.bad" and "x.settings.bad(2)" both exist, the
    // file becomes "x.settings.bad(3)".
    for (int n = 2; keptAs.exists(); ++n)
        keptAs = settingsFile.getSiblingFile (settingsFile.getFileName() + ".bad(" + juce::String (n) + ")");
    if (std::rename (settingsFile.getFullPathName().toRawUTF8(), keptAs.getFullPathName().toRawUTF8()) != 0)
        return {};
    return keptAs;
}

std::unique_ptr<juce::ApplicationProperties> SettingsFile::open (const juce::String& applicationName, juce::File& keptAs)
{
    const auto options = optionsFor (applicationName);
    // The file is checked and possibly moved before the framework receives the options, so the
    // framework only ever sees a checked file or no file.
    keptAs = setAsideIfUnreadable (options.getDefaultFile());
    auto properties = std::make_unique<juce::ApplicationProperties>();
    properties->setStorageParameters (options);
    return properties;
}

std::unique_ptr<juce::ApplicationProperties> openSettingsFile (const juce::String& applicationName)
{
    // Where an unreadable file was moved is discarded here; callers that need it use
    // SettingsFile::open.
    juce::File keptAs;
    return SettingsFile::open (applicationName, keptAs);
}
} // namespace corvane
