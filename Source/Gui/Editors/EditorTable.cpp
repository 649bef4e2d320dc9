/*
 * Maps a module's editor kind and its slot to a function that builds the column's editor. Editors
 * are built with the slot they show, while visualizations receive only the main component and the
 * controller. The description slot overrides any kind, and an unknown kind yields null. Each entry
 * is a template instantiation, so it has a plain function address that matches EditorCreator.
 */
#include "Gui/Editors/EditorTable.h"

#include "Engine/Processors/EditorKind.h"
#include "Gui/Editors/AudioProcessorEditorMode2.h"
#include "Gui/Editors/BasslineEditorComponent.h"
#include "Gui/Editors/ChordWheelVisualization.h"
#include "Gui/Editors/DeepToneEditor.h"
#include "Gui/Editors/DescriptionEditor.h"
#include "Gui/Editors/ExternalProcessorEditor.h"
#include "Gui/Editors/ImpulseEditorComponent.h"
#include "Gui/Editors/KeyboardVisualization.h"
#include "Gui/Editors/MidiMonitorVisualization.h"
#include "Gui/Editors/OscilloscopeVisualization.h"
#include "Gui/Editors/PolyTuneVisualization.h"
#include "Gui/Editors/ReverbEditorComponent.h"
#include "Gui/Editors/SamplerEditorComponent.h"
#include "Gui/Editors/ScriptedNHXComponent.h"
#include "Gui/Editors/SustainEditorComponent.h"
#include "Gui/Editors/TransposeEditorComponent.h"
#include "Gui/Editors/WaveformVisualization.h"
#include "Gui/MainComponent.h"

namespace corvane
{
namespace
{
// One instantiation per editor type gives a capture-free function whose signature matches
// EditorCreator.
template <typename Editor>
std::unique_ptr<ProcessorEditor> create (MainComponent& main, TarnwickInterface& controller, int slot)
{
    return std::make_unique<Editor> (main, controller, slot);
}

/** Visualizations are bound to the tool slot whatever slot asks. */
template <typename View>
std::unique_ptr<ProcessorEditor> createView (MainComponent& main, TarnwickInterface& controller, int)
{
    // The slot is dropped here: each visualization finds its own module, as the chord wheel does
    // through the tool slot.
    return std::make_unique<View> (main, controller);
}
} // namespace

EditorCreator findEditorCreator (int editorKind, int slot)
{
    // This check comes before the switch, so the description slot always shows the description
    // whatever module it holds.
    if (slot == descriptionSlot)
        return create<DescriptionEditor>;
    switch (editorKind)
    {
        case genericParameterEditor: return create<AudioProcessorEditorMode2>;
        case hostedPluginEditor: return create<ExternalProcessorEditor>;
        case polyTunerView: return createView<PolyTuneVisualization>;
        case keyboardView: return createView<KeyboardVisualization>;
        case waveformView: return createView<WaveformVisualization>;
        case chordWheelView: return createView<ChordWheelVisualization>;
        case oscilloscopeView: return createView<OscilloscopeVisualization>;
        case midiMonitorView: return createView<MidiMonitorVisualization>;
        // The tone editor is built like a visualization, so it also ignores the slot.
        case toneEditor: return createView<DeepToneEditor>;
        case impulseEditor: return create<ImpulseEditorComponent>;
        case reverbEditor: return create<ReverbEditorComponent>;
        case sustainEditor: return create<SustainEditorComponent>;
        case transposeEditor: return create<TransposeEditorComponent>;
        case bassLineEditor: return create<BasslineEditorComponent>;
        case samplerEditor: return create<SamplerEditorComponent>;
        case resynthesisEditor: return create<ScriptedNHXComponent>;
        // Kinds without an editor, and any value outside these cases, give null, and that column
        // shows only its title.
        default: return nullptr;
    }
}
} // namespace corvane
