#pragma once

#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"

namespace corvane::test
{
/** An engine prepared at rate and block size whose first player passes note
    velocities through its velocity stage unchanged, so that a MIDI machine in
    one of its slots sees the velocities a test plays. */
inline VorlanEngine::Ptr makeNeutralEngine (int rate, int blockSize)
{
    VorlanEngine::Ptr engine = new VorlanEngine (juce::File(), {});
    if (auto* player = engine->getPlayer (0))
    {
        player->setVelocityGain (1.0f);
        player->setVelocityTone (0.5f);
        player->setVelocityCurve (0.0f);
    }
    engine->prepareToPlay (rate, blockSize);
    return engine;
}
} // namespace corvane::test
