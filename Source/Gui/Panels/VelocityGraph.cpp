/*
 * Draws the velocity panel's bar graph. The constructor installs a note source that looks up the
 * controller's player on every call. updateNotes pulls a frame through it, rebuilds the per-pitch
 * velocity table from the player's velocity map and repaints. paint draws that table over the
 * player's tone factors. The table is rewritten only when a copy succeeds.
 */
#include "Gui/Panels/VelocityGraph.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/TWComponent.h"
#include "Gui/UIResources.h"

#include <cmath>

namespace corvane
{
namespace
{
// Colour of the back bars, which show gain times tone factor.
const juce::Colour weightColour (0xff555555);
} // namespace

VelocityGraph::VelocityGraph (TarnwickInterface& c) : controller (c)
{
    // The player is fetched at each call, so a player made or removed later is picked up; no
    // player counts as a refused copy.
    noteSource = [&c] (VorlanFrame& frame)
    {
        auto* player = c.getPlayer();
        return player != nullptr ? player->tryCopyNoteList (frame) : 0;
    };
    // Clicks fall through to whatever lies under the graph.
    setInterceptsMouseClicks (false, false);
}

float VelocityGraph::getVelocity (int pitch) const noexcept
{
    return pitch >= 0 && pitch < numVelocities ? velocities[(size_t) pitch] : 0.0f;
}

int VelocityGraph::getFirstPitch() const { return controller.getTuning().openNote (0); }

void VelocityGraph::updateNotes()
{
    // A refused copy returns before the table is cleared, so the last picture stays.
    if (noteSource == nullptr || noteSource (noteFrame) == 0)
        return;

    velocities.fill (0.0f);
    if (auto* player = controller.getPlayer())
    {
        // Pitches are rounded half up (60.5 gives 61). A later note that rounds to the same pitch
        // overwrites an earlier one, and pitches outside 0..126 are dropped.
        for (const auto& note : noteFrame.notes)
        {
            const auto v = juce::jlimit (0.0f, 127.0f, player->mapVelocity (note.pitch, note.currentAmplitude()));
            const auto p = (int) std::floor (note.currentPitch() + 0.5f);
            if (p >= 0 && p < numVelocities)
                velocities[(size_t) p] = v;
        }
    }
    repaint();
}

void VelocityGraph::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto* resources = controller.getResources();
    const int row = resources != nullptr ? resources->rowHeight : 25;
    // The box is drawn before the player check, so it shows even when there is no player.
    drawInsetBox (g, 0, 0, w, h, row / 6, false);

    auto* player = controller.getPlayer();
    if (player == nullptr)
        return;

    // The width is cut into 50 columns of f pixels, with one column left free at each side and the
    // leftover centred: w = 260 gives f = 5 and x0 = 10, so bar i starts at 10 + 5i and is 4
    // pixels wide.
    const int f = (int) ((float) w / 50.0f);
    const int x0 = f + (w - 50 * f) / 2;
    const int first = getFirstPitch();
    const float gain = controller.getControlFloat (ControlIds::VelocityGain);
    const float height = (float) h;

    g.setColour (weightColour);
    for (int i = 0; i < numPitches; ++i)
    {
        // A weight of 1 reaches the top; a weight of 0 leaves the bar below view.
        const float weight = gain * player->getVelocityToneFactor (first + i);
        g.fillRect (juce::Rectangle<float> ((float) (x0 + i * f), (1.0f - weight) * height, (float) (f - 1), height));
    }

    g.setColour ((resources != nullptr ? resources->baseColour : juce::Colour (0xff868686)).brighter (0.4f));
    for (int i = 0; i < numPitches; ++i)
    {
        // A velocity of 127 reaches the top; pitches past 126 read as 0 and draw nothing.
        const float v = getVelocity (first + i);
        if (v > 0.0f)
            g.fillRect (juce::Rectangle<float> ((float) (x0 + i * f), (127.0f - v) / 127.0f * height, (float) (f - 1),
                                                height));
    }
}
} // namespace corvane
