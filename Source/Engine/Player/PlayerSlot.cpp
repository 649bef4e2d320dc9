/*
 * Mirrors every module change of the base slot into a view for the audio thread, with both casts
 * worked out on the message thread.
 */
#include "Engine/Player/PlayerSlot.h"

#include "Engine/Processors/MidiProcessor.h"
#include "Engine/Processors/Synth.h"

namespace corvane
{
VSTHostProcessor::Ptr PlayerSlot::setProcessor (VSTHostProcessor::Ptr processor, int bendRange)
{
    auto installed = PluginManager::setProcessor (std::move (processor), bendRange);
    View next;
    // Read back from the manager, since the argument was moved into the base call.
    next.processor = PluginManager::getProcessor();
    next.midiProcessor = dynamic_cast<MidiProcessor*> (next.processor.get());
    next.synth = dynamic_cast<Synth*> (next.processor.get());
    view.publish (std::move (next));
    return installed;
}

void PlayerSlot::clear()
{
    PluginManager::clear();
    view.publish ({});
}

void PlayerSlot::releaseRetired()
{
    PluginManager::releaseRetired();
    view.releaseRetired();
}
} // namespace corvane
