#pragma once

namespace corvane
{
class BuiltInModuleRegistry;

/** Adds the built-in instruments to registry by the exact names patches use,
    in the order the factory checks them. */
void registerInstrumentModules (BuiltInModuleRegistry& registry);
} // namespace corvane
