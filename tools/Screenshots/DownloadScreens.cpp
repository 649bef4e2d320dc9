/*
 * Builds the main window showing the message box that a missing sample bank brings up, with its
 * download button in one of three states. DownloadScreen creates a MainComponent with its timer
 * stopped and does the rest in resized(). It sizes the window, runs timerCallback by hand and
 * opens the box holding a BankBox. It then pushes progress, or a finished response carrying a
 * small zip, into the download component.
 */
#include "DownloadScreens.h"

#include "Application/TarnwickInterface.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "ScreenController.h"
#include "Updates/Pages/DownloadComponent.h"

namespace corvane::screenshots
{
namespace
{
/** The box's content: the download button a quarter in, below room for the text. */
class BankBox : public juce::Component
{
public:
    BankBox (std::unique_ptr<DownloadComponent> d, int row) : download (std::move (d)), rowHeight (row)
    {
        addAndMakeVisible (*download);
        // With a 26-pixel row the box is 520 by 91, and the button lands at (130, 65) at 260 by
        // 26, filling the last row.
        setSize (20 * rowHeight, (int) (3.5 * rowHeight));
    }

    void resized() override
    {
        download->setBounds (getWidth() / 4, (int) (2.5 * rowHeight), getWidth() / 2, rowHeight);
    }

    DownloadComponent& getDownload() const { return *download; }

private:
    std::unique_ptr<DownloadComponent> download;
    const int rowHeight;
};

// A zip holding one short sfz entry, used as the response body in the done state.
juce::MemoryBlock smallBank()
{
    juce::ZipFile::Builder builder;
    const juce::String sfz ("<region> sample=grand.ogg");
    builder.addEntry (new juce::MemoryInputStream (sfz.toRawUTF8(), sfz.getNumBytesAsUTF8(), true), 9, "Grand.sfz",
                      juce::Time::getCurrentTime());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

class DownloadScreen : public juce::Component
{
public:
    DownloadScreen (UIResources& resources, DownloadState s) : state (s), controller (resources)
    {
        main = std::make_unique<MainComponent> (controller.get(), ModeList(), nullptr, factory);
        main->stopTimer();
        addAndMakeVisible (*main);
    }

    // Releases main before factory and controller are destroyed.
    ~DownloadScreen() override { main.reset(); }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        // The timer is stopped, so its callback is run by hand here and again after the box opens.
        main->timerCallback();
        auto download = std::make_unique<DownloadComponent> (*main, controller.get(), "http://127.0.0.1:1/banks/Grand.zip",
                                                             "Grand");
        // The raw pointer stays usable after ownership moves into the box, for as long as main
        // keeps the box.
        auto* shown = download.get();
        main->showComponentMessageBox ("Grand", "This patch plays the instrument Grand, which is not installed.",
                                       std::make_unique<BankBox> (std::move (download), main->getRowHeight()), "Close");
        main->timerCallback();
        main->setMessageBoxCloseVisible (false);
        if (state == DownloadState::downloading)
            shown->downloadProgress (0.4f);
        else if (state == DownloadState::done)
            shown->responseReceived ("banks/Grand.zip", 200, smallBank());
    }

private:
    const DownloadState state;
    ScreenController controller;
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
};
} // namespace

std::unique_ptr<juce::Component> makeDownloadScreen (UIResources& resources, DownloadState state)
{
    return std::make_unique<DownloadScreen> (resources, state);
}
} // namespace corvane::screenshots
