/*
 * Detaches an observer from its engine when it is destroyed, if one is attached.
 */
#include "Engine/VorlanEngineObserver.h"

#include "Engine/VorlanEngine.h"

namespace corvane
{
VorlanEngineObserver::~VorlanEngineObserver()
{
    if (engine != nullptr)
        engine->removeObserver (this);
}
} // namespace corvane
