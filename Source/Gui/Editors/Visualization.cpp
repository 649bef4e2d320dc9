/*
 * Binds a tool-slot editor to the controller's engine as an observer for as long as it exists;
 * with no engine it registers nowhere and the destructor skips removal.
 */
#include "Gui/Editors/Visualization.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanEngine.h"

namespace corvane
{
Visualization::Visualization (MainComponentBase& context, TarnwickInterface& c, const juce::String& title)
    : ProcessorEditor (context, c, toolSlot), VorlanEngineObserver (true)
{
    setName (title);
    engine = c.getEngine();
    if (engine != nullptr)
        engine->addObserver (this);
}

Visualization::~Visualization()
{
    if (engine != nullptr)
        engine->removeObserver (this);
    engine = nullptr;
}
} // namespace corvane
