#pragma once

#include "MidiProcessors/Lua/ScriptRig.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::test
{
/** A host whose script folder is "MIDIMachines" inside a test folder of its
    own, so that the "SampleBanks" folder beside it is private too. */
struct VoiceRig : HostRig
{
    juce::File machines() const { return scripts.folder.getChildFile ("MIDIMachines"); }
    juce::File sampleBanks() const { return scripts.folder.getChildFile ("SampleBanks"); }

    LuaAPI& loadMachine (const std::string& text, ScriptTimeLimits limits = {})
    {
        machines().createDirectory();
        const auto file = scripts.write ("MIDIMachines/Test.lua", text);
        host = LuaAPI::create (frame, file, machines(), error, &listener, limits);
        if (host == nullptr)
            throw std::runtime_error ("no host");
        return *host;
    }

    /** The keys the listener heard of, in order, with whether each came with a bank. */
    std::vector<std::pair<int, bool>> heard() const
    {
        std::vector<std::pair<int, bool>> keys;
        for (const auto& [key, bank] : listener.banks)
            keys.emplace_back (key, bank != nullptr);
        return keys;
    }
};

/** A tab-file reader that records the files it is asked for and answers
    with its bank, with nothing, or by throwing. */
struct StubBankReader
{
    enum class Answer { bank, none, throws };

    std::vector<juce::File> asked;
    Answer answer = Answer::bank;
    SampleBank::Ptr bank = new SampleBank();

    LuaAPI::SampleBankReader reader()
    {
        return [this] (const juce::File& file) -> SampleBank::Ptr {
            asked.push_back (file);
            if (answer == Answer::throws)
                throw std::runtime_error ("unreadable tab file");
            return answer == Answer::bank ? bank : nullptr;
        };
    }
};
} // namespace corvane::test
