/*
 * Keeps the Platform's observer registry: a vector of pointers with no nulls and no duplicates,
 * which the class only records and never notifies.
 */
#include "Engine/Platform/Platform.h"

#include <algorithm>

namespace corvane
{
void Platform::addObserver (PlatformObserver* observer)
{
    if (observer != nullptr && ! isObserving (observer))
        observers.push_back (observer);
}

void Platform::removeObserver (PlatformObserver* observer)
{
    observers.erase (std::remove (observers.begin(), observers.end(), observer), observers.end());
}

bool Platform::isObserving (const PlatformObserver* observer) const
{
    return std::find (observers.begin(), observers.end(), observer) != observers.end();
}
} // namespace corvane
