#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
class TarnwickInterface;

/** The word mark: the product name in upper case and a version, in the
    "logo" typeface. The short form (the Advanced screen's) drops the last
    part of the version and a lone major version 1, in white; the plain form
    (the updates page's) shows the whole version in light grey.

    Neither it nor its label takes mouse clicks, so it never hides what lies
    behind it from the mouse. Message thread only.
*/
class LogoComponent : public TWComponent
{
public:
    static constexpr juce::uint32 plainColour = 0xffd3d3d3, shortColour = 0xffffffff;

    /** An empty `version` shows the program's own display version; any other
        is shown formatted as a release version. */
    LogoComponent (TarnwickInterface& controller, bool shortVersion, const juce::String& version);
    ~LogoComponent() override;

    /** Re-applies the short form; the plain form is left as it is. */
    void refresh();
    void resized() override;

    juce::Label& getLabel() const noexcept { return *label; }
    const juce::String& getVersionText() const noexcept { return versionText; }

private:
    std::unique_ptr<juce::Label> label;
    const bool shortVersion;
    const juce::String versionText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoComponent)
};
} // namespace corvane
