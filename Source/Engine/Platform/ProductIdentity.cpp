/*
 * Holds the process-wide product identity in one function-local static that setProductIdentity
 * fills and the getters read. The display version, the instrument type name and the update package
 * file name are all derived from it.
 */
#include "Engine/Platform/ProductIdentity.h"

#include "Engine/Music/Tuning.h"

namespace corvane
{
namespace
{
struct Identity
{
    int kind = 0;
    juce::String name, version, hostType;
    bool beta = false;
};

// Built on first use, so getters called before setProductIdentity return kind 0, empty texts and
// no beta.
Identity& identity()
{
    static Identity stored;
    return stored;
}

juce::String nameForKind (int kind)
{
    switch (kind)
    {
        case ProductKinds::bass: return "Corvane";
        case ProductKinds::violin: return "Larkspire";
        default: return "Tarnwick";
    }
}
} // namespace

void setProductIdentity (int kind, const juce::String& name, const juce::String& version, bool beta,
                         const juce::String& hostType)
{
    auto& id = identity();
    id.kind = kind;
    id.name = name.isNotEmpty() ? name : nameForKind (kind);
    id.version = version;
    id.beta = beta;
    id.hostType = hostType;
}

int getProductKind() { return identity().kind; }
juce::String getProductName() { return identity().name; }
juce::String getVersionText() { return identity().version; }
bool isBetaBuild() { return identity().beta; }
juce::String getHostType() { return identity().hostType; }

juce::String formatVersionText (const juce::String& version, bool beta)
{
    // For "2.1.4Beta", betaAt is 5, so the head is "2.1.4" and the result is "2.1  BETA 4". For
    // "2.1.4" with beta set, the whole text is the head, with the same result.
    const auto betaAt = version.toLowerCase().lastIndexOf ("beta");
    if (betaAt < 0 && ! beta)
        return version;
    const auto head = betaAt >= 0 ? version.substring (0, betaAt) : version;
    return head.upToLastOccurrenceOf (".", false, false) + "  BETA " + head.fromLastOccurrenceOf (".", false, false);
}

juce::String getDisplayVersion() { return formatVersionText (getVersionText(), isBetaBuild()); }

juce::String getInstrumentTypeName()
{
    switch (getProductKind())
    {
        case ProductKinds::guitar: return "Guitar";
        case ProductKinds::bass: return "Bass";
        case ProductKinds::violin: return "Violin";
        case ProductKinds::bellwyn: return "Bellwyn";
        default: return "UNDEFINED INSTRUMENT";
    }
}

juce::String getUpdatePackageFileName (const juce::String& version)
{
    if (version.isEmpty())
        return {};
    // Blanks in name or version both become "-", e.g. name "A B" and version "1.0" give
    // "A-B-1.0-Linux.zip".
    return (getProductName() + "-" + version + "-Linux.zip").replaceCharacter (' ', '-');
}

const juce::String& getUndefinedText()
{
    static const juce::String undefined ("Undefined");
    return undefined;
}
} // namespace corvane
