/*
 * Shows an available program update and downloads its package. The page is its own download
 * client, built on the server named in the update message, with its ticket restored from the
 * "serverslot" setting. Download checks the package name, opens the login overlay when no ticket
 * is held, and otherwise requests "app/" plus that name. The client's callbacks raise message
 * boxes and call refresh, which sets the Download button, progress bar and ready label from the
 * busy state and whether a saved package exists. Recognition on the controller stays suspended
 * while the page exists.
 */
#include "Updates/Pages/UpdatesMode.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Platform/AtomicFileWriter.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Gui/KRProgressBar.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/LogoComponent.h"
#include "Gui/TWButton.h"
#include "Updates/Pages/TWLoginComponent.h"
#include "Updates/SampleBankInstaller.h"
#include "Updates/UpdateMessage.h"
#include "Updates/ZipReply.h"

namespace corvane
{
namespace
{
/** The name is built from the server's version text: a separator or ".." would move the saved file and the request. */
bool isPlainPackageName (const juce::String& name)
{
    // Forward slashes are refused here as well, since the same name goes into the request path
    // after "app/".
    return SampleBankInstaller::isPlainFileName (name) && ! name.containsChar ('/');
}
} // namespace

UpdatesMode::UpdatesMode (MainComponent& m, TarnwickInterface& c, const UpdateCheckerNewVersionMessage& payload,
                          VorlanClient::Limits replyLimits)
    : TWComponent (m.getResources()),
      VorlanClient ("http://" + payload.server, c.getEngine()->getMachineId(), replyLimits),
      main (m),
      controller (c),
      newVersion (payload.version),
      packageFileName (getUpdatePackageFileName (payload.version))
{
    setName ("Updates");
    // Paired with resumeRecognition in the destructor.
    controller.suspendRecognition();
    // A ticket kept in the settings lets download skip the login overlay.
    setTicket (controller.getSettingsFile().getValue ("serverslot"));

    for (const auto& line : payload.whatsNew)
    {
        // Each released label is held by whatsNewLabels; resized stacks them four rows apart.
        auto* label = whatsNewLabels.add (addLabel (line, {}, "bebas").release());
        label->setJustificationType (juce::Justification::centred);
    }
    newVersionLabel = addLabel ("New Version", {}, defaultTypefaceName);
    newVersionLabel->setJustificationType (juce::Justification::centred);
    newLogo = std::make_unique<LogoComponent> (controller, false, newVersion);
    addOnTop (*newLogo);
    getItNowLabel = addLabel ("Get it Now", {}, defaultTypefaceName);
    readyLabel = addLabel ("Ready To Install", {}, defaultTypefaceName);
    downloadButton = addButton (this, "Download", "Download the new " + getProductName() + " package");
    progressBar = std::make_unique<KRProgressBar>();
    addChildComponent (*progressBar);
    currentVersionLabel = addLabel ("Your Current Version", {}, defaultTypefaceName);
    currentVersionLabel->setJustificationType (juce::Justification::centred);
    currentLogo = std::make_unique<LogoComponent> (controller, false, juce::String());
    addOnTop (*currentLogo);
    stayLabel = addLabel ("Stay with the old version", {}, defaultTypefaceName);
    continueButton = addButton (this, "Continue", "Exit this screen...");

    addListener (this);
    // Sets the first visibility: no request runs and no package is saved yet, so the Download
    // button shows.
    refresh();
}

UpdatesMode::~UpdatesMode()
{
    controller.resumeRecognition();
    removeListener (this);
    // Runs after removeListener, so this page's own listener is gone before a login panel
    // listening to the client is closed.
    closeOwnLogin();
}

void UpdatesMode::closeOwnLogin()
{
    // The login panel listens to this page's client: it must not outlive it
    // (the main component deletes its section before its overlay).
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        auto* overlay = main.getOverlay();
        auto* login = overlay != nullptr ? dynamic_cast<TWLoginComponent*> (overlay->getEmbeddedComponent()) : nullptr;
        // The page is compared as its VorlanClient base, the object the login panel was given.
        // Anything other than this page's login panel stops the loop, so at most two overlays are
        // closed.
        if (login == nullptr || &login->getUpdatesPage() != static_cast<VorlanClient*> (this))
            return;
        main.closeOverlays();
    }
}

