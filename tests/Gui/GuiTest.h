#pragma once

#include "Gui/MainComponentBase.h"
#include "Gui/TWLookAndFeel.h"
#include "Gui/UIResources.h"
#include "Support/ScopedGuiForTests.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace corvane::test
{
/** A ZIP (deflate) of text entries, as the build packs the real archive. */
inline juce::MemoryBlock makeArchive (const std::map<juce::String, juce::String>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, name,
                          juce::Time (2000, 0, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

/** A main component that only counts the closing of its boxes. */
class SilentMainComponent : public MainComponentBase
{
public:
    using MainComponentBase::MainComponentBase;
    void closeOverlays() override { ++closes; }
    void showListPicker (TWSelectionSliderListener*, const juce::String&, TWList*) override {}
    void onListPicked (TWList*) override {}
    void showMessageBox (const juce::String&, const juce::String&, int, DialogListener2*) override {}
    bool openPluginsPage() override { return false; }
    int closes = 0;
};

/** The interface as the program sets it up: JUCE's GUI, the embedded
    resources with the theme colours at row height 25, and the house look and
    feel as the default (typeface cache cleared right after, default reset
    before it goes). Tests paint into images; none needs a window manager. */
class GuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gui = std::make_unique<ScopedGuiForTests>();
        resources = std::make_unique<UIResources>();
        writeThemeColours (*resources);
        lookAndFeel = std::make_unique<TWLookAndFeel> (*resources);
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        juce::Typeface::clearTypefaceCache();
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        resources.reset();
        gui.reset();
    }

    /** The component painted (with its children) into an ARGB image of its size. */
    static juce::Image paint (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    /** Whether two colours agree within `tolerance` per channel, alpha included. */
    static bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance
               && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    std::unique_ptr<ScopedGuiForTests> gui;
    std::unique_ptr<UIResources> resources;
    std::unique_ptr<TWLookAndFeel> lookAndFeel;
};
} // namespace corvane::test

namespace juce
{
/** Lets gtest print colours as ARGB hex in failure messages. */
inline void PrintTo (const Colour& colour, std::ostream* os)
{
    *os << colour.toDisplayString (true);
}
} // namespace juce
