#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvane
{
/** Asks the user for a folder. The answer comes later, through the callback,
    on the message thread; an empty file means the user cancelled. */
class FolderChooser
{
public:
    using Callback = std::function<void (const juce::File& chosen)>;

    virtual ~FolderChooser() = default;
    virtual void chooseFolder (const juce::String& title, const juce::File& start, Callback callback) = 0;
};

/** The system's folder dialog. The dialog lives until it answers, or until
    a later request replaces it. Message thread only. */
class SystemFolderChooser : public FolderChooser
{
public:
    void chooseFolder (const juce::String& title, const juce::File& start, Callback callback) override;

private:
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace corvane
