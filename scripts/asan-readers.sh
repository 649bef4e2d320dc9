#!/usr/bin/env bash
# Builds the engine, patch, application, song, update, interface and plug-in
# manager tests with the address and undefined-behaviour sanitizers in
# build-asan/ and runs the tests that feed the readers of outside files
# (settings, XML, patches, share texts, content folders, module files, image
# frames of songs, the update information document, downloaded sample-bank
# archives) and the track annotators
# with malformed, truncated and hostile input, the Advanced screen's controller
# observer, the device panels', the rack panels' and the MIDI-learn overlay's
# across their deletion, the plug-in manager's table and tree, the module
# columns that keep a replaced module alive, the tool displays and keyboards
# leaving the engine's observers, the chord wheel without its module, the
# scope and response with samples that are not finite, the response capture
# against running blocks, the reverb editor that outlives the reverbs
# it swaps out, the scripted effects' panels built from layouts that modules
# write, the sampler's credit from the update document, the script editor on
# script files of any bytes and across the machines it releases, and the pages that
# delete themselves or their buttons from inside a click (help paging, the
# agreement screen, the patch and preferences pages). Fails on any test failure
# or sanitizer report. Extra
# arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths relative to the checkout, so that the compiler cache serves any clone.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build-asan/CMakeCache.txt ]; then
    cmake -S . -B build-asan "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCORVANE_SANITIZE_ADDRESS=ON -DCORVANE_BUILD_BENCHMARKS=OFF "$@"
fi
cmake --build build-asan --parallel "$(nproc)" --target corvane_engine_tests corvane_patches_tests corvane_application_tests corvane_song_malformed_tests \
    corvane_updates_tests corvane_gui_tests corvane_plugin_browser_tests
# Leak reports would only name the framework's process-wide singletons.
export ASAN_OPTIONS="detect_leaks=0 abort_on_error=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
build-asan/tests/Engine/corvane_engine_tests --gtest_filter='GuardedXmlReader*:FolderWalk*'
build-asan/tests/Patches/corvane_patches_tests --gtest_filter='PatchFile*:ModuleStateText*'
build-asan/tests/Application/corvane_application_tests --gtest_filter='SettingsTest*:ModuleCatalogueTest*:ModuleFactoryTest.Junk*:ModuleFactoryTest.LoadModule*:PatchLoadingTest.Hostile*:PatchLoadingTest.AFailedLoad*:PatchShareTextFuzz*:PatchShareTextTest.Refused*:PatchShareTextTest.ValuesBeyond*'
# Frame images decoded from songs: a forged size must fail alone, never through
# a huge allocation.
ASAN_OPTIONS="$ASAN_OPTIONS max_allocation_size_mb=256" \
    build-asan/tests/Song/Malformed/corvane_song_malformed_tests --gtest_filter='TrackAnnotationMalformed*:JpegFrameHostile*'
build-asan/tests/Updates/corvane_updates_tests --gtest_filter='UpdateCheckerHostile*'
# Downloaded sample-bank archives: hostile, truncated and bit-flipped ones.
build-asan/tests/Updates/corvane_updates_tests --gtest_filter='ZipReplyFuzz*:SampleBankInstallerTest.Hostile*:SampleBankInstallerTest.ACorrupt*'
build-asan/tests/Gui/corvane_gui_tests --gtest_filter='AdvancedControlComponentTest.PatchChanges*:DevicePanelTest.PanelLifetime*'
# The plug-in manager's table drops and remakes its cells while the page keeps
# its toggle maps; its windows need a display.
browser_runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    browser_runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
(cd tests/Plugins/Browser && "${browser_runner[@]}" ../../../build-asan/tests/Plugins/Browser/corvane_plugin_browser_tests \
    --gtest_filter='PluginBrowserTest.DoubleClick*:PluginBrowserTest.Label*:PluginListModelTest*')
# Module columns keep the module they show alive and free it with the column.
build-asan/tests/Gui/corvane_gui_tests --gtest_filter='PluginDetailsTest.ARebuild*:PluginDetailsTest.TheEditorKind*:FileChooserTest.*:ReverbEditorTest.ASwap*'
# Deleted keyboards and tool displays leave the engine's observers; a keyboard
# deleted mid-press ends its note.
build-asan/tests/Gui/corvane_gui_tests --gtest_filter='VisualizationTest.DeletedViews*:KeyboardTest.ANoteNeverHangs'
# A chord wheel column without a chord wheel module in the tool slot; samples
# and magnitudes that are not finite (with the float-to-int cast check); the
# response capture switched on and off while blocks run and its spectrum read.
build-asan/tests/Gui/corvane_gui_tests --gtest_filter='ChordWheelColumnTest.*:ScopeTest.NonFinite*:DeepToneEditorTest.NonFinite*:DeepToneEditorTest.ACapture*:VisualizationThreads.ToolDisplays*'
build-asan/tests/Gui/corvane_gui_tests --gtest_filter='HelpComponentTest*:EULAComponentTest*'
# The MIDI-learn overlay that the Advanced screen does not own, and the rack
# panels' control observers, across their deletion: with leak checks, since an
# orphaned overlay would only show as a leak.
ASAN_OPTIONS="${ASAN_OPTIONS//detect_leaks=0/detect_leaks=1}" \
    build-asan/tests/Gui/corvane_gui_tests --gtest_filter='MidiLearnTest.Deleting*:MidiLearnTest.PanelsGone*:MidiLearnTest.TheMainComponent*'
# Scripted effects describe their panels in bytes: malformed, self-nesting and
# random layouts; sample-bank credits come from the network.
build-asan/tests/Gui/corvane_gui_tests --gtest_filter='ScriptedPanelTest.*:SamplerEditorTest.*'
# The patch pages close themselves from inside a click or a key, the patch
# chooser is refilled while it reports a pick, and a style change rebuilds the
# preferences page whose chooser reported it.
build-asan/tests/Gui/corvane_gui_tests --gtest_filter='PatchEditTest.*:PatchManagerTest.*:PreferencesTest.*'
# Script files of any bytes in the script editor, and its interface view
# across the machines that applies, renames and failed scripts release.
build-asan/tests/Gui/corvane_gui_tests --gtest_filter='ScriptFileTextTest.*:ScriptEditorTest.*:MidiMachineModeTest.*'
# The download client against hostile servers and server keys.
build-asan/tests/Updates/corvane_updates_tests --gtest_filter='VorlanClientCrypto.*:VorlanClientTest.RepliesBeyond*:VorlanClientTest.DestroyingTheClient*:VorlanClientTest.OnlyWebAddresses*:VorlanClientTest.KeysThatMake*'
