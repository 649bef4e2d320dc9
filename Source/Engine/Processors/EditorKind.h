#pragma once

namespace corvane
{
/** Which editor the module-details view builds for a module.

    Each concrete processor stores one of these in its constructor; the value is
    only a hint to the interface and changes nothing in processing. Kinds 11 to
    18 are visualisations built for the tool slot. 0, 9 and any value not listed
    mean "no editor".
*/
enum EditorKind : int
{
    noEditor = 0,
    genericParameterEditor = 1,
    hostedPluginEditor = 2,
    sustainEditor = 3,
    transposeEditor = 4,
    bassLineEditor = 5,
    impulseEditor = 6,
    reverbEditor = 7,
    padSynthEditor = 8,
    samplerEditor = 10,
    waveformView = 11,
    polyTunerView = 12,
    chordWheelView = 13,
    oscilloscopeView = 14,
    keyboardView = 15,
    midiMonitorView = 16,
    spectrogramView = 17,
    toneEditor = 18,
    resynthesisEditor = 19
};
} // namespace corvane
