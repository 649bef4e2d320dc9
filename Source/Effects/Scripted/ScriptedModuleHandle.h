#pragma once

#include "Effects/Scripted/ScriptedModule.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace corvane
{
/** A loaded module library with its resolved hooks, as a ScriptedModule.

    Loading the same file twice gives two handles over one library, and the
    library's static state is one: its hooks keep the pointers "Prepare" gave
    them. Those outputs therefore live with the loaded library, shared by its
    handles, and go only when the last handle unloads it, so no hook ever
    writes into an effect that is gone.

    Threads: made and deleted on the message thread.
*/
class ScriptedModuleHandle final : public ScriptedModule
{
public:
    /** Loads the library (dlopen with RTLD_NOW | RTLD_LOCAL) and resolves its
        hooks; null when it does not load. */
    static std::unique_ptr<ScriptedModuleHandle> load (const juce::File& file);
    ~ScriptedModuleHandle() override;

    const ScriptedEffectHooks& getHooks() const noexcept;

    bool has (int hook) const noexcept override;
    ScriptedPrepareOutputs& outputs() noexcept override;
    void construct() override;
    void prepare (std::uint8_t productKind, int sampleRate, int harmonicCount) override;
    void processFrame (int count, std::uint8_t* pitches, float* agesMs, float* frequencies, float** harmonics) override;
    void processEq (float* frequencies, float* gains) override;
    void processVoice (int pitch, int mode, double* bands, double* envelopes) override;
    double processTransient (double sample, double envelope) override;
    const char* getParameterName (int index) override;
    double getParameterValue (int index) override;
    void getParameterText (int index, char* prefix, int* value, char* suffix) override;
    void setParameterValue (int index, double value) override;
    int getNumPrograms() override;
    const char* getProgramName (int index) override;
    void setCurrentProgram (int index) override;
    int getEditorWidth (int n) override;
    void createEditor (int panel, ScriptedEditorStream& stream) override;
    void paint (int panel, ScriptedEditorStream& stream) override;

    struct Library;

private:
    explicit ScriptedModuleHandle (std::shared_ptr<Library> library);

    std::shared_ptr<Library> library;
};
} // namespace corvane
