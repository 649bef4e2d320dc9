/*
 * Tests how a scripted panel turns a module's editor stream into widgets and drawings.
 * LayoutModule stands in for a scripted module: the test fills its byte lists per panel, install
 * places it in slot 8 inside a ScriptedEQXEffect, and openPanel builds a ScriptedPluginComponent
 * over that slot. The component then asks the module for panel 0's layout and for each nested
 * panel's layout. The bytes go straight into the stream's memory, followed by a count, so tests
 * can send malformed records and false counts. Further tests cover drawing, the fader cap, meter
 * colours and the editor width of built-in effects.
 */
#include "Effects/Scripted/DeepEQEffect.h"
#include "Effects/Scripted/DeepSustainerEffect.h"
#include "Effects/Scripted/ScriptedEQXEffect.h"
#include "Effects/Scripted/ScriptedModule.h"
#include "Engine/Music/Tuning.h"
#include "Gui/Editors/EditorFixture.h"
#include "Gui/Editors/ScriptedKnobComponent.h"
#include "Gui/Editors/ScriptedMeterComponent.h"
#include "Gui/Editors/ScriptedNHXComponent.h"
#include "Gui/Editors/ScriptedSliderComponent.h"

#include <map>
#include <optional>

namespace corvane
{
using namespace corvane::test;

namespace
{
using Bytes = std::vector<int>;
using Bounds = juce::Rectangle<int>;

/** A module that writes the bytes a test gives it for each panel, straight
    into the stream's memory as a module library does, and notes which panels
    it was asked for. Parameter values are kept per index, whatever the index. */
class LayoutModule final : public ScriptedModule
{
public:
    // layouts and paints hold bytes per panel number. everyLayout answers for any panel that has
    // no entry in layouts.
    std::map<int, Bytes> layouts, paints;
    std::optional<Bytes> everyLayout;
    std::optional<std::int32_t> length; // written in place of the bytes' count
    // Records each createEditor call's panel in order, so tests can see which layouts were
    // requested and how often.
    std::vector<int> asked;
    // Holds the values that were set. getParameterValue returns 0.5 for any index never set.
    std::map<int, double> values;
    int width = 16;

    // Claims only the editor and parameter hooks that this module answers.
    bool has (int hook) const noexcept override
    {
        using H = ScriptedEffectHooks;
        return hook == H::createEditor || hook == H::paint || hook == H::getEditorWidth || hook == H::getParameterName
            || hook == H::getParameterValue || hook == H::setParameterValue;
    }
    ScriptedPrepareOutputs& outputs() noexcept override { return out; }
    void construct() override {}
    void prepare (std::uint8_t, int, int) override {}
    void processFrame (int, std::uint8_t*, float*, float*, float**) override {}
    void processEq (float*, float*) override {}
    void processVoice (int, int, double*, double*) override {}
    double processTransient (double sample, double) override { return sample; }
    // Four names exist. Any other index gets nullptr.
    const char* getParameterName (int index) override
    {
        static const char* const names[] = { "Band_Gain", "Drive", "Level", "Mix" };
        return juce::isPositiveAndBelow (index, 4) ? names[index] : nullptr;
    }
    double getParameterValue (int index) override { return values.count (index) > 0 ? values[index] : 0.5; }
    void getParameterText (int, char*, int*, char*) override {}
    void setParameterValue (int index, double value) override { values[index] = value; }
    int getNumPrograms() override { return 1; }
    const char* getProgramName (int) override { return nullptr; }
    void setCurrentProgram (int) override {}
    int getEditorWidth (int) override { return width; }
    // A panel without its own bytes falls back to everyLayout. With neither, the stream is left
    // untouched.
    void createEditor (int panel, ScriptedEditorStream& stream) override
    {
        asked.push_back (panel);
        if (const auto found = layouts.find (panel); found != layouts.end())
            write (found->second, stream);
        else if (everyLayout.has_value())
            write (*everyLayout, stream);
    }
    void paint (int panel, ScriptedEditorStream& stream) override
    {
        if (const auto found = paints.find (panel); found != paints.end())
            write (found->second, stream);
    }

private:
    // Treats the stream as capacity bytes followed by a 32-bit count. At most capacity bytes are
    // copied, and then either the number actually copied or the test's length is written. A longer
    // list is therefore cut to capacity, and a length of 5000 or -1 is written whatever was
    // copied.
    void write (const Bytes& bytes, ScriptedEditorStream& stream) const
    {
        auto* memory = reinterpret_cast<std::uint8_t*> (&stream);
        const int n = juce::jmin ((int) bytes.size(), ScriptedEditorStream::capacity);
        for (int i = 0; i < n; ++i)
            memory[i] = (std::uint8_t) bytes[(size_t) i];
        const std::int32_t count = length.value_or (n);
        std::memcpy (memory + ScriptedEditorStream::capacity, &count, sizeof (count));
    }

