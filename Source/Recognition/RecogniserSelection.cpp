/*
 * Supplies a recogniser factory that builds the bass recogniser for the bass mode and none for any
 * other mode, and installs it on a player.
 */
#include "Recognition/RecogniserSelection.h"

#include "Engine/VorlanPlayer.h"
#include "Recognition/BassRecognitionProcessor7.h"

namespace corvane
{
RecognitionProcessor::Ptr RecogniserSelection::makeRecogniser (int mode, int, const Tuning& tuning, int sampleRate)
{
    if (mode == ProductKinds::bass)
        return new BassRecognitionProcessor7 (tuning, sampleRate);
    // The polyphony argument is ignored; every other mode gets a null pointer.
    return nullptr;
}

void RecogniserSelection::install (VorlanPlayer& player)
{
    player.setRecogniserFactory (&RecogniserSelection::makeRecogniser);
}
} // namespace corvane
