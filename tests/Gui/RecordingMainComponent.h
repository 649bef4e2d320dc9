#pragma once

#include "Gui/DialogListener2.h"
#include "Gui/MainComponentBase.h"
#include "Gui/TWList.h"

#include <gtest/gtest.h>

namespace corvane::test
{
/** A main component that notes, in order, what lists and populators ask of it. */
class RecordingMainComponent : public MainComponentBase
{
public:
    using MainComponentBase::MainComponentBase;

    void closeOverlays() override { events.add ("close"); }
    void showListPicker (TWSelectionSliderListener* listener, const juce::String& title, TWList* list) override
    {
        events.add ("picker " + title);
        pickerListener = listener;
        pickerList = list;
    }
    void onListPicked (TWList* list) override { events.add ("picked " + list->getSelectedItemName()); }
    void showMessageBox (const juce::String& title, const juce::String& text, int dialogId, DialogListener2*) override
    {
        events.add ("box " + title + " " + juce::String (dialogId) + ": " + text);
    }
    bool openPluginsPage() override
    {
        events.add ("plugins page");
        return true;
    }

    juce::StringArray events;
    TWSelectionSliderListener* pickerListener = nullptr;
    TWList* pickerList = nullptr;
};

/** Counts a list's notifications under a name, into a shared log. */
class NamedListListener : public TWListListener
{
public:
    NamedListListener (juce::String n, juce::StringArray& l) : name (std::move (n)), log (l) {}
    void listChanged (TWList*) override { log.add (name + " changed"); }
    void listClicked (TWList*) override { log.add (name + " clicked"); }

    juce::String name;
    juce::StringArray& log;
};

/** A mouse event at (x, y) on `component`, for calling its handlers directly. */
inline juce::MouseEvent mouseAt (juce::Component& component, int x, int y)
{
    const juce::Point<float> position ((float) x, (float) y);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &component, &component, juce::Time::getCurrentTime(), position,
                             juce::Time::getCurrentTime(), 1, false);
}

/** How many pixels of the image are within `tolerance` of `colour`. */
inline int countPixels (const juce::Image& image, juce::Colour colour, int tolerance = 8)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance && p.getAlpha() == 0xff)
                ++count;
        }
    return count;
}
} // namespace corvane::test
