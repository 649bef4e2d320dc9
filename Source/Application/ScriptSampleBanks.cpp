/*
 * Gives the Lua API a default reader that turns a tab file into a sample bank.
 */
#include "Application/ScriptSampleBanks.h"

#include "MidiProcessors/Lua/LuaAPI.h"
#include "Song/TabFxFormat.h"

namespace corvane
{
void installScriptSampleBankReader()
{
    LuaAPI::setDefaultSampleBankReader ([] (const juce::File& file) -> SampleBank::Ptr {
        juce::FileInputStream input (file);
        // A file that cannot be opened gives a null bank.
        return input.openedOk() ? TabFxFormat::readFirstTrackBank (input) : nullptr;
    });
}
} // namespace corvane
