#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
/** The interactive help's layer over a section: its pages explain the
    marked parts of the screen. The main component owns the one that is
    shown. Message thread only. */
class HelpComponent : public TWComponent
{
public:
    using TWComponent::TWComponent;
};
} // namespace corvane
