/*
 * Shows the main window's updates page for a 1.3.0 release in one of three states, using a factory
 * that makes MainComponent build UpdatesMode pages. The constructor points HOME at a scratch user
 * folder before MainComponent exists, and the destructor drops MainComponent before putting HOME
 * back. All staging happens in resized: a timer tick, an update message whose host is a loopback
 * socket that never replies, the page shown, and then either a click on Download or a finished
 * response, depending on the state.
 */
#include "UpdatesScreens.h"

#include "Application/TarnwickInterface.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "ScreenController.h"
#include "Updates/Pages/UpdatesMode.h"
#include "Updates/UpdateMessage.h"

#include <cstdlib>

namespace corvane::screenshots
{
namespace
{
class UpdatesFactory : public SectionFactory
{
public:
    std::unique_ptr<juce::Component> createUpdatesPage (const UpdateCheckerNewVersionMessage& payload, MainComponent& main,
                                                        TarnwickInterface& controller) override
    {
        return std::make_unique<UpdatesMode> (main, controller, payload);
    }
};

// A one-entry zip, README at compression level 9, handed to the page as the body of a finished
// download.
juce::MemoryBlock smallPackage()
{
    juce::ZipFile::Builder builder;
    const juce::String readme ("Corvane 1.3.0");
    builder.addEntry (new juce::MemoryInputStream (readme.toRawUTF8(), readme.getNumBytesAsUTF8(), true), 9,
                      "Corvane/README", juce::Time::getCurrentTime());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

/** The page's server: a loopback port that takes the connection and never answers. */
class SilentServer
{
public:
    // Port 0 lets the system pick a free port, which host() reads back; nothing ever accepts, so a
    // download request stays pending.
    SilentServer() { socket.createListener (0, "127.0.0.1"); }
    juce::String host() const { return "127.0.0.1:" + juce::String (socket.getBoundPort()); }

private:
    juce::StreamingSocket socket;
};

class UpdatesScreen : public juce::Component
{
public:
    UpdatesScreen (UIResources& resources, UpdatesState s) : state (s), controller (resources)
    {
        // A package saved by the page goes below this home, never the real one.
        if (const char* old = std::getenv ("HOME"))
            previousHome = old;
        const auto home = controller.get().getUserFolder ("ScreenHome");
        home.getChildFile ("Downloads").createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        controller.get().getSettingsFile().setValue ("serverslot", "abcdefghijkl");

        main = std::make_unique<MainComponent> (controller.get(), ModeList(), nullptr, factory);
        // With the timer stopped, the window only changes through the calls made in resized.
        main->stopTimer();
        addAndMakeVisible (*main);
    }

    ~UpdatesScreen() override
    {
        // MainComponent is destroyed while HOME still names the scratch folder.
        main.reset();
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        main->timerCallback();
        UpdateMessage::List messages;
        messages.add (new UpdateCheckerNewVersionMessage (
            server.host(), "1.3.0", { "Faster and steadier tracking of the lowest strings", "Two new amp models" }));
        main->handleUpdateMessages (messages);
        main->showUpdatesPage (false);
        auto* page = dynamic_cast<UpdatesMode*> (main->getSection());
        if (page == nullptr)
            return;
        if (state == UpdatesState::downloading)
        {
            // The request goes to the silent server, so the page stays mid-download with 35%
            // shown.
            page->buttonClicked (&page->getDownloadButton());
            page->downloadProgress (0.35f);
        }
        else if (state == UpdatesState::downloaded)
        {
            // The response path joins the serverslot value set in the constructor with the page's
            // package name, and carries status 200 and the small zip.
            page->responseReceived ("user/abcdefghijkl/app/" + page->getPackageFileName(), 200, smallPackage());
        }
    }

private:
    const UpdatesState state;
    ScreenController controller;
    SilentServer server;
    UpdatesFactory factory;
    juce::String previousHome;
    std::unique_ptr<MainComponent> main;
};
} // namespace

std::unique_ptr<juce::Component> makeUpdatesScreen (UIResources& resources, UpdatesState state)
{
    return std::make_unique<UpdatesScreen> (resources, state);
}
} // namespace corvane::screenshots
