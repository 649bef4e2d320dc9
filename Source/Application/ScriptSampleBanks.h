#pragma once

namespace corvane
{
/** Lets scripts load sample banks from tab files: every script host made
    from now on reads "SampleBanks/<name>.tabfx" as the sample bank of the
    file's first track (the song itself is dropped). The program calls it once
    at start-up, on the message thread, before any script runs. */
void installScriptSampleBankReader();
} // namespace corvane
