#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <optional>

namespace corvane
{
/** Which audio devices play: the ones the user chose, or default devices in
    their place while the chosen ones do not open.

    The choice is a device type with its devices and settings, read from the
    saved state or set in the audio panel. It is kept here, apart from the
    device manager, which forgets the names of devices that failed to open
    and would take whatever it opened in their place for the choice.

    Opening (at the start, a reset, a start after a stop) goes:
    1. close what plays, and look at the chosen type's devices again (a card
       plugged in, a JACK server started since);
    2. open the chosen devices with their own settings and channels;
    3. when they do not open, the fallback: the default devices of the chosen
       type, then of each other type in the manager's order, the first that
       opens plays in their place. Its channels are its own: the defaults, or
       what was picked on it during an earlier fallback to the same devices.
       Rate and buffer size are the chosen ones where the devices take them.
    With nothing chosen (no saved devices) step 2 is skipped, and the default
    devices that open are taken as the choice without being saved.

    A setting changed while a fallback plays: rate and buffer size apply to
    the fallback and to the chosen devices; a channel applies to the fallback
    only, since the chosen devices may not have it. A device chosen in the
    panel is a new choice and ends the fallback; of the direction not given,
    the chosen device stays where the type lists it.

    The saved state names the chosen type and devices with their settings
    (the device manager's format), also while a fallback plays; with nothing
    chosen it is the state loaded at the start, or none.

    Message thread only.
*/
class AudioDeviceChoice
{
public:
    using Setup = juce::AudioDeviceManager::AudioDeviceSetup;
    using LogWriter = std::function<void (const juce::String&)>;

    /** manager: its device types made, not initialised; log: the controller's lines. */
    AudioDeviceChoice (juce::AudioDeviceManager& manager, LogWriter log);

    /** Opens the devices of the saved state ("DEVICESETUP", or null), or the
        default ones, with `preferred` as the settings that nothing saved gives.
        Nothing is logged. Returns the chosen devices' error, "" when they opened. */
    juce::String openAtStart (const juce::XmlElement* savedState, const Setup& preferred);

    /** The panel's reset and a start with no device playing: steps 1 to 3
        above. Returns the chosen devices' error, "" when they opened. */
    juce::String reopen();

    /** The panel's device choice, names as `JuceAudioSystem::setDevices`
        takes them: applied and saved; a device error is returned and nothing
        plays in its place. */
    juce::String chooseDevices (const juce::String& inputName, const juce::String& outputName);
    /** An input or output channel setting: to what plays, or to the chosen
        devices while nothing does. */
    juce::String changeChannels (const std::function<void (Setup&)>& change);
    /** A sample rate or buffer size: to what plays and to the chosen devices. */
    juce::String changeTiming (const std::function<void (Setup&)>& change);

    /** The state to save: the chosen devices, or the loaded state while
        nothing is chosen or the chosen devices have neither opened nor
        changed; null when there is neither. */
    std::unique_ptr<juce::XmlElement> createStateXml() const;

    bool isFallingBack() const noexcept { return fallingBack; }
    /** Why the chosen devices did not open while a fallback plays; "" otherwise. */
    juce::String getFallbackError() const { return fallingBack ? chosenError : juce::String(); }
    /** Why nothing opened at the last attempt; "" while a device plays. */
    const juce::String& getOpenError() const noexcept { return openError; }

    /** What the choice tells the user, the first that applies: nothing could
        open (with the defaults' errors too), or a fallback plays (saying
        also when it delivers no audio). "" when the chosen devices play. */
    juce::String describeOpening (bool deliversNoAudio) const;
    /** The chosen input channel when the chosen device opened without it
        (a card of fewer channels under the same name); "" otherwise. */
    juce::String describeMissingInput() const;

    /** Logs the last opening's failure and what plays in its place, once per
        opening; a reset logs it again. Nothing when the chosen devices play. */
    void logOpening();

private:
    /** A device type's name with devices and settings. */
    struct Devices
    {
        juce::String type;
        Setup setup;
    };

    /** Default devices tried in the chosen ones' place that did not open. */
    struct FailedDefault
    {
        juce::String name, type, error;
    };

    juce::String openChosen (bool scanAgain);
    /** Makes the devices' type current, looks at its devices again when asked, and opens them. */
    juce::String openDevices (const Devices& devices, bool scanAgain);
    /** Step 3: the first default devices that open, the chosen type's first. */
    void fallBack (bool scanAgain);
    /** With nothing chosen: the first default devices that open become the choice. */
    juce::String openDefaultsAsChoice (bool scanAgain);
    /** The first default devices that open, the chosen type's first, each
        type looked at again when asked; those that fail go to `failures`.
        chosenTried: the chosen devices were just tried, so their type was
        looked at and they are not tried again as its defaults. */
    std::optional<Devices> openFirstDefaults (bool scanAgain, bool chosenTried, juce::Array<FailedDefault>& failures);
    /** The default devices of `type` with the chosen rate and buffer size;
        no names when it lists none. */
    Devices defaultDevices (juce::AudioIODeviceType& type) const;

    /** A change to the chosen devices, which it opens (a failure leaves nothing playing). */
    juce::String applyToChosen (const std::function<void (Setup&)>& change);
    /** A change to the fallback alone; when it fails nothing plays. */
    juce::String applyToFallback (const std::function<void (Setup&)>& change);
    /** Opens a setup on the current type, or changes the device that plays. */
    juce::String apply (const Setup& setup);
    /** After the chosen devices opened: what they run, and a missing input channel. */
    void noteOpened();

    /** Closes the device and makes `typeName` the manager's current type
        without opening the type's last devices, as switching would. */
    juce::AudioIODeviceType* selectType (const juce::String& typeName);
    juce::AudioIODeviceType* findType (const juce::String& typeName);
    static void scan (juce::AudioIODeviceType& type);
    /** The chosen type, then the others in the manager's order. */
    juce::StringArray typesToTry();
    bool deviceIsOpen() const;

    /** The chosen device that failed with `error`, named for the user. */
    juce::String failedChosenDevice (const juce::String& error) const;
    /** Whether devices of another type than the chosen one are named, so that every name carries its type. */
    bool namesTypes() const;
    /** A device's name, with its type where `namesTypes`. */
    juce::String label (const juce::String& name, const juce::String& type) const;
    juce::String fallbackLabel() const;

    juce::AudioDeviceManager& manager;
    LogWriter log;

    Devices chosen;
    /** The chosen devices came from the saved state or the panel, so they are saved. */
    bool chosenExplicitly = false;
    std::unique_ptr<juce::XmlElement> loadedState;
    /** Saved as loaded until the chosen devices open or change: a choice
        that never opened gains no settings it was not given. */
    bool stateAsLoaded = false;

    bool fallingBack = false;
    /** The devices the last fallback played, with the channels picked on them. */
    Devices fallback;
    juce::String chosenError, failedDevice, openError;
    juce::Array<FailedDefault> failedDefaults;
    bool openingLogged = true;
    /** The input channel the chosen device opened without; -1 when none is missing. */
    int missingInputChannel = -1;
};
} // namespace corvane
