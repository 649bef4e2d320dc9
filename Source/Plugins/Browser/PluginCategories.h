#pragma once

#include "Application/ModuleList.h"

#include <array>

namespace corvane
{
/** The eight lists the plug-in browser splits its modules into. */
enum PluginCategory
{
    vstInstrumentCategory,
    vstEffectCategory,
    audioUnitInstrumentCategory,
    audioUnitEffectCategory,
    sfzCategory,
    midiMachineCategory,
    cabinetCategory,
    reverbCategory,
    numPluginCategories
};

using PluginCategoryLists = std::array<ModuleList, numPluginCategories>;

/** Clears the lists and copies every description of `combined` into the list
    its format name (compared exactly) and instrument flag call for, in order.
    Formats of no list (the built-in modules, for one) are left out. */
void distributeByCategory (const ModuleList& combined, PluginCategoryLists& lists);
} // namespace corvane
