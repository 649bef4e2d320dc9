#pragma once

#include "Gui/Editors/EditorFixture.h"

#include <memory>

namespace corvane::test
{
/** An `EditorFixture` with its main component built and one editor of type
    `Editor` for module slot `editedSlot`, made on request at its preferred
    width and 300 pixels high. */
template <typename Editor, int editedSlot>
class SlotEditorFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        build();
    }

    void TearDown() override
    {
        editor.reset();
        EditorFixture::TearDown();
    }

    /** Installs `module` (taking it) in the edited slot. */
    template <typename Module>
    Module& install (Module* module)
    {
        controller->getSlot (editedSlot).setProcessor (module, 2);
        return *module;
    }

    /** The slot's module when it is a `Module`. */
    template <typename Module>
    Module* slotModule() const
    {
        return dynamic_cast<Module*> (controller->getSlotProcessor (editedSlot).get());
    }

    Editor& makeEditor()
    {
        editor = std::make_unique<Editor> (*window, *controller, editedSlot);
        editor->setSize (editor->getPreferredWidth (300), 300);
        return *editor;
    }

    std::unique_ptr<Editor> editor;
};
} // namespace corvane::test