juce::Button& UpdatesMode::getDownloadButton() const { return *downloadButton; }

juce::Button& UpdatesMode::getContinueButton() const { return *continueButton; }

//==============================================================================
void UpdatesMode::refresh()
{
    // downloadFolder is set only by a successful savePackage, so a package already lying in
    // Downloads before that does not count.
    const bool downloaded = downloadFolder != juce::File() && downloadFolder.getChildFile (packageFileName).existsAsFile();
    // The bar takes the button's place while a request runs.
    downloadButton->setVisible (! downloaded && ! isBusy());
    readyLabel->setVisible (downloaded);
    progressBar->setVisible (isBusy());
    repaint();
}

void UpdatesMode::openLoginDialog()
{
    main.showInOverlay ("Authenticate", std::make_unique<TWLoginComponent> (main, controller, *this), "Cancel", false,
                        1.0f, juce::Colour (loginColour));
    // Without a server key the handshake starts now; helloFinished then refreshes the page or
    // closes the overlay and reports the failure.
    if (! hasServerKey())
        sayHello();
}

void UpdatesMode::buttonClicked (juce::Button* button)
{
    if (button == downloadButton.get())
    {
        download();
    }
    else if (button == continueButton.get())
    {
        // A local reference, because deleteMainContent deletes this page and its members with it.
        auto& mainComponent = main;
        mainComponent.closeOverlays();
        mainComponent.deleteMainContent(); // deletes this page
    }
}

void UpdatesMode::download()
{
    // The checks run in order: name first, then ticket, then the request itself.
    if (! isPlainPackageName (packageFileName))
    {
        // The version text comes from the update document; it must not reach the file system or the path.
        controller.log ("Update package name refused: " + packageFileName);
        showBox ("Invalid Request", "How did this happen? Please let us know.");
        return;
    }
    if (getTicket().isEmpty())
    {
        openLoginDialog();
        return;
    }
    if (requestUserPath ("app/" + packageFileName))
    {
        // Continue stays disabled while the request runs; responseReceived and requestFailed
        // enable it again.
        continueButton->setEnabled (false);
        refresh();
    }
}

//==============================================================================
void UpdatesMode::helloFinished (bool ok)
{
    if (ok)
    {
        refresh();
        return;
    }
    // A failed handshake closes the login overlay before the error box appears.
    main.closeOverlays();
    showBox ("Server connection error.", "Couldn't reach server. Do you have internet connection?\nPlease try again "
                                         "later - or if the problem persist, please let us know.");
}

void UpdatesMode::ticketRequestFinished (bool ok)
{
    if (ok)
        refresh();
    else
        showBox ("Login failed", "Make sure you use the same email address that you used\r\nwhen you purchased "
                                     + getProductName());
}

void UpdatesMode::requestFailed()
{
    // Whatever ended the download, the page must stay possible to leave.
    continueButton->setEnabled (true);
    refresh();
    showBox ("Connection Error", "Server did not respond. Are you connected to the Internet?");
}

void UpdatesMode::downloadProgress (float fraction)
{
    // Changes under 0.05 are skipped: with 0.30 shown, 0.33 is ignored and 0.36 replaces it; the
    // bar repaints either way.
    if (std::abs (fraction - progressBar->progress) >= 0.05f)
        progressBar->progress = fraction;
    progressBar->repaint();
}

void UpdatesMode::responseReceived (const juce::String& subPath, int status, const juce::MemoryBlock& reply)
{
    // Any reply makes the page possible to leave again, before the status is handled.
    continueButton->setEnabled (true);
    switch (status)
    {
        case 0:
        case 200:
            // Status 0 counts as success; only a path ending in ".zip" is saved.
            if (subPath.endsWithIgnoreCase (".zip"))
                savePackage (reply);
            break;
        case 202:
            if (subPath.endsWith ("hello"))
            {
                showBox ("Invalid ticket", "Please enter the ticket you recieved on your email");
                refresh();
            }
            else
            {
                // The ticket of "serverslot" was refused, and the client has forgotten it.
                openLoginDialog();
            }
            break;
        case 203:
            showBox ("Server is busy", "Server is very busy serving downloads right now, please try later.");
            break;
        default:
            showBox ("Invalid Request", "How did this happen? Please let us know.");
            break;
    }
    // Runs after savePackage, so a saved package shows "Ready To Install" at once.
    refresh();
}