    ScriptedPrepareOutputs out;
};

class ScriptedPanelTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        build();
    }

    void TearDown() override
    {
        panel.reset();
        editor.reset();
        EditorFixture::TearDown();
    }

    // The module is owned by the effect handed to slot 8, so the returned reference is usable
    // while that effect stays in the slot.
    LayoutModule& install()
    {
        auto owned = std::make_unique<LayoutModule>();
        auto& module = *owned;
        auto* effect = new ScriptedEQXEffect (ProductKinds::bass, "Layout Probe", std::move (owned), {});
        effect->initialise();
        controller->getSlot (slot).setProcessor (effect, 12);
        return module;
    }

    ScriptedPluginComponent& openPanel (int width = 400, int height = 300)
    {
        // Each call replaces the previous panel with a new one for panel 0 of the slot.
        panel = std::make_unique<ScriptedPluginComponent> (*controller, slot, 0);
        panel->setSize (width, height);
        return *panel;
    }

    template <typename Widget>
    static std::vector<Widget*> widgetsOf (const ScriptedPluginComponent& p)
    {
        std::vector<Widget*> found;
        for (const auto& w : p.getWidgets())
            if (auto* widget = dynamic_cast<Widget*> (w.get()))
                found.push_back (widget);
        return found;
    }

    /** How many panels hang below `p`, itself not counted. */
    static int countNested (const ScriptedPluginComponent& p)
    {
        // Counts recursively. For example, a panel holding one nested panel that itself holds
        // another gives 2.
        int n = 0;
        for (auto* nested : widgetsOf<ScriptedPluginComponent> (p))
            n += 1 + countNested (*nested);
        return n;
    }

    static constexpr int slot = 8;
    std::unique_ptr<ScriptedPluginComponent> panel;
    std::unique_ptr<ScriptedNHXComponent> editor;
};
} // namespace

