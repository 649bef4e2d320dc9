/*
 * Drives one sample-bank download from click to installed bank. A click sends the request through
 * the component's own client. Progress callbacks swap the button for a meter that reads
 * getProgress, and responseReceived puts the button back, disabled, before acting on the status. A
 * successful ZIP reply goes to install, which hands it to a SampleBankInstaller built for that
 * call. Install turns each outcome into a message box or, on success, into a rebuilt plugin list
 * and a reloaded patch.
 */
#include "Updates/Pages/DownloadComponent.h"

#include "Application/TarnwickInterface.h"
#include "Gui/MainComponent.h"
#include "Gui/TWButton.h"

namespace corvane
{
DownloadComponent::ProgressBarComponent::ProgressBarComponent (DownloadComponent& o)
    : TWMeterComponent (o.getResources(), {}), owner (o)
{
}

// Only bar 0 carries the download fraction; any other bar the meter asks for stays empty.
float DownloadComponent::ProgressBarComponent::getLevel (int bar) { return bar == 0 ? owner.getProgress() : 0.0f; }

juce::Colour DownloadComponent::ProgressBarComponent::getLevelColour (int, float) { return resources->overloadColour; }

//==============================================================================
DownloadComponent::DownloadComponent (MainComponent& m, TarnwickInterface& c, const juce::String& address,
                                      const juce::String& name, VorlanClient::Limits replyLimits,
                                      juce::int64 maxBytes)
    : TWComponent (m.getResources()),
      VorlanClient ({}, c.getEngine()->getMachineId(), replyLimits),
      main (m),
      controller (c),
      downloadAddress (address),
      bankName (name),
      maxUnpackedBytes (maxBytes)
{
    downloadButton = addButton (this, "Download " + bankName, {});
    downloadButton->setColour (juce::TextButton::buttonColourId, resources->highlightColour);
    downloadButton->setColour (juce::TextButton::textColourOnId, resources->baseColour.darker (0.4f));
    progressBar = std::make_unique<ProgressBarComponent> (*this);
    addChildComponent (*progressBar);
    // The component listens to its own client and only stops in the destructor.
    addListener (this);
}

DownloadComponent::~DownloadComponent()
{
    removeListener (this);
}

juce::Button& DownloadComponent::getDownloadButton() const { return *downloadButton; }

void DownloadComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    downloadButton->setBounds (0, 0, w, h);
    // The meter covers the middle third of the button's area: for a height of 30 it sits at y = 10
    // with a height of 10.
    progressBar->setBounds (0, h / 3, w, h / 3);
}

void DownloadComponent::buttonClicked (juce::Button* button)
{
    // Clicks while a request runs are ignored, so one click starts at most one download.
    if (button != downloadButton.get() || isBusy())
        return;
    // The client was built with an empty base address, so the whole download address goes into the
    // request.
    if (! sendRequest (juce::URL (downloadAddress)))
    {
        // Only http and https leave the program; any other address is a fault of the update document.
        downloadButton->setEnabled (false);
        showBox ("Invalid Request", "How did this happen? Please let us know.");
    }
}

void DownloadComponent::downloadProgress (float fraction)
{
    progress = fraction;
    // Each progress callback hides the button and shows the meter; after the first, only the
    // meter's update changes anything.
    downloadButton->setVisible (false);
    progressBar->setVisible (true);
    progressBar->update();
}

void DownloadComponent::responseReceived (const juce::String& subPath, int status, const juce::MemoryBlock& reply)
{
    progressBar->setVisible (false);
    downloadButton->setVisible (true);
    // Whatever the status, the button comes back disabled and stays so; another attempt needs a
    // new component.
    downloadButton->setEnabled (false);

    // The part after the last "/", e.g. "banks/Strings.zip" gives "Strings.zip".
    const auto fileName = subPath.fromLastOccurrenceOf ("/", false, false);
    switch (status)
    {
        // The ticket box appears only for a "hello" reply; a 202 on any other path shows nothing.
        case 202:
            if (subPath.endsWith ("hello"))
                showBox ("Invalid ticket", "Please enter the ticket you recieved on your email");
            break;
        case 203:
            showBox ("Server is busy", "Server is very busy serving downloads right now, please try later.");
            break;
        // Status 0 is handled like 200, and a reply whose path does not end in ".zip" is ignored.
        case 0:
        case 200:
            if (subPath.endsWithIgnoreCase (".zip"))
                install (fileName, reply);
            break;
        default:
            showBox ("Invalid Request", "How did this happen? Please let us know.");
            break;
    }
}

void DownloadComponent::install (const juce::String& fileName, const juce::MemoryBlock& reply)
{
    // The installer lives only for this call. Its log lines go to the controller's log, and its
    // move step goes through the virtual moveBankIntoPlace, so a subclass can change how the bank
    // is put in place.
    SampleBankInstaller installer (controller.getUserFolder ("Temp"), controller.getUserFolder ("SampleBanks"),
                                   maxUnpackedBytes, [this] (const juce::String& line) { controller.log (line); },
                                   [this] (const juce::File& fresh, const juce::File& destination)
                                   { return moveBankIntoPlace (fresh, destination); });
    const auto result = installer.install (fileName, reply);
    const auto archivePath = result.archive.getFullPathName();
    switch (result.outcome)
    {
        // A refused name shows no box; the button simply stays disabled.
        case SampleBankInstaller::Outcome::refusedName:
            break;
        case SampleBankInstaller::Outcome::cannotWriteArchive:
            showBox ("Harddrive Access Error", "Could not write update file to: " + archivePath
                                                   + ". Seems like a disk permission problem. Please let us know if this happened.");
            break;
        case SampleBankInstaller::Outcome::brokenArchive:
            showBox ("Broken download", "Could not write update file to: " + archivePath
                                            + ". Do you have an unstable interet connection?");
            break;
        case SampleBankInstaller::Outcome::cannotReplace:
            showBox ("File Access Error", "Could not overwrite some files in: " + result.destination.getFullPathName()
                                              + ". Probably some files are opened or in use.");
            break;
        case SampleBankInstaller::Outcome::installed:
            // The message box gets its close control back, the disabled button reads "You got
            // it!", and the plugin list is rebuilt before the current patch is reloaded by name.
            main.setMessageBoxCloseVisible (true);
            downloadButton->setButtonText ("You got it!");
            controller.rebuildKnownPlugins();
            controller.loadPatch (controller.getCurrentPatchName());
            break;
    }
}

bool DownloadComponent::moveBankIntoPlace (const juce::File& fresh, const juce::File& destination)
{
    return SampleBankInstaller::moveIntoPlace (fresh, destination);
}

void DownloadComponent::showBox (const juce::String& title, const juce::String& text)
{
    main.showMessageBox (title, text, 0, nullptr);
}
} // namespace corvane
