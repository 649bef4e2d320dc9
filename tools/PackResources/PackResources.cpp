// Writes the interface's resource archive: PackResources OUT.zip ENTRY=FILE...
// Each ENTRY=FILE pair stores FILE under the entry name ENTRY; the pictures
// drawn in code are added by name. The archive is written beside OUT under a
// temporary name and renamed into place, so a failed run leaves no half file.

#include "WarningPicture.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: PackResources OUT.zip ENTRY=FILE...\n";
        return 2;
    }

    constexpr int deflateLevel = 9;
    juce::ZipFile::Builder builder;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String pair (argv[i]);
        const auto entry = pair.upToFirstOccurrenceOf ("=", false, false);
        const juce::File file (pair.fromFirstOccurrenceOf ("=", false, false));
        if (entry.isEmpty() || ! file.existsAsFile())
        {
            std::cerr << "PackResources: no file for entry \"" << pair << "\"\n";
            return 1;
        }
        builder.addFile (file, deflateLevel, entry);
    }

    // Zip entry times start in 1980; the drawn pictures carry a fixed one.
    const juce::Time buildTime (2000, 0, 1, 0, 0);
    builder.addEntry (new juce::MemoryInputStream (encodePng (corvane::drawWarningPicture()), true), deflateLevel,
                      "Warning.png", buildTime);

    const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! builder.writeToStream (out, nullptr))
        {
            std::cerr << "PackResources: cannot write " << target.getFullPathName() << "\n";
            return 1;
        }
    }
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << "PackResources: cannot replace " << target.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
