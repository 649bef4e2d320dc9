/*
 * Opens a folder dialog asynchronously and passes its result to the caller's callback.
 */
#include "Plugins/Browser/FolderChooser.h"

namespace corvane
{
void SystemFolderChooser::chooseFolder (const juce::String& title, const juce::File& start, Callback callback)
{
    // Assigning the member destroys any earlier chooser and keeps this one alive while launchAsync
    // waits for the answer.
    chooser = std::make_unique<juce::FileChooser> (title, start, "*", false);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [callback = std::move (callback)] (const juce::FileChooser& answered)
                          { callback (answered.getResult()); });
}
} // namespace corvane
