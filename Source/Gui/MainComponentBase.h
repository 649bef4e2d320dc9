#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
/** Base of the program's main component: what widgets, boxes and help find
    above them with `findMainComponent` (help rectangles are kept in its
    coordinates). The main component derives from it; tests and the
    screenshot tool use small stand-ins.

    Message thread only.
*/
class MainComponentBase : public TWComponent
{
public:
    explicit MainComponentBase (UIResources* resources) : TWComponent (resources) {}

    /** Closes the top box: the message box when one is shown, else the
        overlay page. */
    virtual void closeOverlays() = 0;
};
} // namespace corvane
