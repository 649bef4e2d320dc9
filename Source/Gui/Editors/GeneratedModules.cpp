/*
 * Helpers that editors use to generate modules: the engine format to prepare a module for, a
 * positive random seed, and the swap of a finished module into a slot.
 */
#include "Gui/Editors/GeneratedModules.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/PluginManager.h"

namespace corvane
{
EngineFormat currentEngineFormat (TarnwickInterface& controller)
{
    const auto* engine = controller.getEngine();
    // Before an engine exists, both the rate and the block size are 0.
    if (engine == nullptr)
        return {};
    return { engine->getSampleRate(), engine->getBlockSize() };
}

juce::int64 randomPositiveSeed()
{
    juce::Random random;
    random.setSeedRandomly();
    juce::int64 seed;
    // Draws repeat until one is above zero, so zero and negative values never come out.
    do
        seed = random.nextInt64();
    while (seed <= 0);
    return seed;
}

void installGeneratedModule (TarnwickInterface& controller, int slot, VSTHostProcessor::Ptr module)
{
    // The new module takes the player's pitch-bend range as it goes into the slot.
    JUCE_ASSERT_MESSAGE_THREAD
    controller.getSlot (slot).setProcessor (std::move (module), controller.getPlayer()->getPitchBendRange());
}
} // namespace corvane
