/*
 * Builds the recogniser for a lane's mode: the bass recogniser for the bass mode, the mono or
 * polyphonic guitar recogniser for the guitar mode, and none for others. install registers this
 * factory on a player.
 */
#include "Recognition/StandardRecognisers.h"

#include "Engine/Player/VorlanPlayer.h"
#include "Recognition/BassRecognitionProcessor7.h"
#include "Recognition/GuitarMonoRecognitionProcessor.h"
#include "Recognition/GuitarRecognitionProcessor7.h"

namespace corvane
{
RecognitionProcessor::Ptr StandardRecognisers::makeRecogniser (int mode, int polyphony, const Tuning& tuning, int sampleRate)
{
    if (mode == ProductKinds::bass)
        return new BassRecognitionProcessor7 (tuning, sampleRate);
    if (mode == ProductKinds::guitar)
    {
        if (polyphony == 1)
            return new GuitarMonoRecognitionProcessor (sampleRate);
        // Every polyphony other than 1 gets the polyphonic recogniser.
        return new GuitarRecognitionProcessor7 (Tuning (tuning), sampleRate);
    }
    return nullptr;
}

void StandardRecognisers::install (VorlanPlayer& player)
{
    player.setRecogniserFactory (&StandardRecognisers::makeRecogniser);
}
} // namespace corvane