// Panel 0's layout holds a label, a fader, a knob, a meter and a nested panel, after an unknown
// record. Panel 1 holds a single meter. The expected bounds follow each record's place and size
// counted in half rows.
TEST_F (ScriptedPanelTest, LayoutRecordsBecomeWidgetsInHalfRows)
{
    auto& module = install();
    module.values[5] = 0.75;
    module.layouts[0] = { 99, 0,                          // unknown bytes are skipped
                          21, 4, 'W', 'o', 'r', 'd', 0, 0, 8, 2, // a label
                          24, 3, 5, 0, 2, 2, 6,           // a fader for 3 with the meter of 5
                          22, 0, 4, 2, 7, 7,              // a knob
                          23, 100, 12, 2, 2, 6,           // a meter of a display index beyond the parameters
                          25, 1, 14, 0, 10, 10 };         // a nested panel
    module.layouts[1] = { 23, 2, 0, 0, 2, 4 };
    auto& p = openPanel();

    ASSERT_EQ (p.getWidgets().size(), 5u);
    auto* label = dynamic_cast<juce::Label*> (p.getWidgets()[0].get());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Word");
    EXPECT_EQ (label->getBounds(), Bounds (0, 0, 96, 24));
    auto* slider = dynamic_cast<ScriptedSliderComponent*> (p.getWidgets()[1].get());
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getBounds(), Bounds (0, 24, 24, 72));
    // The fader's meter shows parameter 5, which was set to 0.75 above.
    EXPECT_FLOAT_EQ (slider->getMeter().getLevel (0), 0.75f);
    auto* knob = dynamic_cast<ScriptedKnobComponent*> (p.getWidgets()[2].get());
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->getBounds(), Bounds (48, 24, 84, 84));
    // The knob's label is parameter 0's name, with the underscore shown as a space.
    EXPECT_EQ (knob->getNameLabel().getText(), "Band Gain");
    auto* meter = dynamic_cast<ScriptedMeterComponent*> (p.getWidgets()[3].get());
    ASSERT_NE (meter, nullptr);
    EXPECT_EQ (meter->getBounds(), Bounds (144, 24, 24, 72));
    auto* nested = dynamic_cast<ScriptedPluginComponent*> (p.getWidgets()[4].get());
    ASSERT_NE (nested, nullptr);
    EXPECT_EQ (nested->getBounds(), Bounds (168, 0, 120, 120));
    // Panel 0 is asked for first, and the nested panel 1 is asked for while panel 0 is being
    // built.
    EXPECT_EQ (module.asked, (std::vector<int> { 0, 1 }));
    ASSERT_EQ (widgetsOf<ScriptedMeterComponent> (*nested).size(), 1u);

    // Turning the knob sets its parameter; the update reaches the nested panel's meter.
    runLoop();
    knob->getKnob().setValue (0.25, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (module.values[0], 0.25);
    EXPECT_EQ (knob->getValueLabel().getText(), "0.25");
    // The nested meter reads parameter 2, so an update on the top panel must reach it.
    module.values[2] = 0.9;
    p.update();
    EXPECT_FLOAT_EQ (widgetsOf<ScriptedMeterComponent> (*nested)[0]->getShownLevel(), 0.9f);

    // Every size change asks for the whole layout again.
    p.setSize (500, 300);
    // The resize asks for panel 0 and nested panel 1 again and rebuilds the same five widgets.
    EXPECT_EQ (module.asked, (std::vector<int> { 0, 1, 0, 1 }));
    EXPECT_EQ (p.getWidgets().size(), 5u);
}

TEST_F (ScriptedPanelTest, PaintRecordsDrawRectanglesAndLinesCountedFromTheBottom)
{
    auto& module = install();
    // A rectangle record followed by a line record. The pixels checked below lie inside the
    // rectangle, just left of it, and in corners away from the diagonal.
    module.paints[0] = { 11, 60, 60, 30, 30, 7, 13, 0, 0, 100, 100 };
    auto image = paint (openPanel (100, 100));
    EXPECT_EQ (image.getPixelAt (75, 75), juce::Colour (ScriptedPluginComponent::rectangleColour));
    EXPECT_EQ (image.getPixelAt (59, 75).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (96, 96).getAlpha(), 0);

    // The diagonal runs from the bottom-left corner to the top-right one.
    const auto strongest = [&] (int x)
    {
        juce::Colour best;
        for (int y = 0; y < 100; ++y)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
        return best;
    };
    for (const int x : { 2, 25, 50, 97 })
    {
        SCOPED_TRACE (x);
        const auto c = strongest (x);
        EXPECT_GT (c.getAlpha(), 0x60);
        EXPECT_EQ (c.getRed(), 0xff);
        EXPECT_NEAR (c.getGreen(), 0xa5, 8);
        EXPECT_EQ (c.getBlue(), 0);
    }
    EXPECT_GT (image.getPixelAt (2, 97).getAlpha(), 0x40);
    EXPECT_GT (image.getPixelAt (97, 2).getAlpha(), 0x40);
}

