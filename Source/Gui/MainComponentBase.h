#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
/** Base of the program's main component: what widgets and help find above
    them with `findMainComponent` (help rectangles are kept in its
    coordinates). The main component derives from it.

    Message thread only.
*/
class MainComponentBase : public TWComponent
{
public:
    explicit MainComponentBase (UIResources* resources) : TWComponent (resources) {}
};
} // namespace corvane
