/*
 * Tests the VoiceRenderer base in VorlanFrame: its defaults when no nodes are attached, and its
 * ownership of node slots through setNode and reset. CountedNode increments a shared counter when
 * it is destroyed, so the count of deaths shows when the renderer destroys a node.
 */
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Voices/SamplerVorlanFilter.h"
#include "Engine/Voices/VorlanFilterContext.h"
#include "Engine/Voices/VorlanWave.h"

#include "Engine/TestSounds.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane
{
namespace
{
    // Increments the referenced counter on destruction; the int must outlive every node that
    // refers to it.
    struct CountedNode : VorlanFilter
    {
        CountedNode (VorlanFilterContext* context, int& deaths) : VorlanFilter (context), counter (deaths) {}
        ~CountedNode() override { ++counter; }
        int& counter;
    };
} // namespace

TEST (VoiceRenderer, DefaultsOfTheBase)
{
    VorlanFrame::VoiceRendererPtr renderer = new VorlanFrame::VoiceRenderer (61.5f);
    VorlanFrame::Note note;
    VorlanWave wave (2, 16);
    double out = 1.0, next = 2.0;

    EXPECT_EQ (renderer->pitch, 61.5f);
    EXPECT_FALSE (renderer->render (note, wave));
    EXPECT_FALSE (renderer->renderSample (note, 1, 0.5f, out, next));
    EXPECT_TRUE (renderer->isFinished());
    renderer->updateNote (note);
    renderer->setSamplePosition (1.5);
    renderer->reassignPitch (40.0);
    renderer->release();

    // Every slot from 0 to maxNodes - 1 starts empty, and the out-of-range indices -1 and 64 also
    // return null.
    for (int i = 0; i < VorlanFrame::VoiceRenderer::maxNodes; ++i)
        ASSERT_EQ (renderer->getNode (i), nullptr);

    EXPECT_EQ (renderer->getNode (-1), nullptr);
    EXPECT_EQ (renderer->getNode (64), nullptr);
}

TEST (VoiceRenderer, OwnsItsNodesAndResetsThemInPlace)
{
    VorlanFilterContext context;
    context.setSampleBank (0, test::bankOf ({ new test::ShortTestSound (std::vector<float> (100, 0.5f)) }));
    int deaths = 0;

    {
        VorlanFrame::VoiceRendererPtr renderer = new VorlanFrame::VoiceRenderer (60.0f);
        renderer->setNode (0, std::make_unique<CountedNode> (&context, deaths));
        renderer->setNode (63, std::make_unique<CountedNode> (&context, deaths));
        renderer->setNode (64, std::make_unique<CountedNode> (&context, deaths)); // no such slot: dropped at once
        // Slots 0 and 63 keep their nodes; only the node offered for slot 64 has been destroyed.
        EXPECT_EQ (deaths, 1);

        renderer->setNode (0, std::make_unique<CountedNode> (&context, deaths)); // replaces: the old one goes
        EXPECT_EQ (deaths, 2);

        auto sampler = std::make_unique<SamplerVorlanFilter> (&context);
        auto* samplerNode = sampler.get();
        renderer->setNode (1, std::move (sampler));
        // setup is called through the raw pointer after ownership has moved, which works because
        // the renderer keeps the node alive.
        samplerNode->setup (VorlanFilter::sampler, 0, 440.0f, 0.0f, 1.0f);
        juce::AudioBuffer<float> block (2, 32);
        // One block with release at 32 makes the node find its sound, so reset has state to clear.
        samplerNode->processWave (0, 32, 60.0f, 100.0f, block);
        ASSERT_NE (samplerNode->getSound(), nullptr);

        // reset sets the new pitch and returns the node's playback state to zero without
        // destroying or replacing it: deaths stays 2 and slot 1 holds the same object.
        renderer->reset (48.0f);
        EXPECT_EQ (renderer->pitch, 48.0f);
        EXPECT_EQ (renderer->getNode (1), samplerNode);
        EXPECT_EQ (samplerNode->getSound(), nullptr);
        EXPECT_EQ (samplerNode->getRenderedSamples(), 0);
        EXPECT_EQ (samplerNode->getReleasePosition(), 0);
        EXPECT_EQ (samplerNode->getCurrentGain(), 0.0f);
        EXPECT_EQ (deaths, 2);
    }

    // Dropping the renderer at the end of the scope destroys the two CountedNodes still in slots 0
    // and 63, so 2 + 2 = 4.
    EXPECT_EQ (deaths, 4);
}
} // namespace corvane