TEST_F (ScriptedPanelTest, FaderCapDrawsInItsGreysAndFollowsTheMouse)
{
    auto& module = install();
    module.values[3] = 0.0;
    module.layouts[0] = { 24, 3, 5, 0, 2, 2, 6 };
    auto& p = openPanel();
    auto* slider = widgetsOf<ScriptedSliderComponent> (p).at (0);
    auto& thumb = slider->getThumb();
    // The fader is 72 pixels high. At value 0 the cap sits at 72 - 0.7 * 24 = 55.2, truncated to
    // 55.
    EXPECT_EQ (thumb.getBounds(), Bounds (0, (int) (72 - 0.7 * 24), 24, 16));
    bool self = true, children = true;
    // The cap takes no clicks, so mouse events go to the meter underneath, which the presses below
    // rely on.
    thumb.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    const auto cap = paint (thumb);
    // A pixel on the cap's face must be opaque and a grey inside a narrow band.
    const auto face = cap.getPixelAt (12, 7);
    EXPECT_EQ (face.getAlpha(), 0xff);
    EXPECT_EQ (face.getRed(), face.getGreen());
    EXPECT_EQ (face.getGreen(), face.getBlue());
    EXPECT_GE (face.getRed(), 0x30);
    EXPECT_LE (face.getRed(), 0x55);

    auto& meter = slider->getMeter();
    // Dragging to the top sets the value to 1 and moves the cap to y 0.
    meter.mouseDrag (mouseAt (meter, 5, 0));
    EXPECT_DOUBLE_EQ (module.values[3], 1.0);
    EXPECT_EQ (thumb.getY(), 0);
    // A press three quarters down gives 0.25, and the cap moves to 0.75 of its travel: 55.2 * 0.75
    // = 41.4, so y is 41.
    meter.mouseDown (mouseAt (meter, 5, meter.getHeight() * 3 / 4));
    EXPECT_DOUBLE_EQ (module.values[3], 0.25);
    EXPECT_EQ (thumb.getY(), (int) ((72 - 0.7 * 24) * 0.75));
    // Dragging past the bottom clamps the value to 0, and the cap returns to where it started.
    meter.mouseDrag (mouseAt (meter, 5, meter.getHeight() + 40));
    EXPECT_DOUBLE_EQ (module.values[3], 0.0);
    EXPECT_EQ (thumb.getBounds(), Bounds (0, (int) (72 - 0.7 * 24), 24, 16));
}

TEST_F (ScriptedPanelTest, MetersTurnToTheOverloadColourAtOne)
{
    auto& module = install();
    // The meter shows display index 100. Channel 0 reads the module's value for that index, and
    // channel 1 stays at 0.
    ScriptedMeterComponent meter (resources.get(), controller->getSlotProcessor (slot), 100);
    EXPECT_EQ (meter.getLevelColour (0, 1.0f), resources->overloadColour);
    // Below 1, the colour is the fixed level colour darkened by half.
    EXPECT_EQ (meter.getLevelColour (0, 0.5f), juce::Colour (0xff266dd3).darker (0.5f));
    EXPECT_EQ (meter.getLevel (1), 0.0f);
    module.values[100] = 0.5;
    EXPECT_FLOAT_EQ (meter.getLevel (0), 0.5f);
}

