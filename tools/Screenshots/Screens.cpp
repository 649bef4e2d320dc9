/*
 * Holds the table of every screenshot the tool renders: a file name, a pixel size and a builder
 * lambda per row. getScreens() builds the table once into a function-local static vector the first
 * time it is called. The builders capture only bools and enum values, so each call makes a new
 * component on whatever resources it is given. The three helpers append groups of rows partway
 * through the list, so the order of those calls fixes the order of the rows. renderScreen() turns
 * one row into an image: it builds the component, sizes it, then snapshots it.
 */
#include "Screens.h"

#include "DevicePanelScreens.h"
#include "DownloadScreens.h"
#include "EditorScreens.h"
#include "FrameScreens.h"
#include "ListScreens.h"
#include "LoginScreens.h"
#include "MainWindowScreens.h"
#include "ModuleEditorScreens.h"
#include "PatchScreens.h"
#include "PluginBrowserScreens.h"
#include "RackFrameScreens.h"
#include "RackPanelScreens.h"
#include "ScriptEditorScreens.h"
#include "SectionScreens.h"
#include "UpdatesScreens.h"
#include "VisualizationScreens.h"
#include "WidgetGallery.h"

namespace corvane::screenshots
{
namespace
{
// The style and row height are written into the shared resources before the gallery is made, and
// they stay set for any later screen that does not set its own.
std::unique_ptr<juce::Component> widgets (UIResources& resources, bool modern)
{
    resources.modernStyle = modern;
    resources.setRowHeight (26);
    return std::make_unique<WidgetGallery> (&resources);
}

/** The section, list and picker screens, each in both styles. */
void addStyledScreens (std::vector<Screen>& screens)
{
    // The modern style runs first, so all five modern rows come before the five classic ones.
    for (const bool modern : { true, false })
    {
        // For example, "sections" plus "-modern.png" gives "sections-modern.png".
        const juce::String style = modern ? "-modern.png" : "-classic.png";
        screens.push_back ({ "sections" + style, 1000, 667, [modern] (UIResources& r) { return makeSectionsScreen (r, modern); } });
        screens.push_back ({ "lists" + style, 1000, 667, [modern] (UIResources& r) { return makeListsScreen (r, modern); } });
        // The overlay of a thirty-item picker in a 1000 x 667 window: 500 x 440.
        const std::pair<const char*, PickerState> pickers[] = {
            { "picker", PickerState::secondPage }, { "picker-search", PickerState::search }, { "picker-hint", PickerState::hint } };
        // Each name is a C string joined to the juce::String suffix, so "picker" gives
        // "picker-classic.png" on the second pass.
        for (const auto& [name, state] : pickers)
            screens.push_back ({ name + style, 500, 440, [modern, state] (UIResources& r) { return makePickerScreen (r, modern, state); } });
    }
}

/** The on-screen keyboard in its three orientations and the tool slot's columns. */
void addVisualizationScreens (std::vector<Screen>& screens)
{
    // The file names pair the orientation arguments 0, 1 and 2 with horizontal, facing left and
    // facing right. The two side-facing screens are tall, at 80 x 400.
    screens.push_back ({ "keyboard-horizontal.png", 600, 80, [] (UIResources& r) { return makeKeyboardScreen (r, 0); } });
    screens.push_back ({ "keyboard-facing-left.png", 80, 400, [] (UIResources& r) { return makeKeyboardScreen (r, 1); } });
    screens.push_back ({ "keyboard-facing-right.png", 80, 400, [] (UIResources& r) { return makeKeyboardScreen (r, 2); } });
    // The keyboard column is 300 wide, while the two tuner columns that follow are 500 wide.
    screens.push_back ({ "keyboard-column.png", 300, 330, [] (UIResources& r) { return makeToolColumnScreen (r, ToolColumn::keyboard); } });
    screens.push_back ({ "poly-tuner-one.png", 500, 330,
                         [] (UIResources& r) { return makeToolColumnScreen (r, ToolColumn::tunerOneString); } });
    screens.push_back ({ "poly-tuner-several.png", 500, 330,
                         [] (UIResources& r) { return makeToolColumnScreen (r, ToolColumn::tunerSeveralStrings); } });
    const std::pair<const char*, ToolColumn> displays[] = { { "chord-wheel-major.png", ToolColumn::chordWheelMajor },
                                                            { "chord-wheel-minor.png", ToolColumn::chordWheelMinor },
                                                            { "waveform.png", ToolColumn::waveform },
                                                            { "oscilloscope.png", ToolColumn::oscilloscope },
                                                            { "midi-monitor.png", ToolColumn::midiMonitor },
                                                            { "deep-tone-editor.png", ToolColumn::deepTone } };
    // All six tool-column displays share one size, 620 x 440.
    for (const auto& [name, display] : displays)
        screens.push_back ({ name, 620, 440, [display] (UIResources& r) { return makeToolColumnScreen (r, display); } });
}

/** The patch panel, the edit page in each mode, the missing-instrument boxes
    and the preferences page, each in the whole window. */
void addPatchScreens (std::vector<Screen>& screens)
{
    using S = PatchScreenState;
    // Every patch state renders in the whole 1000 x 667 window; only the state differs between
    // rows.
    const std::pair<const char*, S> patchScreens[] = {
        { "patch-panel.png", S::panel },
        { "patch-edit-new.png", S::editNew },
        { "patch-edit-save-as.png", S::editSaveAs },
        { "patch-edit-rename.png", S::editRename },
        { "patch-edit-delete.png", S::editDelete },
        { "patch-missing-download.png", S::missingWithDownload },
        { "patch-missing-no-download.png", S::missingNoDownload },
        { "preferences.png", S::preferences },
    };
    // The state is captured by value, so each of the eight rows builds its own state.
    for (const auto& [name, state] : patchScreens)
        screens.push_back ({ name, 1000, 667, [state] (UIResources& r) { return makePatchScreen (r, state); } });
}
} // namespace

const std::vector<Screen>& getScreens()
{
    // The lambda is called once to initialise the static. Initialisation of a function-local
    // static runs once even if threads call at the same time, and the returned reference stays
    // valid until the program ends.
    static const std::vector<Screen> screens = [] {
        // Rows inside this initialiser come first, in the order written; everything appended below
        // follows them.
        std::vector<Screen> list {
            { "widgets-modern.png", 1000, 667, [] (UIResources& r) { return widgets (r, true); } },
            { "widgets-classic.png", 1000, 667, [] (UIResources& r) { return widgets (r, false); } },
            { "main-window.png", 1000, 667, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::firstTick); } },
            { "message-box-error.png", 1000, 667, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::errorBox); } },
            { "confirm-box.png", 1000, 667, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::confirmBox); } },
            { "main-window-picker.png", 1000, 667, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::picker); } },
            { "advanced.png", 1280, 800, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::firstTick); } },
            { "advanced-settings-column.png", 1280, 800, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::settingsColumn); } },
            { "advanced-guitar.png", 1280, 800, [] (UIResources& r) { return makeRackScreen (r, RackScreenState::guitarAdvanced); } },
            { "midi-learn.png", 1280, 800, [] (UIResources& r) { return makeRackScreen (r, RackScreenState::midiLearn); } },
            { "midi-learn-grown.png", 1280, 800, [] (UIResources& r) { return makeRackScreen (r, RackScreenState::midiLearnGrown); } },
            { "agreement.png", 1000, 667, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::agreement); } },
            { "help-standalone.png", 1000, 667, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::helpStandalone); } },
            { "help-noise-gate.png", 1000, 667, [] (UIResources& r) { return makeMainWindowScreen (r, MainWindowState::helpWidget); } },
            { "cpu-display.png", 280, 120, [] (UIResources& r) { return makeCpuScreen (r, false); } },
            { "cpu-display-overloaded.png", 280, 120, [] (UIResources& r) { return makeCpuScreen (r, true); } },
            { "logo.png", 674, 200, [] (UIResources& r) { return makeLogoScreen (r); } },
            { "frame-first-start.png", 1000, 667, [] (UIResources& r) { return makeFrameScreen (r, FrameState::firstStart); } },
            { "frame-update-available.png", 1000, 667,
              [] (UIResources& r) { return makeFrameScreen (r, FrameState::updateAvailable); } },
            { "frame-failed-check.png", 1000, 667, [] (UIResources& r) { return makeFrameScreen (r, FrameState::failedCheck); } },
            { "frame-message.png", 1000, 667, [] (UIResources& r) { return makeFrameScreen (r, FrameState::message); } },
            { "plugin-browser.png", 1000, 667, [] (UIResources& r) { return makePluginBrowserScreen (r, PluginBrowserState::page); } },
            { "plugin-scan-console.png", 1000, 667, [] (UIResources& r) { return makePluginBrowserScreen (r, PluginBrowserState::scanConsole); } },
            { "plugin-folders.png", 1000, 667, [] (UIResources& r) { return makePluginBrowserScreen (r, PluginBrowserState::folderManager); } },
            { "login-not-connected.png", 520, 200, [] (UIResources& r) { return makeLoginScreen (r, LoginState::notConnected); } },
            { "login-ready.png", 520, 200, [] (UIResources& r) { return makeLoginScreen (r, LoginState::ready); } },
            { "login-waiting.png", 520, 200, [] (UIResources& r) { return makeLoginScreen (r, LoginState::waiting); } },
            { "login-sent.png", 520, 200, [] (UIResources& r) { return makeLoginScreen (r, LoginState::sent); } },
            { "tuning-page.png", 500, 260, [] (UIResources& r) { return makeTuningPageScreen (r); } },
            { "device-panels-guitar.png", 640, 360, [] (UIResources& r) { return makeDevicePanelsScreen (r, ProductKinds::guitar); } },
            { "device-panels-bass.png", 640, 360, [] (UIResources& r) { return makeDevicePanelsScreen (r, ProductKinds::bass); } },
            { "device-panels-no-audio.png", 640, 360, [] (UIResources& r) {
                 return makeDevicePanelsScreen (r, ProductKinds::bass, "The audio device delivers no audio");
             } },
        };
        // Adds ten rows: five screens in each of two styles.
        addStyledScreens (list);
        list.push_back ({ "module-strip.png", 1000, 330, [] (UIResources& r) { return makeStripScreen (r, StripState::overview); } });
        list.push_back ({ "generic-editor.png", 600, 480, [] (UIResources& r) { return makeStripScreen (r, StripState::genericEditor); } });
        // std::pair deduces const char* and the state type, so the structured binding yields the
        // file name and the state for each row.
        for (const auto& [name, state] : { std::pair ("download-ready.png", DownloadState::ready),
                                           std::pair ("download-downloading.png", DownloadState::downloading),
                                           std::pair ("download-done.png", DownloadState::done) })
            list.push_back ({ name, 1000, 667, [state] (UIResources& r) { return makeDownloadScreen (r, state); } });
        for (const auto& [name, state] : { std::pair ("updates-offered.png", UpdatesState::offered),
                                           std::pair ("updates-downloading.png", UpdatesState::downloading),
                                           std::pair ("updates-downloaded.png", UpdatesState::downloaded) })
            list.push_back ({ name, 1000, 667, [state] (UIResources& r) { return makeUpdatesScreen (r, state); } });
        // The hosted-plug-in row is added on its own, between the update screens and the
        // visualisation group.
        list.push_back ({ "hosted-plugin.png", 500, 330, [] (UIResources& r) { return makeStripScreen (r, StripState::hostedPlugin); } });
        addVisualizationScreens (list);
        list.push_back ({ "reverb-editor.png", 480, 330, [] (UIResources& r) { return makeStripScreen (r, StripState::reverbEditor); } });
        list.push_back ({ "cabinet-editor.png", 300, 330, [] (UIResources& r) { return makeStripScreen (r, StripState::cabinetEditor); } });
        // Module editors differ only in width; each is added with a height of 330.
        const std::tuple<const char*, int, ModuleEditorState> moduleEditors[] = {
            { "editor-sustain.png", 150, ModuleEditorState::sustain },
            { "editor-transposer-always.png", 220, ModuleEditorState::transposerAlways },
            { "editor-transposer-velocity.png", 220, ModuleEditorState::transposerVelocity },
            { "editor-transposer-pedal.png", 220, ModuleEditorState::transposerPedal },
            { "editor-bassline-pedal-up.png", 250, ModuleEditorState::basslinePedalUp },
            { "editor-bassline-pedal-down.png", 250, ModuleEditorState::basslinePedalDown },
            { "editor-sampler.png", 170, ModuleEditorState::samplerCredit },
            { "editor-deep-eq.png", 460, ModuleEditorState::deepEq },
            { "editor-deep-sustainer.png", 820, ModuleEditorState::deepSustainer },
        };
        // For example, "editor-sustain.png" renders at 150 x 330 and "editor-deep-sustainer.png"
        // at 820 x 330.
        for (const auto& [name, width, state] : moduleEditors)
            list.push_back ({ name, width, 330, [state] (UIResources& r) { return makeModuleEditorScreen (r, state); } });
        // The patch group adds its eight rows before the two script-editor rows that end the list.
        addPatchScreens (list);
        list.push_back ({ "script-editor.png", 1000, 667, [] (UIResources& r) { return makeScriptEditorScreen (r, false); } });
        list.push_back ({ "script-editor-interface.png", 1000, 667, [] (UIResources& r) { return makeScriptEditorScreen (r, true); } });
        return list;
    }();
    return screens;
}

// The component lives only inside this function and is destroyed once the image has been taken.
juce::Image renderScreen (const Screen& screen, UIResources& resources)
{
    auto component = screen.build (resources);
    // Many builders do their setup in resized(), and setSize() triggers it, so the size must be
    // set before the snapshot.
    component->setSize (screen.width, screen.height);
    // With clipping on and a scale of 1.0, the image is exactly width by height pixels.
    return component->createComponentSnapshot (component->getLocalBounds(), true, 1.0f);
}
} // namespace corvane::screenshots
