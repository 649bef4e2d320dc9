#pragma once

#include "MidiProcessors/Lua/LuaAPI.h"
#include "MidiProcessors/Lua/LuaMidiProcessor.h"
#include "MidiProcessors/Lua/ScriptFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvane::test
{
/** A folder of its own (unique to the test process) to write scripts into;
    removed with everything in it at the end. */
struct ScriptFolder
{
    // ctest runs test processes side by side: a random name keeps their folders apart.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-lua-" + juce::Uuid().toString());

    ScriptFolder() { folder.createDirectory(); }
    ~ScriptFolder() { folder.deleteRecursively(); }

    /** Writes text (plus one zero byte when asked) to the folder's child at name. */
    juce::File write (const juce::String& name, std::string text, bool zeroByte = false) const
    {
        auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        if (zeroByte)
            text.push_back ('\0');
        if (text.empty())
            file.deleteFile(), file.create(); // the framework deletes a file for empty data
        else
            file.replaceWithData (text.data(), text.size());
        return file;
    }
};

/** Records the widget declarations a host hands on, one text per declaration,
    and the sample banks it stores. */
struct RecordingListener : LuaAPI::Listener
{
    std::vector<std::string> declared;
    std::vector<std::pair<int, SampleBank::Ptr>> banks;

    bool sampleBankChanged (int key, SampleBank::Ptr bank) override
    {
        banks.emplace_back (key, std::move (bank));
        return true;
    }

    void textDeclared (const juce::String& text, int value) override { add ("text " + text + " " + juce::String (value)); }
    void knobDeclared (const juce::String& name, double minimum, double maximum, double step, int value) override
    {
        add ("knob " + name + " " + number (minimum) + " " + number (maximum) + " " + number (step) + " " + juce::String (value));
    }
    void listDeclared (const juce::String& name, int value, const juce::StringArray& items) override
    {
        add ("list " + name + " " + juce::String (value) + " [" + items.joinIntoString ("|") + "]");
    }
    void fileDeclared (const juce::String& name, int value) override { add ("file " + name + " " + juce::String (value)); }

    static juce::String number (double value) { return ScriptFiles::formatNumber (value); }
    void add (const juce::String& text) { declared.push_back (text.toStdString()); }
};

/** One host over a frame of its own, loaded from a script text. */
struct HostRig
{
    ScriptFolder scripts;
    VorlanFrame frame;
    RecordingListener listener;
    juce::String error;
    std::unique_ptr<LuaAPI> host;

    LuaAPI& load (const std::string& text, ScriptTimeLimits limits = {})
    {
        const auto file = scripts.write ("Test.lua", text);
        host = LuaAPI::create (frame, file, scripts.folder, error, &listener, limits);
        if (host == nullptr)
            throw std::runtime_error ("no host");
        return *host;
    }

    /** Runs a snippet in the loaded state; its error text, empty on success. */
    std::string run (const std::string& text)
    {
        juce::String runError;
        host->runScript (text, runError);
        return runError.toStdString();
    }

    /** Every output line, oldest first (the queue is emptied). */
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (juce::String line; host->popOutput (line);)
            out.push_back (line.toStdString());
        return out;
    }

    double number (const char* name) { return host->getGlobalNumber (name); }
    std::string text (const char* name) { return host->getGlobalString (name).toStdString(); }

    bool frameBlock (float frameDurationMs = 5.8f)
    {
        ScriptFrameValues values;
        values.frameDuration = frameDurationMs;
        return host->processFrame (0.0, values);
    }
};
} // namespace corvane::test

namespace corvane::test
{
/** One started Lua MIDI machine made from a script text. */
struct LuaMachineRig
{
    ScriptFolder scripts;
    juce::String error;
    LuaMidiProcessor::Ptr machine;

    LuaMidiProcessor& make (const std::string& text, const juce::String& name = "Machine.lua", ScriptTimeLimits limits = {})
    {
        const auto file = scripts.write (name, text);
        machine = LuaMidiProcessor::createFromFile (file, scripts.folder, error, limits);
        if (machine == nullptr)
            throw std::runtime_error ("no machine: " + error.toStdString());
        return *machine;
    }

    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (juce::String line; machine->getHost()->popOutput (line);)
            out.push_back (line.toStdString());
        return out;
    }
};
} // namespace corvane::test
