#pragma once

#include "Gui/Editors/ProcessorEditor.h"

namespace corvane
{
/** The column of the current patch's description: a free text field, stored
    in the patch at every change. It is editable only while the mouse is over
    it, so a key pressed while the user works elsewhere never changes it.

    Message thread only.
*/
class DescriptionEditor : public ProcessorEditor
{
public:
    class Editor : public juce::TextEditor,
                   public juce::TextEditor::Listener
    {
    public:
        explicit Editor (TarnwickInterface& controller);
        ~Editor() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void textEditorTextChanged (juce::TextEditor&) override;

    private:
        TarnwickInterface& controller;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
    };

    DescriptionEditor (MainComponentBase& mainComponent, TarnwickInterface& controller, int slot);
    ~DescriptionEditor() override;

    int getPreferredWidth (int height) override;
    void resized() override;

    Editor& getTextField() noexcept { return *text; }

private:
    std::unique_ptr<Editor> text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DescriptionEditor)
};
} // namespace corvane
