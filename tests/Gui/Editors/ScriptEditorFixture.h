#pragma once

#include "Engine/Processors/PluginManager.h"
#include "Gui/Editors/MidiMachineMode.h"
#include "Gui/Editors/ScriptFileText.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/KeyboardFixture.h"
#include "Gui/SectionFactory.h"

#include <memory>
#include <string>

namespace corvane::test
{
/** The MIDI-machine editor as the main component's section, over a
    controller whose device the test drives (KeyboardFixture) in a user
    folder of its own. The agreement is accepted and the scripts folder
    starts empty; `open` builds the editor over whatever the test put there. */
class ScriptEditorFixture : public KeyboardFixture
{
protected:
    void SetUp() override
    {
        KeyboardFixture::SetUp();
        controller->acceptEula();
        folder().deleteRecursively();
        ASSERT_TRUE (folder().createDirectory());
        makeWindow();
    }

    /** A fresh main component (the old one deleted with its section and any box). */
    void makeWindow()
    {
        mainWindow.reset();
        mainWindow = std::make_unique<MainComponent> (*controller, ModeList(), nullptr, sections);
        mainWindow->stopTimer();
        mainWindow->setSize (1000, 667);
        mainWindow->setVisible (true);
    }

    void TearDown() override
    {
        mainWindow.reset();
        KeyboardFixture::TearDown();
    }

    juce::File folder() const { return controller->getUserFolder ("MIDIMachines"); }
    juce::File script (const juce::String& name) const { return folder().getChildFile (name + ".lua"); }

    /** Writes a script as the program saves it (text, one zero byte). */
    void put (const juce::String& name, const juce::String& text) const
    {
        ASSERT_TRUE (ScriptFileText::write (script (name), text));
    }

    static std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        if (! file.loadFileAsData (block) || block.isEmpty())
            return {};
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    /** The text as saved: UTF-8 and one zero byte. */
    static std::string saved (const juce::String& text) { return text.toStdString() + std::string (1, '\0'); }

    MidiMachineMode& open()
    {
        EXPECT_TRUE (mainWindow->setMainContent (std::make_unique<MidiMachineMode> (*mainWindow, *controller), false));
        return *dynamic_cast<MidiMachineMode*> (mainWindow->getSection());
    }

    MidiMachineMode* mode() const { return dynamic_cast<MidiMachineMode*> (mainWindow->getSection()); }

    static juce::StringArray rows (MidiMachineMode& editor)
    {
        juce::StringArray texts;
        for (int row = 0; row < editor.getFiles().size(); ++row)
            texts.add (editor.getRowText (row));
        return texts;
    }

    static juce::String selectedName (MidiMachineMode& editor)
    {
        return editor.getSelectedFile().getFileNameWithoutExtension();
    }

    /** Clicks the row of the script of that name. */
    void clickScript (MidiMachineMode& editor, const juce::String& name)
    {
        const int row = editor.indexOf (script (name));
        ASSERT_GE (row, 0) << name;
        editor.cellClicked (row, 1, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                                      0.0f, 0.0f, 0.0f, 0.0f, &editor, &editor, {}, {}, {}, 1, false));
    }

    static void click (juce::Button& button) { button.triggerClick(); flushMessages(); }

    /** Types the name into the rename field and presses Return. */
    static void rename (MidiMachineMode& editor, const juce::String& name)
    {
        click (editor.getRenameButton());
        editor.getRenameField().setText (name, true);
        editor.textEditorReturnKeyPressed (editor.getRenameField());
    }

    static void flushMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }

    /** Title of the box waiting for the main component's next tick ("" when none). */
    juce::String pendingBoxTitle() const
    {
        auto* box = mainWindow->getPendingMessageBox();
        return box != nullptr ? box->getTitle() : juce::String();
    }

    juce::String slotModuleName() const
    {
        auto module = controller->getSlotProcessor (0);
        return module != nullptr ? module->getName() : juce::String();
    }

    SectionFactory sections;
    std::unique_ptr<MainComponent> mainWindow;
};
} // namespace corvane::test
