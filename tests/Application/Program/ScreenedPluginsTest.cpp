/*
 * Stages a plug-in folder that holds an empty VST3 bundle and a link to a working fixture bundle,
 * then runs the plug-in scanner over it in a scratch data home. It then checks that the module
 * catalogue, reading the Linux user folder the scan wrote to, lists only the working plug-in.
 */
#include "Application/ModuleCatalogue.h"
#include "Engine/Platform/LinuxUserFolder.h"
#include "Engine/Platform/ProductIdentity.h"
#include "Plugins/PluginScanner.h"
#include "Support/ScopedDataHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace corvane
{
// What a safe scan leaves in the plug-in folder is what the catalogue lists:
// the working plug-in, not the empty result of a bundle that holds nothing.
TEST (ScreenedPlugins, TheCatalogueListsExactlyWhatASafeScanFound)
{
    // A fresh UUID names the scratch folder, so separate runs never share one.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("screened-" + juce::Uuid().toString());
    const auto stage = scratch.getChildFile ("stage");
    ASSERT_TRUE (stage.getChildFile ("Empty.vst3").createDirectory());
    const juce::File fixture (CORVANE_GAIN_FIXTURE_BUNDLE);
    // The fixture is linked rather than copied into the stage folder, and symlink returns 0 on
    // success.
    ASSERT_EQ (::symlink (fixture.getFullPathName().toRawUTF8(),
                          stage.getChildFile (fixture.getFileName()).getFullPathName().toRawUTF8()),
               0);
    test::ScopedDataHome home (scratch.getChildFile ("data"));
    setProductIdentity (20, "Corvane", "1.2.1", false, "Standalone");

    {
        PluginScannerOptions options;
        options.pluginFolders = stage.getFullPathName();
        // Emptying the default folders keeps the scan to the stage folder alone.
        options.defaultFolders = "";
        PluginScanner scanner (options);
        ASSERT_EQ (scanner.start (CORVANE_PROGRAM_PATH), "");
        // This polls every 10 ms for at most 3000 turns, about 30 seconds, before requiring the
        // scan thread to have finished.
        for (int i = 0; i < 3000 && scanner.isThreadRunning(); ++i)
            juce::Thread::sleep (10);
        ASSERT_FALSE (scanner.isThreadRunning());
    }
    // The empty bundle still leaves a result file behind, yet the catalogue must not list it.
    ASSERT_TRUE (LinuxUserFolder::get().getChildFile ("Plugins64/VST3_Empty.txt").existsAsFile());

    // The catalogue resolves names under the user folder, while the other two callbacks return an
    // empty string and do nothing.
    ModuleCatalogue catalogue ({ [] (const juce::String& name) { return LinuxUserFolder::get().getChildFile (name); },
                                 [] (const juce::String&) { return juce::String(); }, [] (const juce::String&) {} });
    ModuleList list;
    catalogue.loadKnownPluginFiles (list);
    EXPECT_EQ (list.getNames(), juce::StringArray ("GainFixture"));
    scratch.deleteRecursively();
}
} // namespace corvane
