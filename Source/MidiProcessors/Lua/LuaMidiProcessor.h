#pragma once

#include "MidiProcessors/Lua/LuaAPI.h"

#include "Engine/Processors/EditorKind.h"
#include "Engine/Processors/MidiProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace corvane
{
/** The plug-in description under which the catalogue lists a MIDI-machine
    script: named after the file without extension, format and category
    "MidiMachine", the script's full path as the file. */
juce::PluginDescription makeMidiMachineDescription (const juce::File& scriptFile);

/** A MIDI machine that runs a user's Lua script.

    Owns one LuaAPI whose output is this machine's output frame, so the
    script's Note, Bend, AfterTouch and Control calls write what the machine
    passes on. Each block it offers the played notes' events to the script's
    callbacks and passes on itself whatever the script does not handle (notes
    and bends pass, pressure does not), then calls OnFrame and ages the output
    notes by one.

    The widgets the script declares in OnStart become the parameters, each
    bound to the Lua global of its name; values are the script's own (a knob's
    range, a list's 1-based item), and the state stores them by name, so they
    survive a reordering of the script's widgets. Declarations after start
    (from a callback on the audio thread) are ignored, so the message thread
    reads the widget list without a lock.

    A script file that cannot be read still makes a machine (a patch naming it
    keeps its slot); the console says why it does nothing.

    Threads: process and the callbacks on the audio thread; construction,
    start, parameters, state and destruction on the message thread. The host
    serialises the two with its lock.
*/
class LuaMidiProcessor : public MidiProcessor, public LuaAPI::Listener
{
public:
    /** A declared widget: one parameter, named after the global it controls. */
    class Widget
    {
    public:
        explicit Widget (const juce::String& widgetName) : name (widgetName) {}
        virtual ~Widget() = default;
        virtual int getKind() const = 0;
        virtual void getRange (double& minimum, double& maximum, double& step) const = 0;

        const juce::String name;
    };

    class Knob : public Widget
    {
    public:
        Knob (const juce::String& n, double low, double high, double stepSize) : Widget (n), minimum (low), maximum (high), step (stepSize) {}
        int getKind() const override { return slider; }
        void getRange (double& low, double& high, double& stepSize) const override { low = minimum; high = maximum; stepSize = step; }
        const double minimum, maximum, step;
    };

    class List : public Widget
    {
    public:
        List (const juce::String& n, const juce::StringArray& listItems) : Widget (n), items (listItems) {}
        int getKind() const override { return slider; }
        void getRange (double& low, double& high, double& stepSize) const override { low = 1.0; high = items.size(); stepSize = 1.0; }
        const juce::StringArray items;
    };

    class TextWidget : public Widget
    {
    public:
        using Widget::Widget;
        int getKind() const override { return textField; }
        void getRange (double& low, double& high, double& stepSize) const override { low = high = stepSize = 0.0; }
    };

    class FileWidget : public Widget
    {
    public:
        using Widget::Widget;
        int getKind() const override { return fileChooser; }
        void getRange (double& low, double& high, double& stepSize) const override { low = high = stepSize = 0.0; }
    };

    using Ptr = juce::ReferenceCountedObjectPtr<LuaMidiProcessor>;

    /** Loads and runs the script; errorText receives its load or run error, or
        "Could not create the script host". Message thread. */
    LuaMidiProcessor (const juce::File& scriptFile, const juce::File& scriptFolder, juce::String& errorText,
                      LuaAPI::TimeLimits limits = {});
    ~LuaMidiProcessor() override;

    /** A started machine, or null (errorText says why) for a file that is not
        ".lua", a script that fails to load or run, or no host. Message thread. */
    static Ptr createFromFile (const juce::File& scriptFile, const juce::File& scriptFolder, juce::String& errorText,
                               LuaAPI::TimeLimits limits = {});

    /** Runs OnStart, which declares the widgets. Once, before installation. */
    void start();

    juce::String getName() override;
    juce::String getDescriptiveName() override { return description; }
    juce::String getProgramName (int) override { return "default"; }

    int getNumParameters() override { return (int) widgets.size(); }
    juce::String getParameterName (int index) override;
    void getParameterNames (juce::StringArray& out) override;
    int getParameterKind (int index) override;
    void getParameterRange (int index, double& minimum, double& maximum, double& step, bool& stepped) override;
    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    juce::String getParameterText (int index) override;
    void setParameterText (int index, const juce::String& text) override;
    void getParameterLayout (int cells, std::vector<int>& out) override;

    void fillInPluginDescription (juce::PluginDescription& description) override;
    void getStateInformation (juce::MemoryBlock& out) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame& frame) override;

    void noteOnOff (int channel, int pitch, int velocity) override;
    void pressure (int channel, int pitch, int value) override;
    void pitch (int channel, int pitch, double offsetSemitones) override;
    void rawMidi (juce::MidiMessage message) override;

    void textDeclared (const juce::String& text, int value) override;
    void knobDeclared (const juce::String& name, double minimum, double maximum, double step, int value) override;
    void listDeclared (const juce::String& name, int value, const juce::StringArray& items) override;
    void fileDeclared (const juce::String& name, int value) override;

    /** The script host, null when it could not be created (the console reads its output). */
    LuaAPI* getHost() const noexcept { return host.get(); }
    const juce::String& getLink() const noexcept { return link; }
    double getRunningTime() const noexcept { return runningTime; }

private:
    const Widget* widgetAt (int index) const noexcept;
    int indexOfWidget (const juce::String& name, bool fileOnly) const noexcept;
    void addWidget (std::unique_ptr<Widget> widget);

    juce::String scriptFile;
    juce::File scriptFolder;
    double runningTime = 0.0;
    std::unique_ptr<LuaAPI> host;
    juce::String description, link;
    std::vector<std::unique_ptr<Widget>> widgets;
    bool started = false;
};
} // namespace corvane