void UpdatesMode::savePackage (const juce::MemoryBlock& reply)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads");
    auto file = folder.getChildFile (packageFileName);
    // Shared by both failures below, so each names the path that failed.
    const auto harddriveError = [this] (const juce::File& f)
    {
        showBox ("Harddrive Access Error", "Could not write update file to: " + f.getFullPathName()
                                               + ". Seems like a disk permission problem. Please let us know if this happened.");
    };

    // Checked in memory first, so that a broken reply never replaces a good package.
    if (ZipReply (reply).getNumEntries() == 0)
    {
        controller.log ("Update package refused: the reply is not a ZIP archive");
        showBox ("Broken download", "Could not write update file to: " + file.getFullPathName()
                                        + ". Do you have an unstable interet connection?");
        return;
    }

    // The Downloads folder is tried first; on failure the user "Updates" folder is tried, with a
    // box telling where the package went.
    if (! AtomicFileWriter::write (file, reply.getData(), reply.getSize()))
    {
        folder = controller.getUserFolder ("Updates");
        file = folder.getChildFile (packageFileName);
        if (! AtomicFileWriter::write (file, reply.getData(), reply.getSize()))
        {
            harddriveError (file);
            return;
        }
        showBox ("Update was downloaded", "However, it wasnt possible to put it in your Downloads folder (perhaps a "
                                          "permission problem), so it has been downloaded to this applications data "
                                          "folder.");
    }
    // A write that reports success but leaves no file is still treated as a disk error.
    if (! file.existsAsFile())
    {
        harddriveError (file);
        return;
    }
    controller.log ("Update package saved: " + file.getFullPathName());
    // Only a saved, existing file sets these, which is what refresh reads.
    downloadFolder = folder;
    packageFile = file;
}

//==============================================================================
void UpdatesMode::showBox (const juce::String& title, const juce::String& text)
{
    main.showMessageBox (title, text, 0, nullptr);
}

void UpdatesMode::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    const int r = getRowHeight(), w = getWidth(), top = 13 * r;
    g.setColour (resources->baseColour);
    g.fillRect (0, top, w, 1);
    // The divider runs from one pixel below the line at 13 rows to the bottom; jmax keeps its
    // height at zero when the page is shorter than that.
    g.fillRect (w / 2, top + 1, 1, juce::jmax (0, getHeight() - top - 1));
}

void UpdatesMode::resized()
{
    const int r = getRowHeight(), w = getWidth();
    const auto part = [w] (double share) { return (int) (share * w); };
    for (int i = 0; i < whatsNewLabels.size(); ++i)
        whatsNewLabels[i]->setBounds (0, 2 * r + 4 * r * i, w, 4 * r);

    // With a row height of 20 and two lines of news: the labels sit at y = 40 and 120, y0 = 280
    // and logoY = 310.
    const int y0 = 2 * r + 4 * r * whatsNewLabels.size() + 4 * r;
    const int logoY = y0 + (int) (1.5 * r);
    newVersionLabel->setBounds (part (0.05), y0, part (0.4), (int) (1.5 * r));
    newLogo->setBounds (part (0.05), logoY, part (0.4), 2 * r);
    currentVersionLabel->setBounds (part (0.55), y0, part (0.4), (int) (1.5 * r));
    currentLogo->setBounds (part (0.55), logoY, part (0.4), 2 * r);

    // Continuing the example, y1 = 280 + 110 = 390; for a width of 800, shared = 60 + 160 = 220
    // and Continue starts at 620.
    const int y1 = y0 + (int) (5.5 * r);
    const int shared = 3 * r + part (0.2);
    getItNowLabel->setBounds (3 * r, y1, w, r);
    // The Download button, the progress bar and the ready label share one rectangle; refresh
    // decides which of them shows.
    for (juce::Component* c : { (juce::Component*) downloadButton.get(), (juce::Component*) progressBar.get(),
                                (juce::Component*) readyLabel.get() })
        c->setBounds (shared, y1, 5 * r, r);
    stayLabel->setBounds (3 * r + w / 2, y1, 20 * r, r);
    continueButton->setBounds (shared + w / 2, y1, 5 * r, r);
}
} // namespace corvane
