/*
 * Tests for the response tool's editor, which measures the amp slot's frequency response through a
 * capture on the player and draws it. The fixture starts a manual device with a one-pole filter in
 * the amp slot and every gain at 1. Audio moves only when the tests run blocks by hand. The
 * capture button toggles the player's capture, which mutes the output while it runs. The row and
 * column mapping helpers are checked directly. Other tests check that a capture ends when the tool
 * column is rebuilt without the tool, or when a patch without it is loaded.
 */
#include "Engine/EngineStubs.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Gui/Editors/DeepToneEditor.h"
#include "Gui/Editors/EditorFixture.h"
#include "Gui/Editors/EditorTable.h"
#include "MidiProcessors/FrequencyResponseProcessor.h"

#include <limits>

namespace corvane
{
using namespace corvane::test;

namespace
{
// Exact colours expected at plotted points and at grid lines and ticks.
const juce::Colour dotGreen (0xff90ee90), lineGrey (0xff808080);

/** The program's strip over a running device whose amp slot holds
    y = x + 0.5 y[n-1], every gain at 1, and the response tool in the tool
    slot. */
class DeepToneEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        controller->applicationActivated();
        controller->getSlot (4).setProcessor (new FrequencyResponseProcessor(), 2);
        build();
        // With every gain at 1, the plotted magnitudes are those of this filter alone.
        player().getSlot (ampSlot).setProcessor (PerSampleEffect::onePole (0.5f), 0);
        player().setAmpGain (1.0f);
        player().setInstrumentGain (1.0f);
        player().setMasterMix (0.0f);
        player().setMasterGain (1.0f);
        controller->getEngine()->play();
        runBlocks (200); // the gains settle
    }

    void TearDown() override
    {
        editor.reset();
        EditorFixture::TearDown();
    }

    VorlanPlayer& player() const { return *controller->getPlayer(); }
    // The device most recently created by the stub device type; it produces audio only when
    // runBlock is called.
    ManualDevice& device() const { return *deviceType->lastCreated; }

    void runBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            device().runBlock (256);
    }

    /** The loudest output sample of one block. */
    float outputLevel()
    {
        device().runBlock (256);
        // Peak absolute value of channel 0 over the 256 samples just produced.
        return device().outData.getMagnitude (0, 256);
    }

    DeepToneEditor& makeEditor (int height = 200)
    {
        editor = std::make_unique<DeepToneEditor> (*window, *controller);
        // The editor is two rows taller than the response area, which starts 2 x row down.
        editor->setSize (editor->getPreferredWidth (height + 2 * row), height + 2 * row);
        return *editor;
    }

    void click()
    {
        editor->getCaptureButton().triggerClick();
        // Running the loop lets the click take effect before the test reads the player's state.
        runLoop();
    }

    static int nonBlackPixels (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) != juce::Colours::black ? 1 : 0;
        return count;
    }

    std::unique_ptr<DeepToneEditor> editor;
};
} // namespace

TEST_F (DeepToneEditorTest, CaptureSwitchesOnAndOffAndStaysBlackUntilTheFirstSpectrum)
{
    EXPECT_NE (findEditorCreator (toneEditor, 4), nullptr);
    auto& e = makeEditor();
    EXPECT_EQ (e.getName(), "Deep Tone Editor");
    // The preferred width is 500 whatever height is offered.
    EXPECT_EQ (e.getPreferredWidth (100), 500);
    EXPECT_EQ (e.getPreferredWidth (900), 500);
    EXPECT_EQ (e.getCaptureButton().getButtonText(), "capture");
    EXPECT_EQ (e.getCaptureButton().getBounds(), juce::Rectangle<int> (10, 10, 199, row));
    EXPECT_EQ (e.getResponse().getBounds(), juce::Rectangle<int> (0, 2 * row, 500, 200));
    EXPECT_TRUE (e.getResponse().isOpaque());
    EXPECT_EQ (nonBlackPixels (paint (e.getResponse())), 0) << "no capture";

    click();
    EXPECT_TRUE (player().isCapturing());
    EXPECT_EQ (nonBlackPixels (paint (e.getResponse())), 0) << "no spectrum yet";
    EXPECT_EQ (outputLevel(), 0.0f) << "the capture mutes the output";

    click();
    EXPECT_FALSE (player().isCapturing());
    EXPECT_GT (outputLevel(), 0.0f);
}

