#pragma once

namespace corvane
{
class BuiltInModuleRegistry;

/** Adds the built-in effects to the registry by their exact names, in the
    order the factory looks them up. Called once at start-up. */
void registerEffectModules (BuiltInModuleRegistry& registry);
} // namespace corvane
