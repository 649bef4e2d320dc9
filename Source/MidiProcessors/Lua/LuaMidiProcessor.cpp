/*
 * Wraps a Lua script host as a MIDI machine. The constructor creates the host, start runs the
 * script's declarations once, and the widgets declared then become the parameters. Parameter
 * getters and setters map an index to a widget and read or write the Lua global of that widget's
 * name, and the saved state stores those globals by name. During playback each incoming event is
 * offered to the host first, and it reaches the output frame only when the script does not take
 * it.
 */
#include "MidiProcessors/Lua/LuaMidiProcessor.h"

#include "MidiProcessors/Lua/LuaScriptGlobals.h"
#include "MidiProcessors/Lua/ScriptFiles.h"

#include <cmath>

namespace corvane
{
juce::PluginDescription makeMidiMachineDescription (const juce::File& scriptFile)
{
    juce::PluginDescription d;
    d.name = scriptFile.getFileNameWithoutExtension();
    d.descriptiveName = d.name;
    d.pluginFormatName = "MidiMachine";
    d.category = "MidiMachine";
    d.manufacturerName = VSTHostProcessor::manufacturerName;
    d.version = "1.0";
    d.fileOrIdentifier = scriptFile.getFullPathName();
    d.lastFileModTime = juce::Time (2015, 1, 1, 1, 1, 0, 0, true); // 1 February 2015, 01:01:00 local
    d.isInstrument = false;
    d.numInputChannels = 0;
    d.numOutputChannels = 0;
    return d;
}

LuaMidiProcessor::LuaMidiProcessor (const juce::File& file, const juce::File& folder, juce::String& errorText,
                                    LuaAPI::TimeLimits limits)
    : MidiProcessor (genericParameterEditor), scriptFile (file.getFullPathName()), scriptFolder (folder)
{
    // This object is passed as the listener whose textDeclared, knobDeclared, listDeclared and
    // fileDeclared calls fill the widget list.
    host = LuaAPI::create (output, file, folder, errorText, this, limits);
    if (host == nullptr)
        errorText = "Could not create the script host";
}

LuaMidiProcessor::~LuaMidiProcessor()
{
    if (host != nullptr)
        host->stop (runningTime);
    while (! widgets.empty())
        widgets.pop_back();
    host.reset();
}

LuaMidiProcessor::Ptr LuaMidiProcessor::createFromFile (const juce::File& scriptFile, const juce::File& scriptFolder,
                                                        juce::String& errorText, LuaAPI::TimeLimits limits)
{
    // A file without the .lua extension returns null and leaves errorText untouched.
    if (! scriptFile.hasFileExtension ("lua"))
        return nullptr;
    Ptr machine (new LuaMidiProcessor (scriptFile, scriptFolder, errorText, limits));
    // A host that exists but reported a load or run error still yields null; the Ptr releases the
    // machine here.
    if (machine->host == nullptr || errorText.isNotEmpty())
        return nullptr;
    machine->start();
    return machine;
}

void LuaMidiProcessor::start()
{
    if (host != nullptr && ! started)
        host->start (runningTime, description, link);
    // started is set even without a host, so from here on addWidget drops every declaration.
    started = true;
}

juce::String LuaMidiProcessor::getName() { return juce::File (scriptFile).getFileNameWithoutExtension(); }

//==============================================================================
void LuaMidiProcessor::addWidget (std::unique_ptr<Widget> widget)
{
    // After start the list is read by the message thread without a lock.
    if (! started)
        widgets.push_back (std::move (widget));
}

void LuaMidiProcessor::textDeclared (const juce::String& text, int) { addWidget (std::make_unique<TextWidget> (text)); }

void LuaMidiProcessor::knobDeclared (const juce::String& name, double minimum, double maximum, double step, int)
{
    addWidget (std::make_unique<Knob> (name, minimum, maximum, step));
}

void LuaMidiProcessor::listDeclared (const juce::String& name, int, const juce::StringArray& items)
{
    addWidget (std::make_unique<List> (name, items));
}

void LuaMidiProcessor::fileDeclared (const juce::String& name, int) { addWidget (std::make_unique<FileWidget> (name)); }

const LuaMidiProcessor::Widget* LuaMidiProcessor::widgetAt (int index) const noexcept
{
    // With no host every index reads as absent, so the parameter methods fall back to their empty
    // defaults.
    return host != nullptr && index >= 0 && index < (int) widgets.size() ? widgets[(size_t) index].get() : nullptr;
}

int LuaMidiProcessor::indexOfWidget (const juce::String& name, bool fileOnly) const noexcept
{
    // The first widget with this name wins; fileOnly restricts the match to file choosers, as the
    // state's '#' entries need.
    for (size_t i = 0; i < widgets.size(); ++i)
        if (widgets[i]->name == name && (! fileOnly || widgets[i]->getKind() == fileChooser))
            return (int) i;
    return -1;
}

//==============================================================================
juce::String LuaMidiProcessor::getParameterName (int index)
{
    const auto* widget = widgetAt (index);
    return widget != nullptr ? widget->name : juce::String();
}

void LuaMidiProcessor::getParameterNames (juce::StringArray& out)
{
    if (host != nullptr)
        for (const auto& widget : widgets)
            out.add (widget->name);
}

int LuaMidiProcessor::getParameterKind (int index)
{
    const auto* widget = widgetAt (index);
    return widget != nullptr ? widget->getKind() : slider;
}

void LuaMidiProcessor::getParameterRange (int index, double& minimum, double& maximum, double& step, bool& stepped)
{
    minimum = maximum = step = 0.0;
    // stepped stays false for every widget, even a List whose step is 1.
    stepped = false;
    if (const auto* widget = widgetAt (index))
        widget->getRange (minimum, maximum, step);
}

float LuaMidiProcessor::getParameter (int index)
{
    const auto* widget = widgetAt (index);
    // This is the raw global in the widget's own range, not a value scaled to 0..1.
    return widget != nullptr ? (float) host->getGlobalNumber (widget->name) : 0.0f;
}

void LuaMidiProcessor::setParameter (int index, float value)
{
    if (const auto* widget = widgetAt (index))
        host->setGlobalNumber (widget->name, value);
}

juce::String LuaMidiProcessor::getParameterText (int index)
{
    const auto* widget = widgetAt (index);
    if (widget == nullptr)
        return {};
    switch (widget->getKind())
    {
        case fileChooser: return host->getGlobalString (widget->name);
        case textField: return widget->name;
        default: break;
    }
    const double value = host->getGlobalNumber (widget->name);
    // A List shows its item: a value of 2.6 rounds to 3 and names items[2]. Non-finite or
    // out-of-range values fall back to the number text.
    if (const auto* list = dynamic_cast<const List*> (widget))
    {
        const int item = std::isfinite (value) ? LuaScriptGlobals::toInteger (std::floor (value + 0.5)) : 0;
        if (item >= 1 && item <= list->items.size())
            return list->items[item - 1];
    }
    return ScriptFiles::formatNumber (value);
}

void LuaMidiProcessor::setParameterText (int index, const juce::String& text)
{
    const auto* widget = widgetAt (index);
    if (widget == nullptr)
        return;
    // Read before the host lock is taken: the audio thread waits for that lock.
    juce::StringArray lines;
    // Only an absolute path that reads as lines is handed to the script as a loaded file; the
    // global is set to the text either way.
    if (ScriptFiles::isAbsolutePath (text) && ScriptFiles::readLines (juce::File (text), lines))
        host->fileLoaded (widget->name, lines);
    host->setGlobalString (widget->name, text);
}

void LuaMidiProcessor::getParameterLayout (int cells, std::vector<int>& out)
{
    const int count = getNumParameters();
    if (count == 0)
        return;
    const auto first = out.size();
    const int columns = std::max (1, cells);
    // perGroup is count divided by columns, rounded up. A marker follows each full group, except
    // after the last one when count divides evenly. For 5 parameters in 2 cells, perGroup is 3 and
    // the output is 0 1 2 marker 3 4; for 4 in 2 it is 0 1 marker 2 3.
    const int perGroup = count % columns == 0 ? count / columns : count / columns + 1;
    for (int i = 0; i < count; ++i)
    {
        out.push_back (i);
        const bool groupEnds = (i + 1) % perGroup == 0;
        if (groupEnds && (count % columns != 0 || i + 1 < count))
            out.push_back (layoutNewRow);
    }
    // Pads to at least three entries: 1 parameter in 2 cells gives 0, a marker, then one more
    // marker.
    while (out.size() - first < 3)
        out.push_back (layoutNewRow);
}

//==============================================================================
void LuaMidiProcessor::fillInPluginDescription (juce::PluginDescription& d)
{
    d = makeMidiMachineDescription (juce::File (scriptFile));
}

void LuaMidiProcessor::getStateInformation (juce::MemoryBlock& out)
{
    if (host == nullptr || scriptFile.isEmpty())
        return;
    // Written as strings: "filename", the path, then "parameters" and name/value pairs. A file
    // chooser is written as '#'+name with its text, and any other widget as its name with a
    // double.
    juce::MemoryOutputStream stream (out, false);
    stream.writeString ("filename");
    stream.writeString (scriptFile);
    if (widgets.empty() || widgets.front()->name.isEmpty())
        return;
    stream.writeString ("parameters");
    for (const auto& widget : widgets)
    {
        // Writing stops at the first unnamed widget, whose empty name would read back as the end
        // of the list.
        if (widget->name.isEmpty())
            break;
        if (widget->getKind() == fileChooser)
        {
            stream.writeString ("#" + widget->name);
            stream.writeString (host->getGlobalString (widget->name));
        }
        else
        {
            stream.writeString (widget->name);
            stream.writeDouble (host->getGlobalNumber (widget->name));
        }
    }
}

void LuaMidiProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (host == nullptr || data == nullptr || sizeInBytes <= 0)
        return;
    juce::MemoryInputStream stream (data, (size_t) sizeInBytes, false);
    if (stream.readString() != "filename")
        return;
    stream.readString(); // the patch names the script; the stored path is not used
    if (stream.readString() != "parameters")
        return;

