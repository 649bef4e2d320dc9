#pragma once

namespace corvane
{
/** What the main component asks of the advanced screen, the section it
    normally shows. An interface beside the screen's component base, which
    the main component reaches by a cast of its section. Message thread only. */
class AdvancedSection
{
public:
    virtual ~AdvancedSection() = default;

    /** `rebuild` also rebuilds the module rows. */
    virtual void refresh (bool rebuild) = 0;
    virtual void refreshSlot (int slot) = 0;
    virtual void showModuleChooser (int slot) = 0;
    virtual void showMidiLearn() = 0;
    /** The footer's update notice and the top-right area after an update check. */
    virtual void refreshFooter() = 0;
    virtual void layoutTopRight() = 0;
};
} // namespace corvane
