#pragma once

#include "Effects/Scripted/ScriptedModule.h"
#include "Engine/Processors/Effect.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

namespace corvane
{
/** An effect whose parameters, programs, state, editor layout and painting
    come from the hooks of a scripted module (a loaded library or a built-in
    module object). The two families process audio in their subclasses:
    ScriptedEQXEffect (a harmonic EQ steered by the module) and
    ScriptedNHXEffect (per-note resynthesis).

    Threads: parameters, programs, state and editors on the message thread;
    prepare off the audio thread; process on the audio thread.
*/
class ScriptedEffect : public Effect
{
public:
    /** More parameters than this are not read: the state block and the
        editor layout are built for no more. */
    static constexpr int maximumParameters = 128;
    /** Longer blocks pass unprocessed. */
    static constexpr int maximumBlock = 512;
    static constexpr int harmonicCount = 8;

    ScriptedEffect (std::uint8_t productKind, const juce::String& name, std::unique_ptr<ScriptedModule> module,
                    const juce::String& modulePath);
    ~ScriptedEffect() override;

    /** Reads the parameter names, runs "Construct" and takes the first program's name. */
    void initialise();

    int getNumPrograms() override;
    juce::String getProgramName (int index) override;
    juce::String getCurrentProgramName() override;
    void setCurrentProgram (int index) override;
    int getNumParameters() override;
    juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    void getParameterLayout (int columns, std::vector<int>& out) override;
    void setParameter (int index, float value) override;
    juce::String getParameterText (int index) override;
    void getStateInformation (juce::MemoryBlock& out) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool createScriptedEditor (int panel, ScriptedEditorStream& stream) override;
    bool paintScriptedEditor (int panel, ScriptedEditorStream& stream) override;
    int getEditorHeightUnits (int n) override;
    void fillInPluginDescription (juce::PluginDescription& description) override;
    void prepare (int sampleRate, int blockSize) override;

    const juce::String& getModulePath() const noexcept { return modulePath; }
    double getSampleRate() const noexcept { return sampleRate; }
    ScriptedModule& getModule() noexcept { return *module; }

protected:
    /** Hands the frame's notes (at most 32) to "ProcessFrame". Audio thread. */
    void callProcessFrame (const VorlanFrame& frame);

    const std::uint8_t productKind;
    double sampleRate = 44100.0;

private:
    const juce::String modulePath;
    std::unique_ptr<ScriptedModule> module;
    juce::StringArray parameterNames;
    juce::String currentProgramName;

    // Work arrays of callProcessFrame, reserved here so the audio thread never allocates.
    std::array<std::uint8_t, 32> framePitches {};
    std::array<float, 32> frameAges {};
    std::array<float, 32> frameFrequencies {};
    std::array<std::array<float, harmonicCount>, 32> frameHarmonics {};
    std::array<float*, 32> frameHarmonicPointers {};
};
} // namespace corvane
