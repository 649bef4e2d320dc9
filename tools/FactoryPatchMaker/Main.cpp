// Makes the factory patch texts (Source/Patches/FactoryPatches/bass and
// /guitar) with the program's own modules and save path. Run it again when a
// module's state format changes:
//
//     FactoryPatchMaker <folder>           writes <folder>/bass and <folder>/guitar
//     FactoryPatchMaker --describe <name>  lists a module's programs and parameters

#include "PatchMaker.h"

#include "Patches/FactoryPatches.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using namespace corvane;

// Tries the module name in slots 0, 4, 5, 7, 10 and 13, in that order. loadModule returns an error
// text, so a non-empty one means this slot refused the name and the next slot is tried. The first
// slot that loads it is printed and the result is 0. If every slot refuses, the result is 1.
int describe (PatchMaker& maker, const juce::String& name)
{
    auto& controller = maker.getController();
    for (int slot : { 0, 4, 5, 7, 10, 13 })
    {
        if (controller.loadModule (slot, name, {}).isNotEmpty())
            continue;
        auto module = controller.getSlotProcessor (slot);
        for (int i = 0; i < module->getNumPrograms(); ++i)
            std::cout << "program " << i << " " << module->getProgramName (i) << "\n";
        for (int i = 0; i < module->getNumParameters(); ++i)
            std::cout << "parameter " << i << " " << module->getParameterName (i) << " = " << module->getParameter (i)
                      << " (" << module->getParameterText (i) << ")\n";
        return 0;
    }
    std::cerr << "no module " << name << "\n";
    return 1;
}

// Writes the bass set (kind 20) before the guitar set (kind 10), each into its own subfolder, so
// the two sets' "Bassline Playalong" files never collide. The first failure stops the run with 1.
int makeSets (PatchMaker& maker, const juce::File& folder)
{
    for (const auto& [kind, subfolder] : { std::pair { 20, "bass" }, std::pair { 10, "guitar" } })
    {
        const auto target = folder.getChildFile (subfolder);
        if (! target.createDirectory())
            return std::cerr << "cannot make " << target.getFullPathName() << "\n", 1;
        for (const auto& recipe : getRecipes (kind))
        {
            juce::String error;
            const auto text = maker.make (recipe, kind, error);
            if (error.isNotEmpty())
                return std::cerr << recipe.name << ": " << error << "\n", 1;
            if (! writeFactoryPatchFile (recipe.name, text, target))
                return std::cerr << recipe.name << ": cannot write\n", 1;
        }
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // The message manager must exist before either PatchMaker is built, because PatchMaker works
    // on the message thread.
    const juce::ScopedJuceInitialiser_GUI messageManager;
    if (argc == 3 && juce::String (argv[1]) == "--describe")
    {
        PatchMaker maker;
        return describe (maker, argv[2]);
    }
    if (argc != 2)
    {
        std::cerr << "usage: FactoryPatchMaker <folder> | --describe <module>\n";
        return 2;
    }
    PatchMaker maker;
    // A relative folder argument is taken from the current working directory.
    return makeSets (maker, juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
}
