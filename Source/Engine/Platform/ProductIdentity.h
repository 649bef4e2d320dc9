#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** The process-wide identity of the running product: kind (ProductKinds: 10 guitar,
    20 bass, 30 violin, 100 Bellwyn), name, version text, beta flag and host type.

    Set once at start, before anything reads it (the application's first step, the
    controller's constructor again); read by every part of the program afterwards,
    e.g. by modules when they are built. Set on the message thread before other
    threads start; reads from any thread after that.
*/

/** Stores the five values. An empty name is taken from the kind: 20 "Corvane",
    30 "Larkspire", every other kind "Tarnwick". */
void setProductIdentity (int kind, const juce::String& name, const juce::String& version, bool beta,
                         const juce::String& hostType);

int getProductKind();
juce::String getProductName();
juce::String getVersionText();
bool isBetaBuild();
juce::String getHostType();

/** The version as shown: unchanged unless it contains "beta" (any case) or beta is
    set; then the part before its last "beta" is cut at its last "." and shown as
    that head, "  BETA " and the tail ("1.3.0beta" gives "1.3  BETA 0"). */
juce::String formatVersionText (const juce::String& version, bool beta);

/** formatVersionText of the stored version and beta flag. */
juce::String getDisplayVersion();

/** "Guitar", "Bass", "Violin", "Bellwyn", or "UNDEFINED INSTRUMENT" for another kind. */
juce::String getInstrumentTypeName();

/** The update package for a version: empty for an empty version, else
    name-version-Linux.zip with every blank turned into "-". */
juce::String getUpdatePackageFileName (const juce::String& version);

/** The one shared "Undefined" text. */
const juce::String& getUndefinedText();
} // namespace corvane
