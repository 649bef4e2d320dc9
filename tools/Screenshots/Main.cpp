// Renders every screen of the table into PNG files: Screenshots [FOLDER]
// (default build/screenshots). Run it through scripts/screenshots.sh, which
// provides a display when there is none.

#include "Screens.h"

#include "Gui/TWLookAndFeel.h"

#include <iostream>

namespace
{
/** The framework set up as the application sets it up: JUCE installs its X
    error handler only for a standalone application, and without it a bare X
    server (no window manager) ends the process at the first window. */
class GuiSession
{
public:
    GuiSession()
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

bool writePng (const juce::Image& image, const juce::File& target)
{
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

int main (int argc, char* argv[])
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "build/screenshots");
    if (! folder.createDirectory())
    {
        std::cerr << "Screenshots: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    GuiSession session;
    corvane::UIResources resources;
    corvane::writeThemeColours (resources);
    int failures = 0;
    {
        corvane::TWLookAndFeel lookAndFeel (resources);
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();

        for (const auto& screen : corvane::screenshots::getScreens())
        {
            const auto target = folder.getChildFile (screen.fileName);
            if (writePng (corvane::screenshots::renderScreen (screen, resources), target))
            {
                std::cout << target.getFullPathName() << "\n";
                continue;
            }
            std::cerr << "Screenshots: cannot write " << target.getFullPathName() << "\n";
            ++failures;
        }
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    return failures == 0 ? 0 : 1;
}
