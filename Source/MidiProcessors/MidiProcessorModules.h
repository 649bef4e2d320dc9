#pragma once

namespace corvane
{
class BuiltInModuleRegistry;

/** Adds the built-in MIDI machines and analysis tools to registry, by the
    names patches use (any case), in the order the factory checks them. */
void registerMidiProcessorModules (BuiltInModuleRegistry& registry);
} // namespace corvane
