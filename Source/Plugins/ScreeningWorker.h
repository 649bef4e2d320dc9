#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane
{
/** The screening worker: the child-process half of a safe plug-in scan, which
    the program runs for its command line "scan".

    One run screens one entry of "screening.txt" (the first without a result
    file). It creates the entry's result file empty before it loads anything,
    so a plug-in that crashes or hangs the child leaves that empty file behind,
    and fills it with a description document only when loading succeeded. A
    crash ends the child at once with exit code 0: what the parent reads is the
    file, not the exit code.

    Message thread of the child process; it never reads or writes settings.
*/

/** Ends the process with its parent, installs the quiet crash action, makes
    the plug-in folder and screens the next entry (screenNextEntry). */
juce::String runScreeningWorker();

/** Screens the next entry of the folder's list with the given formats: ""
    after one entry, "Success" when every entry had its result file, "No
    screening information" when there is no list. Of several types found the
    last one is written. pauseMs: waited after the empty result file is made. */
juce::String screenNextEntry (const juce::File& folder, const juce::OwnedArray<juce::AudioPluginFormat>& formats,
                              int pauseMs = 300);
} // namespace corvane
