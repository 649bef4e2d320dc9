/*
 * Checks that a script's SetSampleBank call loads a tab file from the rig's sample-bank folder
 * into the numbered slot once the program's reader is installed. When the named file is not a tab
 * file or does not exist, the slot stays empty and the script still reports no error.
 */
#include "Application/ScriptSampleBanks.h"
#include "MidiProcessors/Lua/VoiceRig.h"
#include "Song/TabFxTestStreams.h"

#include <gtest/gtest.h>

namespace corvane::test
{
TEST (ScriptSampleBanks, SetSampleBankLoadsTheFirstTrackBankOfATabFile)
{
    installScriptSampleBankReader();
    VoiceRig rig;
    rig.loadMachine (""); // after the install: a new host starts with the program's reader
    const auto bytes = writeSong (*songWithBank (makeEncodedBank (4410)));
    ASSERT_GT (bytes.getSize(), 0u);
    rig.sampleBanks().createDirectory();
    ASSERT_TRUE (rig.sampleBanks().getChildFile ("pads.tabfx").replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (rig.sampleBanks().getChildFile ("notatab.tabfx").replaceWithText ("not a tab file"));

    // An empty result means the script raised no error; the loaded bank holds sounds at keys 57
    // and 64 and none at 90.
    EXPECT_EQ (rig.run ("SetSampleBank(3, 'pads')"), "");
    const auto bank = rig.host->getContext().getSampleBank (3);
    ASSERT_NE (bank, nullptr);
    EXPECT_NE (bank->findSound (57, 100), nullptr);
    EXPECT_NE (bank->findSound (64, 100), nullptr);
    EXPECT_EQ (bank->findSound (90, 100), nullptr);
    EXPECT_GT (bank->findSound (57, 100)->getNumSamples(), 0);

    // A bad or missing file leaves only the slot null; the call itself still succeeds.
    EXPECT_EQ (rig.run ("SetSampleBank(4, 'notatab')"), "");
    EXPECT_EQ (rig.host->getContext().getSampleBank (4), nullptr);
    EXPECT_EQ (rig.run ("SetSampleBank(5, 'missing')"), "");
    EXPECT_EQ (rig.host->getContext().getSampleBank (5), nullptr);
}
} // namespace corvane::test
