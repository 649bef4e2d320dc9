#pragma once

#include "Gui/UIResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::screenshots
{
/** What the window shows over the Advanced screen with the user patch
    "Fat Bass" current. */
enum class PatchScreenState
{
    panel,               ///< the patch panel in its column, nothing open
    editNew,             ///< the edit page as "New" opens it
    editSaveAs,          ///< as "Save" opens it
    editRename,          ///< switched to Rename, a new name typed
    editDelete,          ///< as "Delete" opens it
    missingWithDownload, ///< a patch whose sample bank the update information lists
    missingNoDownload,   ///< a patch whose sample bank nobody offers
    preferences          ///< the preferences page as the footer opens it
};

/** The main window at its size over a controller of its own, with the
    program's interface section factory. */
std::unique_ptr<juce::Component> makePatchScreen (UIResources& resources, PatchScreenState state);
} // namespace corvane::screenshots
