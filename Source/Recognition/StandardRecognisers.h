#pragma once

#include "Engine/Player/RecognitionProcessor.h"
#include "Engine/Music/Tuning.h"

namespace corvane
{
class VorlanPlayer;

/** The recognisers this build makes for a player lane's recognition modes:
    the factory that the player's recogniser selection calls.

    Mode 20 (the bass edition) builds the bass recogniser for the player's
    tuning (which the player has set to the four bass strings) and the engine's
    sample rate. Mode 10 (the guitar edition) builds the single-note guitar
    recogniser for polyphony 1 and the polyphonic one, for the player's tuning,
    for any other polyphony. Other modes build none. The player hands the new recogniser its
    stored noise gate and pitch-bend options itself.

    Message thread, or the thread that starts the device (the player rebuilds
    its recogniser when the rate changes): building allocates the front ends.
*/
class StandardRecognisers
{
public:
    static RecognitionProcessor::Ptr makeRecogniser (int mode, int polyphony, const Tuning& tuning, int sampleRate);

    /** Makes player build its recognisers through makeRecogniser. */
    static void install (VorlanPlayer& player);
};
} // namespace corvane