TEST_F (ScriptedPanelTest, TheEditorIsAsWideAsTheModuleSaysAndPlacesNothingWhenNarrow)
{
    // The first editor is built over whatever the fixture left in slot 8. The later ones are built
    // over built-in effects, each with its own width in rows.
    editor = std::make_unique<ScriptedNHXComponent> (*window, *controller, slot);
    EXPECT_EQ (editor->getPreferredWidth (296), 6 * row);

    controller->getSlot (slot).setProcessor (new DeepEQEffect (ProductKinds::bass), 12);
    editor = std::make_unique<ScriptedNHXComponent> (*window, *controller, slot);
    EXPECT_EQ (editor->getPreferredWidth (296), 16 * row);
    // At 2.4 rows the editor is too narrow, so the top panel gets no widgets and empty bounds.
    editor->setSize ((int) (2.4 * row), 296);
    EXPECT_TRUE (editor->getTopPanel().getWidgets().empty());
    EXPECT_TRUE (editor->getTopPanel().getBounds().isEmpty());

    editor->setSize (16 * row, 296);
    auto& top = editor->getTopPanel();
    // At full width the top panel starts one row down and holds the counted widgets.
    EXPECT_EQ (top.getBounds(), Bounds (0, row, 16 * row, 296));
    EXPECT_EQ (widgetsOf<ScriptedSliderComponent> (top).size(), 8u);
    EXPECT_EQ (widgetsOf<juce::Label> (top).size(), 17u);
    EXPECT_EQ (widgetsOf<ScriptedKnobComponent> (top).size(), 1u);

    controller->getSlot (slot).setProcessor (new DeepSustainerEffect (ProductKinds::bass), 12);
    editor = std::make_unique<ScriptedNHXComponent> (*window, *controller, slot);
    EXPECT_EQ (editor->getPreferredWidth (296), 30 * row);
}

TEST_F (ScriptedPanelTest, BadLayoutsBuildWhatTheyCanAndEnd)
{
    // widgets counts the top panel's own widgets, and nested counts every panel below it, as
    // countNested does.
    struct Case
    {
        const char* name;
        std::map<int, Bytes> layouts;
        std::optional<Bytes> everyLayout;
        std::optional<std::int32_t> length;
        size_t widgets;
        int nested;
    };
    Bytes noise (1000);
    juce::Random random (58);
    for (auto& b : noise)
        b = random.nextInt (256);
    // A label record claiming 200 letters, padded out to 210 bytes.
    Bytes longLabel { 21, 200 };
    longLabel.resize (210, 'a');
    // A nested record that points to a panel already on the path from the top is not built. In
    // "itself", panel 0 holding 0 gives nothing. In "a pair", 0 holds 1, 1 holds 2, and 2's record
    // for 1 is dropped, giving one widget and two nested panels. In "every id", panels 5 and 6
    // each hold the other once, so two top panels plus one below each make 4.
    const Case cases[] = {
        { "itself", { { 0, { 25, 0, 0, 0, 4, 4 } } }, {}, {}, 0, 0 },
        { "a pair", { { 0, { 25, 1, 0, 0, 4, 4 } }, { 1, { 25, 2, 0, 0, 4, 4 } }, { 2, { 25, 1, 0, 0, 4, 4 } } }, {}, {}, 1, 2 },
        { "every id", {}, Bytes { 25, 5, 0, 0, 4, 4, 25, 6, 4, 0, 4, 4, 21, 1, 'x', 0, 0, 2, 2 }, {}, 3, 4 },
        { "label length 200", { { 0, longLabel } }, {}, {}, 0, 0 },
        { "cut off", { { 0, { 21, 1, 'x', 0, 0, 2, 2, 24, 1, 2, 3 } } }, {}, {}, 1, 0 },
        { "length 5000", { { 0, { 22, 1, 0, 0, 7, 7 } } }, {}, 5000, 1, 0 },
        { "length -1", { { 0, { 22, 1, 0, 0, 7, 7 } } }, {}, -1, 0, 0 },
    };
    // One module serves every case. Each case swaps in its bytes and opens a new panel.
    auto& module = install();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        module.layouts = c.layouts;
        module.everyLayout = c.everyLayout;
        module.length = c.length;
        auto& p = openPanel();
        EXPECT_EQ (p.getWidgets().size(), c.widgets);
        EXPECT_EQ (countNested (p), c.nested);
        // Painting must go through even after a bad layout.
        paint (p);
    }

    // Noise for every panel, and a paint program of noise.
    module.layouts.clear();
    // Noise replaces every layout and the paint program. The test passes if building, painting and
    // updating all return.
    module.everyLayout = noise;
    module.length.reset();
    module.paints[0] = noise;
    auto& p = openPanel();
    paint (p);
    p.update();
    SUCCEED();
}
} // namespace corvane
