/*
 * Gives patch tests a controller of a chosen kind with its known-plugin catalogue rebuilt. Helpers
 * write patch files into the user Patches folder, list slot display names, read parameters and
 * render the current patch tree as text. `start` must run first, since every helper goes through
 * `controller`.
 */
#pragma once

#include "Application/ControllerFixture.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/PluginManager.h"
#include "Engine/Processors/ProcessorDescriptions.h"
#include "Patches/PatchFile.h"

namespace corvane::test
{
/** A controller of an edition with its catalogue built, and helpers for the
    patches folder and the rack. */
class PatchFixture : public ControllerFixture
{
protected:
    std::unique_ptr<TarnwickInterface> controller;

    // A test that starts again must reset `controller` first, as the patch library test does
    // between kinds.
    void start (int kind = 20)
    {
        controller = make (kind);
        controller->rebuildKnownPlugins();
    }

    juce::File patches() { return controller->getUserFolder ("Patches"); }
    juce::File patchFile (const juce::String& name) { return patches().getChildFile (name + ".vpatch"); }

    /** A patch file of keys and values, in order. */
    juce::File writePatch (const juce::String& name, std::initializer_list<std::pair<const char*, juce::String>> keys,
                           const juce::String& root = "patch")
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n");
        for (const auto& [key, value] : keys)
            text << "  <" << key << " value=\"" << value << "\"/>\n";
        return writeText (name, text + "</" + root + ">\n");
    }

    juce::File writeText (const juce::String& name, const juce::String& text)
    {
        const auto file = patchFile (name);
        // Creating the parent lets names such as "sub/b" land in a subfolder.
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    /** Display names of slots 0-13 ("" for an empty slot). */
    juce::StringArray rack()
    {
        juce::StringArray names;
        // Slots 0 to 13 inclusive, 14 entries. Empty slots add "" so an index equals its slot
        // number.
        for (int slot = 0; slot <= 13; ++slot)
        {
            const auto module = controller->getSlotProcessor (slot);
            names.add (module != nullptr ? getDisplayName (*module) : juce::String());
        }
        return names;
    }

    float parameter (int slot, int index) { return controller->getSlotProcessor (slot)->getParameter (index); }

    juce::String treeText() { return PatchFile::toText (controller->getPatch().getValueTree()); }
};
} // namespace corvane::test