TEST_F (DeepToneEditorTest, ARealCaptureDrawsTheMeasuredResponse)
{
    auto& e = makeEditor();
    click();
    runBlocks (40); // two measurements and more
    auto& response = e.getResponse();
    response.setSize (520, 200); // all 512 bins in view
    const auto image = paint (response);

    // y = x + 0.5 y[n-1] on the impulse: 2 / |1 - 0.5 e^-jw|, 4 at bin 1, about 2.72 at bin 511.
    EXPECT_EQ (image.getPixelAt (1, 119), dotGreen);
    EXPECT_EQ (image.getPixelAt (511, 145), dotGreen);
    // Column x shows bin x, so column 512 lies past the last bin.
    EXPECT_NE (image.getPixelAt (512, 145), dotGreen);

    // The grey line marks a magnitude of 1, the bottom row 0.
    EXPECT_EQ (FreqResponseComponent::magnitudeRow (1.0f, 200), 179);
    EXPECT_EQ (image.getPixelAt (300, 179), lineGrey);
    EXPECT_EQ (image.getPixelAt (300, 199), lineGrey);
    EXPECT_EQ (FreqResponseComponent::magnitudeRow (0.0f, 200), 199);
    // 10.1 gives 199 - 202 = -3, above the top; huge values stop at -1.
    EXPECT_LT (FreqResponseComponent::magnitudeRow (10.1f, 200), 0) << "clipped above the top";
    EXPECT_EQ (FreqResponseComponent::magnitudeRow (1.0e30f, 200), -1);

    // Ticks at 100..1000 Hz at the engine's rate.
    const int rate = controller->getEngine()->getSampleRate();
    ASSERT_GT (rate, 0);
    for (int hertz = 100; hertz <= 1000; hertz += 100)
    {
        const int x = FreqResponseComponent::frequencyColumn (hertz, rate);
        // Ticks run from row 196 to the bottom, and row 195 above them stays black.
        EXPECT_EQ (image.getPixelAt (x, 196), lineGrey) << hertz;
        EXPECT_EQ (image.getPixelAt (x, 195), juce::Colours::black) << hertz;
    }
}

TEST_F (DeepToneEditorTest, TicksSitAtHundredsOfHertz)
{
    // A higher rate puts the same frequency further left: 93 at 44.1 kHz against 85 at 48 kHz, and
    // 100 Hz lands near a tenth of the 1000 Hz column.
    EXPECT_EQ (FreqResponseComponent::frequencyColumn (1000, 44100), 93);
    EXPECT_EQ (FreqResponseComponent::frequencyColumn (1000, 48000), 85);
    EXPECT_EQ (FreqResponseComponent::frequencyColumn (1000, 0), 93) << "no rate yet: 44.1 kHz";
    EXPECT_EQ (FreqResponseComponent::frequencyColumn (100, 44100), 9);
}

TEST_F (DeepToneEditorTest, NonFiniteMagnitudesDrawOnTheBottomRow)
{
    for (const int h : { 200, 7 })
        for (const float m : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() })
        {
            // NaN and both infinities go to row h - 1, the same row as magnitude 0, at both
            // heights.
            EXPECT_EQ (FreqResponseComponent::magnitudeRow (m, h), h - 1) << h << " " << m;
            EXPECT_EQ (FreqResponseComponent::magnitudeRow (m, h), FreqResponseComponent::magnitudeRow (0.0f, h));
        }
}

TEST_F (DeepToneEditorTest, ACaptureEndsWhenTheToolColumnGoes)
{
    // The detail flag on slot 4 makes the strip build the tool's column, whose editor is the one
    // clicked.
    window->setModuleDetailFlag (4, true);
    strip().rebuildModules();
    auto* column = strip().getModule (4);
    ASSERT_NE (column, nullptr);
    auto* e = dynamic_cast<DeepToneEditor*> (column->getEditor());
    ASSERT_NE (e, nullptr);
    e->getCaptureButton().triggerClick();
    runLoop();
    ASSERT_TRUE (player().isCapturing());

    // Rebuilt with the tool still there, the capture goes on.
    strip().rebuildModules();
    EXPECT_TRUE (player().isCapturing());
    EXPECT_EQ (outputLevel(), 0.0f);

    controller->getSlot (4).clear();
    strip().rebuildModules();
    // Rebuilding after the slot is cleared drops the column, and the capture ends with it.
    EXPECT_FALSE (player().isCapturing());
    EXPECT_GT (outputLevel(), 0.0f) << "the output sounds again";

    // Another tool in the slot ends it as well.
    player().toggleCapture();
    // The capture was restarted directly on the player; a different tool in slot 4 is then built
    // in place of the response column.
    put (4, "Waveform", waveformView);
    strip().rebuildModules();
    EXPECT_FALSE (player().isCapturing());
}

//==============================================================================
namespace
{
/** The program's own main component and Advanced screen. */
class DeepTonePatchTest : public EditorFixture
{
protected:
    void TearDown() override
    {
        // The main component is built over the fixture's controller, so it is destroyed before the
        // base teardown.
        main.reset();
        EditorFixture::TearDown();
    }

    UpdateCheckerThread updates { "Corvane" };
    SectionFactory programFactory;
    std::unique_ptr<MainComponent> main;
};
} // namespace

TEST_F (DeepTonePatchTest, LoadingAPatchWithoutTheToolEndsTheCapture)
{
    // Accepted first, so the agreement screen does not take the place of the section.
    controller->acceptEula();
    controller->getSlot (4).setProcessor (new FrequencyResponseProcessor(), 2);
    main = std::make_unique<MainComponent> (*controller, ModeList(), &updates, programFactory);
    // The timer is stopped and its callback called by hand, so the first section is picked once,
    // at a known point.
    main->stopTimer();
    main->setSize (1280, 650);
    main->timerCallback();
    // The capture is started directly on the player, without the editor's button.
    controller->getPlayer()->toggleCapture();
    ASSERT_TRUE (controller->loadPatch ("Default", nullptr));
    // The Default patch leaves slot 4 empty, which is what has to end the capture.
    ASSERT_EQ (controller->getSlotProcessor (4), nullptr);
    EXPECT_FALSE (controller->getPlayer()->isCapturing());
}
} // namespace corvane
