#include "Recognition/StandardRecognisers.h"

#include "Engine/Player/VorlanPlayer.h"
#include "Recognition/BassRecognitionProcessor7.h"

namespace corvane
{
RecognitionProcessor::Ptr StandardRecognisers::makeRecogniser (int mode, int, const Tuning& tuning, int sampleRate)
{
    if (mode == ProductKinds::bass)
        return new BassRecognitionProcessor7 (tuning, sampleRate);
    return nullptr;
}

void StandardRecognisers::install (VorlanPlayer& player)
{
    player.setRecogniserFactory (&StandardRecognisers::makeRecogniser);
}
} // namespace corvane
