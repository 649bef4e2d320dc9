#pragma once

namespace corvane
{
/** Learns how a message box was answered. Message thread. */
class DialogListener2
{
public:
    virtual ~DialogListener2() = default;

    /** `otherButton`: the clicked button was not the box's first one (the
        "Cancel" of a confirm box); false for "OK" and the close button. */
    virtual void dialogFinished (int dialogId, bool otherButton) = 0;
};
} // namespace corvane
