/*
 * On destruction, unregisters from the engine unless the engine's destructor already cleared the
 * pointer.
 */
#include "Engine/Player/VorlanEngineObserver.h"

#include "Engine/Player/VorlanEngine.h"

namespace corvane
{
VorlanEngineObserver::~VorlanEngineObserver()
{
    if (engine != nullptr)
        engine->removeObserver (this);
}
} // namespace corvane
