/*
 * Cuts a device block longer than maxPieceSamples into consecutive, nearly equal pieces and runs
 * the callback once per piece, with channel pointers offset into the block, while shorter blocks
 * pass straight through. Used as the device's callback, it forwards blocks and the start, stop and
 * error notices to the atomic target, and clears the outputs while no target is set.
 */
#include "Engine/Devices/BlockSplitter.h"

namespace corvane
{
int BlockSplitter::numPiecesFor (int numSamples) noexcept
{
    // Ceiling division: with 1024 samples per piece, 2048 gives 3071 / 1024 = 2 pieces and 2049
    // gives 3; zero or negative lengths give 1.
    return numSamples > maxPieceSamples ? (numSamples + maxPieceSamples - 1) / maxPieceSamples : 1;
}

void BlockSplitter::feed (juce::AudioIODeviceCallback& callback, const float* const* inputs, int numInputs,
                          float* const* outputs, int numOutputs, int numSamples,
                          const juce::AudioIODeviceCallbackContext& context) noexcept
{
    const int pieces = numPiecesFor (numSamples);
    if (pieces == 1)
    {
        callback.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        return;
    }

    // The piece pointer arrays hold only maxChannels entries, so further channels are left out of
    // every piece.
    const int ins = juce::jmin (numInputs, maxChannels);
    const int outs = juce::jmin (numOutputs, maxChannels);
    // No piece writes these outputs, so they are cleared once over the whole block instead of
    // keeping stale data.
    for (int c = outs; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], numSamples);

    // The first pieces take one sample more than the rest, so every piece is
    // within one sample of numSamples / pieces.
    const int shortPiece = numSamples / pieces;
    // Example: 2050 samples in 3 pieces gives shortPiece 683 and longPieces 1, so the pieces are
    // 684, 683 and 683.
    const int longPieces = numSamples % pieces;
    int offset = 0;
    for (int p = 0; p < pieces; ++p)
    {
        const int length = shortPiece + (p < longPieces ? 1 : 0);
        for (int c = 0; c < ins; ++c)
            pieceInputs[(size_t) c] = inputs[c] != nullptr ? inputs[c] + offset : nullptr;
        for (int c = 0; c < outs; ++c)
            pieceOutputs[(size_t) c] = outputs[c] != nullptr ? outputs[c] + offset : nullptr;
        // The host time belongs to the block's first sample only.
        const juce::AudioIODeviceCallbackContext pieceContext = p == 0 ? context : juce::AudioIODeviceCallbackContext {};
        callback.audioDeviceIOCallbackWithContext (pieceInputs.data(), ins, pieceOutputs.data(), outs, length,
                                                   pieceContext);
        // The offset advances by this piece's length, so the pieces cover the block with no gap or
        // overlap.
        offset += length;
    }
}

void BlockSplitter::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                      int numOutputs, int numSamples,
                                                      const juce::AudioIODeviceCallbackContext& context)
{
    // The target is loaded once, and that same pointer serves the whole block, including every
    // piece.
    if (auto* callback = target.load())
    {
        feed (*callback, inputs, numInputs, outputs, numOutputs, numSamples, context);
        return;
    }
    // Without a target, the device buffers would otherwise play whatever they held.
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], numSamples);
}

void BlockSplitter::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (auto* callback = target.load())
        callback->audioDeviceAboutToStart (device);
}

void BlockSplitter::audioDeviceStopped()
{
    if (auto* callback = target.load())
        callback->audioDeviceStopped();
}

void BlockSplitter::audioDeviceError (const juce::String& errorMessage)
{
    if (auto* callback = target.load())
        callback->audioDeviceError (errorMessage);
}
} // namespace corvane
