#pragma once

#include "Gui/TWComponent.h"

#include <memory>
#include <vector>

namespace corvane::screenshots
{
/** Every widget of the interface foundation in each state it draws, every
    framework widget the look and feel draws, and the shaded and inset boxes
    in the slot colours: the screen that shows the house style at a glance. */
class WidgetGallery : public TWComponent
{
public:
    explicit WidgetGallery (UIResources* resources);
    ~WidgetGallery() override;

    void paint (juce::Graphics& g) override;

private:
    template <typename Widget>
    Widget& keep (std::unique_ptr<Widget> widget)
    {
        auto& kept = *widget;
        owned.push_back (std::move (widget));
        return kept;
    }

    /** Top of row `row` of the layout. */
    int rowY (int row) const;
    void caption (int x, int row, int width, const juce::String& text);

    void addButtons (int x, int width);
    void addFrameworkWidgets (int x, int width);
    void addSliders (int x, int width);
    void addMetersAndProgress (int x, int width);
    void addMenusAndAlerts (int x, int width);

    std::vector<std::unique_ptr<juce::Component>> owned;
};
} // namespace corvane::screenshots
