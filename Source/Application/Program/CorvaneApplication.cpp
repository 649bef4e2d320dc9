/*
 * Gives KRApplication the product name and version and fills the mode list with nine entries, kept
 * in the order listed.
 */
#include "Application/Program/CorvaneApplication.h"

namespace corvane
{
CorvaneApplication::CorvaneApplication() : KRApplication ("Corvane", "1.2.1")
{
    const ModeEntry modes[] = { { 2, "Interface", 0, 2 }, { 3, "MIDI", 2, 4 },      { 9, "Synth", 6, 1 },
                                { 8, "Guitar", 7, 1 },    { 10, "Master", 8, 1 },   { 7, "Tools", 9, 1 },
                                { 20, "", -1, 1 },        { 20, "Plugins", -1, 1 }, { 21, "Preferences", -1, 1 } };
    for (const auto& mode : modes)
        modeList.add (mode);
}
} // namespace corvane