    // An empty name ends the list, and that includes the empty string a finished stream reads.
    for (auto name = stream.readString(); name.isNotEmpty(); name = stream.readString())
    {
        if (name.startsWithChar ('#'))
        {
            // The text is consumed even when no file widget has this name, so the next pair still
            // lines up. A known name goes through setParameterText, so its file is read again.
            const auto text = stream.readString();
            if (const int index = indexOfWidget (name.substring (1), true); index >= 0)
                setParameterText (index, text);
            continue;
        }
        // A value is read for every entry to keep the stream aligned, but applied only to a name
        // that is still declared.
        const double value = stream.readDouble();
        if (indexOfWidget (name, false) >= 0)
            host->setGlobalNumber (name, value);
    }
}

//==============================================================================
void LuaMidiProcessor::process (juce::AudioBuffer<float>&, VorlanFrame& frame)
{
    // runningTime is advanced before the host's frame call, so OnFrame receives the time at the
    // end of this block.
    runningTime += frame.frameDuration;
    beginMidiStageSteps (frame, heldNotes, released, output, StageMidi::emptied);
    processFrame (frame, released);
    if (host != nullptr)
    {
        ScriptFrameValues values;
        values.frameDuration = frame.frameDuration;
        host->processFrame (runningTime, values);
    }
    // Ageing runs last, after the script's additions, which is why added notes start with frames
    // set to 0.
    output.ageNotes();
}

