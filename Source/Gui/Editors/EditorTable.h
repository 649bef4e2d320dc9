#pragma once

#include <memory>

namespace corvane
{
class MainComponent;
class ProcessorEditor;
class TarnwickInterface;

/** Builds the editor of the module in `slot` of the player. */
using EditorCreator = std::unique_ptr<ProcessorEditor> (*) (MainComponent& mainComponent,
                                                            TarnwickInterface& controller, int slot);

/** The slot that shows the patch description whatever it holds. */
constexpr int descriptionSlot = 14;

/** Which editor a module column builds: the description editor for the
    description slot, else the editor of the module's `EditorKind`; null for
    a kind without an editor, whose column shows its title only. */
EditorCreator findEditorCreator (int editorKind, int slot);
} // namespace corvane
