#pragma once

#include "Gui/Panels/KeyboardFixture.h"

#include <memory>

namespace corvane::test
{
/** A `KeyboardFixture` that builds one tool view of type `View` over the
    controller, and puts modules into the tool slot. */
template <typename View>
class ToolViewFixture : public KeyboardFixture
{
protected:
    void TearDown() override
    {
        view.reset();
        KeyboardFixture::TearDown();
    }

    int row() const { return resources->rowHeight; }

    /** A new view of w x h, visible. */
    View& makeView (int w = 300, int h = 300)
    {
        view.reset();
        view = std::make_unique<View> (*main, *controller);
        view->setSize (w, h);
        view->setVisible (true);
        return *view;
    }

    /** Installs `module` (taking it) in the tool slot. */
    template <typename Module>
    Module& putTool (Module* module)
    {
        controller->getSlot (4).setProcessor (module, 2);
        return *module;
    }

    /** Lets the framework deliver what it posted (button clicks). */
    static void runLoop() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    std::unique_ptr<View> view;
};
} // namespace corvane::test
