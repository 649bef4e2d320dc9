#pragma once

#include "Engine/Player/VorlanFrame.h"
#include "Engine/RenderHarness.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Recognition/StandardRecognisers.h"
#include "Support/PluckedString.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::test
{
/** The bass edition's noise gate. */
constexpr float bassNoiseGate = 0.4f;

/** The guitar edition's noise gate. */
constexpr float guitarNoiseGate = 0.15f;

/** One note as it left the engine: times are the ends of the blocks that
    carried its note-on and note-off, in samples. */
struct EmittedNote
{
    int pitch = 0;
    int velocity = 0;
    long onEnd = 0;
    std::optional<long> offEnd;
};

/** One note of an input signal. */
struct PlayedNote
{
    int pitch = 0;
    int onset = 0;  // samples
    int length = 0; // samples until the release starts
};

/** An engine whose player recognises the bass in mode 20 with the bass
    noise gate. */
inline VorlanEngine::Ptr makeBassEngine()
{
    VorlanEngine::Ptr engine (new VorlanEngine (juce::File(), {}));
    auto& player = *engine->getPlayer (0);
    StandardRecognisers::install (player);
    player.setNoiseGate (bassNoiseGate);
    player.setRecognitionMode (20);
    return engine;
}

/** Pairs the note-ons and note-offs of a render into notes. */
inline std::vector<EmittedNote> collectNotes (const RenderResult& result)
{
    std::vector<long> blockEnds;
    long end = 0;
    for (int size : result.blockSizes)
        blockEnds.push_back (end += size);

    const auto endOfBlockAt = [&] (juce::int64 position) {
        for (long e : blockEnds)
            if (position < e)
                return e;
        return end;
    };

    std::vector<EmittedNote> notes;
    for (const auto& event : result.midi)
    {
        const auto& m = event.message;
        if (m.isNoteOn())
        {
            notes.push_back ({ m.getNoteNumber(), m.getVelocity(), endOfBlockAt (event.position), std::nullopt });
        }
        else if (m.isNoteOff())
        {
            for (auto& n : notes)
                if (n.pitch == m.getNoteNumber() && ! n.offEnd)
                {
                    n.offEnd = endOfBlockAt (event.position);
                    break;
                }
        }
    }
    return notes;
}

/** An engine whose player recognises the guitar in mode 10 with a polyphony
    (1: the single-note recogniser) and the guitar edition's noise gate. */
inline VorlanEngine::Ptr makeGuitarEngine (int polyphony)
{
    VorlanEngine::Ptr engine (new VorlanEngine (juce::File(), {}));
    auto& player = *engine->getPlayer (0);
    StandardRecognisers::install (player);
    player.setNoiseGate (guitarNoiseGate);
    player.setPolyphony (polyphony);
    player.setRecognitionMode (ProductKinds::guitar);
    return engine;
}

/** Renders a mono signal through an engine. */
inline std::vector<EmittedNote> recogniseWith (VorlanEngine& engine, const std::vector<float>& signal, int sampleRate,
                                               int blockSize, RenderResult* keep = nullptr)
{
    juce::AudioBuffer<float> input (1, (int) signal.size());
    for (int i = 0; i < (int) signal.size(); ++i)
        input.setSample (0, i, signal[(size_t) i]);
    auto result = render (engine, input, {}, sampleRate, BlockPolicy::fixed (blockSize));
    auto notes = collectNotes (result);
    if (keep != nullptr)
        *keep = std::move (result);
    return notes;
}

/** Renders a mono signal through a fresh bass engine. */
inline std::vector<EmittedNote> recogniseSignal (const std::vector<float>& signal, int sampleRate, int blockSize,
                                                 RenderResult* keep = nullptr)
{
    auto engine = makeBassEngine();
    return recogniseWith (*engine, signal, sampleRate, blockSize, keep);
}

inline std::string describeNotes (const std::vector<EmittedNote>& notes, int sampleRate)
{
    std::ostringstream text;
    for (const auto& n : notes)
    {
        text << "  pitch " << n.pitch << " vel " << n.velocity << " on " << (double) n.onEnd * 1000.0 / sampleRate << " ms";
        if (n.offEnd)
            text << " off " << (double) *n.offEnd * 1000.0 / sampleRate << " ms";
        text << "\n";
    }
    return text.str();
}
} // namespace corvane::test