void LuaMidiProcessor::noteOnOff (int channel, int pitch, int velocity)
{
    // A true reply means the script took the note, so nothing is passed on.
    if (host != nullptr && host->noteReceived (runningTime, channel, pitch, velocity))
        return;
    if (velocity < 1)
        output.removeNote (channel, pitch, nullptr);
    else if (output.addNote (channel, pitch, (float) velocity, false))
        output.notes.back().frames = 0;
}

void LuaMidiProcessor::pressure (int channel, int pitch, int value)
{
    // The host's reply is ignored, and pressure is never written to the output.
    if (host != nullptr)
        host->afterTouchReceived (runningTime, channel, pitch, value);
}

void LuaMidiProcessor::pitch (int channel, int notePitch, double offsetSemitones)
{
    if (host != nullptr && host->bendReceived (runningTime, channel, notePitch, offsetSemitones))
        return;
    if (auto* note = output.findNote (channel, notePitch))
        note->pitchHistory.write ((float) (notePitch + offsetSemitones));
}

void LuaMidiProcessor::rawMidi (juce::MidiMessage message)
{
    // Only controller messages are offered to the script; every other message, and any controller
    // it declines, goes straight to the output.
    if (message.isController() && host != nullptr
        && host->controlReceived (runningTime, message.getChannel(), message.getControllerNumber(), message.getControllerValue()))
        return;
    output.addMidiEvent (message);
}
} // namespace corvane
