#pragma once

#include "Application/TarnwickInterface.h"

#include <memory>
#include <vector>

namespace corvane
{
/** One module of a factory patch: the slot, its display name, a program by
    name and parameters by name (normalised values). */
struct RecipeModule
{
    int slot;
    const char* name;
    const char* program = nullptr;
    std::vector<std::pair<const char*, float>> parameters = {};
};

/** How a factory patch is made from the empty rack. */
struct Recipe
{
    const char* name;
    std::vector<RecipeModule> modules;
    /** Control values by patch key, over the set's defaults; the integer
        controls are stored as integers, the others in single precision. */
    std::vector<std::pair<const char*, float>> controls;
    const char* description;
    /** MIDI-learn keys ("instrument-gain-cc") and their controller numbers. */
    std::vector<std::pair<const char*, int>> midiLearn = {};
    bool masterWet = false;
    juce::int64 guitarTuning = 71005507584; // standard tuning; 0 leaves "tuning-guitar" out
};

/** The recipes of a set (10 guitar, 20 bass), in the order the set is written. */
const std::vector<Recipe>& getRecipes (int productKind);

/** Makes factory patch texts with the program's own modules and save path: a
    bass-edition controller over a fresh user folder (XDG_DATA_HOME pointing at
    a temporary folder), with the example scripts installed and the catalogue
    built. Message thread. */
class PatchMaker
{
public:
    PatchMaker();
    ~PatchMaker();

    /** The text of one recipe, or an error text in error. */
    juce::String make (const Recipe& recipe, int productKind, juce::String& error);

    TarnwickInterface& getController() { return *controller; }

private:
    juce::File home;
    std::unique_ptr<TarnwickInterface> controller;
};
} // namespace corvane
