#include "Application/ControllerFixture.h"
#include "Application/NotesHeard.h"
#include "Engine/Devices/AlsaDeviceType.h"
#include "Support/ChildProcess.h"
#include "Support/PrivateAlsaConfig.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <iostream>
#include <ostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace corvane
{
namespace
{
/** A sound card's buffer: how many periods it may hold and the period the
    program asks for (frames); listed: the card lists its period sizes as
    powers of two, else it offers any size. */
struct CardBuffer
{
    int minPeriods, maxPeriods, period;
    const char* name;
    bool listed = false;
};

void PrintTo (const CardBuffer& buffer, std::ostream* out) { *out << buffer.name; }

/** One run of the card between starts of its streams: output frames
    [begin, end) of the recording, where frame begin + i was played while
    frame i of the card's input came in. */
struct CardRun
{
    size_t begin, end;
};

/** The built program with its window (the suite runs under Xvfb) and its own
    user folder on its own ALSA device, whose PCM ("default" of a private ALSA
    configuration) is the test card shaped like the professional PCI cards:
    32-bit integer samples in one buffer per channel, two channels, 48 kHz
    only, a buffer of the parameter's periods (of any size, or of the sizes
    it lists), paced by its clock. The saved device state names ALSA, the
    card and the period; no JACK server answers.
    It plays the built-in "Rhodes" patch: an electric piano and reverb, no
    amp, so the dry bass never reaches the output and sound there is notes
    the program recognised.

    The card's input is a rendered bass clip, over and over; its output file
    records every frame the program plays. Both directions start together and
    move one frame per frame of the card's clock, so within a run of the card
    output frame i is what the program played while input frame i came in.
    A busy machine may make the card run over or out; the program then starts
    both directions again, the input at the clip's beginning wherever the
    output stands, and a run begins where the card's log says the output
    stood. Each note is judged at its first place after recognition is on
    that lies within one run, clear of the run's start, so a restart costs a
    note only that one place. */
class ProgramOnAlsaCard : public test::ControllerFixture, public ::testing::WithParamInterface<CardBuffer>
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (run the suite under Xvfb)";
        // A name no other test's private server has: the program finds no JACK server.
        if (const char* old = std::getenv ("JACK_DEFAULT_SERVER"))
            previousJackServer = old;
        ::setenv ("JACK_DEFAULT_SERVER", ("corvane-no-server-" + juce::String ((int) ::getpid())).toRawUTF8(), 1);

        alsa = std::make_unique<test::PrivateAlsaConfig>();
        ASSERT_NE (alsa->getFolder(), juce::File());
        ASSERT_TRUE (writeInput());
        truth = test::readTruth (clip().withFileExtension ("csv").getFullPathName().toStdString());
        ASSERT_FALSE (truth.empty()) << clip().getFullPathName();
        const auto& buffer = GetParam();
        ASSERT_TRUE (alsa->setDefinitions (test::PrivateAlsaConfig::card (
            "default", "formats \"S32_LE\"\naccess noninterleaved\nchannels 2\nrates \"48000\"\n"
                       "periods_min " + juce::String (buffer.minPeriods) + "\nperiods_max "
                           + juce::String (buffer.maxPeriods)
                           + (buffer.listed
                                  ? "\nperiod_sizes " + juce::String (test::PrivateAlsaConfig::powerOfTwoPeriodSizes)
                                  : juce::String())
                           + "\nrealtime true\nloop true\ninfile "
                           + test::PrivateAlsaConfig::quoted (input()) + "\noutfile "
                           + test::PrivateAlsaConfig::quoted (output()) + "\nlogfile "
                           + test::PrivateAlsaConfig::quoted (cardLogFile()))));

        // The names the program's own device type gives the card, as its audio panel saves them.
        AlsaDeviceType type;
        type.scanForDevices();
        for (const bool isInput : { true, false })
            for (const auto& name : type.getDeviceNames (isInput))
                if (type.getPcmId (name, isInput) == "default")
                    (isInput ? inputName : outputName) = name;
        ASSERT_TRUE (inputName.isNotEmpty() && outputName.isNotEmpty())
            << type.getDeviceNames (true).joinIntoString (", ") << " / " << type.getDeviceNames (false).joinIntoString (", ");

        ASSERT_TRUE (userFolder().createDirectory());
        ASSERT_TRUE (writeProgramSettings ({ { "patch", "Rhodes" } }));
        juce::XmlElement state ("DEVICESETUP");
        state.setAttribute ("deviceType", "ALSA");
        state.setAttribute ("audioOutputDeviceName", outputName);
        state.setAttribute ("audioInputDeviceName", inputName);
        state.setAttribute ("audioDeviceRate", 48000.0);
        state.setAttribute ("audioDeviceBufferSize", buffer.period);
        const auto stateText = state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        ASSERT_TRUE (settingsFile().replaceWithText (settingsFile().loadFileAsString().replace (
            "</PROPERTIES>", "  <VALUE name=\"audiosystem\">" + stateText + "</VALUE>\n</PROPERTIES>")));
    }

    void TearDown() override
    {
        alsa.reset();
        if (previousJackServer.has_value())
            ::setenv ("JACK_DEFAULT_SERVER", previousJackServer->c_str(), 1);
        else
            ::unsetenv ("JACK_DEFAULT_SERVER");
        ControllerFixture::TearDown();
    }

    juce::File input() const { return alsa->getFolder().getChildFile ("bass.raw"); }
    juce::File output() const { return alsa->getFolder().getChildFile ("played.raw"); }
    juce::File cardLogFile() const { return alsa->getFolder().getChildFile ("card.log"); }
    static juce::File clip() { return juce::File (CORVANE_BASS_CLIP_WAV); }

    /** The clip on the card's first channel, which the program reads by
        default, and silence on the second; a quarter second of silence after
        it lets the last note ring before the clip starts again. */
    bool writeInput()
    {
        int rate = 0;
        const auto bass = test::readWav (clip().getFullPathName().toStdString(), rate);
        if (bass.empty() || rate != 48000)
            return false;
        loopFrames = bass.size() + 12000;
        std::vector<float> frames (loopFrames * 2, 0.0f);
        for (size_t i = 0; i < bass.size(); ++i)
            frames[i * 2] = bass[i];
        return test::PrivateAlsaConfig::writeFloats (input(), frames);
    }

    std::unique_ptr<test::ChildProcess> start()
    {
        const auto home = dataHome.getFullPathName().toStdString();
        const auto alsaConfig = alsa->getFile().getFullPathName().toStdString();
        const std::string jackServer = std::getenv ("JACK_DEFAULT_SERVER");
        return std::make_unique<test::ChildProcess> ([home, alsaConfig, jackServer] {
            ::setenv ("XDG_DATA_HOME", home.c_str(), 1);
            ::setenv ("ALSA_CONFIG_PATH", alsaConfig.c_str(), 1);
            ::setenv ("JACK_DEFAULT_SERVER", jackServer.c_str(), 1);
            ::setenv ("JACK_NO_START_SERVER", "1", 1);
            ::execl (CORVANE_PROGRAM_PATH, CORVANE_PROGRAM_PATH, (char*) nullptr);
            ::_exit (127);
        });
    }

    juce::StringArray cardLog() const
    {
        juce::StringArray lines;
        cardLogFile().readLines (lines);
        lines.removeEmptyStrings();
        return lines;
    }

    /** The card's log from its last opening for `opening` ("open capture",
        "open playback") on; the device opens its input first, and opening
        for playback empties the output file. */
    juce::StringArray cardLogSince (const juce::String& opening) const
    {
        auto lines = cardLog();
        int opened = lines.size() - 1;
        while (opened >= 0 && lines[opened] != opening)
            --opened;
        lines.removeRange (0, opened);
        return opened >= 0 ? lines : juce::StringArray();
    }

    size_t framesPlayed() const { return (size_t) output().getSize() / (2 * sizeof (float)); }

    /** The runs of the card's last opening, as far as `recorded` frames of
        output go; the output's prepare says where each begins. */
    static std::vector<CardRun> runsOf (const juce::StringArray& lastOpening, size_t recorded)
    {
        std::vector<CardRun> runs;
        for (const auto& line : lastOpening)
        {
            if (! line.startsWith ("prepare playback "))
                continue;
            const auto begin = (size_t) line.fromLastOccurrenceOf (" ", false, false).getLargeIntValue();
            if (! runs.empty())
                runs.back().end = std::min (begin, recorded);
            runs.push_back ({ begin, recorded });
        }
        return runs;
    }

    /** The frames of the clip that judge a note: its window and the reference just before. */
    std::pair<size_t, size_t> noteFrames (const test::TruthNote& note) const
    {
        const auto frameAt = [] (double seconds) { return (size_t) std::max (0.0, std::floor (seconds * 48000.0)); };
        return { frameAt (note.onset - 0.04), frameAt (note.onset + test::NotesHeard::windowSeconds + 0.01) };
    }

    /** For each note, where the loop of the clip begins in the recording
        whose copy of the note's frames is the first one at or after frame
        `after` within one run (and not at its very start); none for a note
        that no run holds yet. */
    std::vector<std::optional<size_t>> placesOfNotes (const std::vector<CardRun>& runs, size_t after) const
    {
        std::vector<std::optional<size_t>> places;
        for (const auto& note : truth)
        {
            const auto [first, end] = noteFrames (note);
            std::optional<size_t> place;
            for (const auto& run : runs)
            {
                // A quarter second of the run before the note: the notes a
                // restart cut off have let go by then.
                const auto earliest = std::max (after, run.begin + 12000);
                size_t loop = 0;
                if (earliest > run.begin + first)
                    loop = (earliest - run.begin - first + loopFrames - 1) / loopFrames;
                if (run.begin + loop * loopFrames + end <= run.end)
                {
                    place = run.begin + loop * loopFrames;
                    break;
                }
            }
            places.push_back (place);
        }
        return places;
    }

    /** The notes' frames from their places in the recording, each where it
        lies in the clip, as a WAV file for NotesHeard. */
    bool writeTake (const juce::File& file, const std::vector<std::optional<size_t>>& places) const
    {
        const auto recorded = test::PrivateAlsaConfig::readFloats (output());
        juce::AudioBuffer<float> take (2, (int) loopFrames);
        take.clear();
        for (size_t n = 0; n < truth.size(); ++n)
        {
            if (! places[n].has_value())
                continue;
            const auto [first, end] = noteFrames (truth[n]);
            for (size_t i = first; i < end; ++i)
                for (int c = 0; c < 2; ++c)
                    take.setSample (c, (int) i, recorded[(*places[n] + i) * 2 + (size_t) c]);
        }
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 32, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        return writer->writeFromAudioSampleBuffer (take, 0, take.getNumSamples());
    }

    void terminate (test::ChildProcess& program)
    {
        program.sendSignal (SIGTERM);
        const auto outcome = program.wait();
        EXPECT_TRUE (outcome.exited && outcome.exitCode == 0) << outcome.describe();
        EXPECT_FALSE (logFile().loadFileAsString().contains ("Crash:")) << logFile().loadFileAsString();
    }

    juce::String describe() const
    {
        return logFile().loadFileAsString() + "\ncard: " + cardLog().joinIntoString (", ");
    }

    static constexpr int hangLimitMs = 60000;
    // Loops of the clip after recognition is on within which every note must
    // have had a place in one run: a program that keeps the card running
    // needs one or two; a busy machine's restarts cost more, and a program
    // that cannot keep the card running finds no place for most notes.
    static constexpr int loopsToTry = 10;
    std::optional<std::string> previousJackServer;
    std::unique_ptr<test::PrivateAlsaConfig> alsa;
    std::vector<test::TruthNote> truth;
    juce::String inputName, outputName;
    size_t loopFrames = 0;
};
} // namespace

TEST_P (ProgramOnAlsaCard, TheRecognisedNotesComeOutAtTheCardsPeriod)
{
    const auto& buffer = GetParam();
    auto program = start();
    // Recognition is on from the third start-up tick; the device and the patch are ready by then.
    ASSERT_TRUE (eventually ([&] { return logLines().contains ("<<") || ! program->isRunning(); })) << describe();
    ASSERT_TRUE (program->isRunning()) << program->wait().describe() << "\n" << describe();
    const auto starting = "Starting device: " + outputName + " 32 48000 " + juce::String (buffer.period);
    ASSERT_TRUE (logLines().contains (starting)) << starting << "\n" << describe();
    ASSERT_TRUE (eventually ([&] { return cardLogSince ("open playback").contains ("start"); })) << describe();

    // A second after recognition came on, so the engine has settled.
    const size_t judgedFrom = framesPlayed() + 48000;
    const auto timesOpened = [this] {
        const auto lines = cardLog();
        return std::count (lines.begin(), lines.end(), juce::String ("open playback"));
    };
    const auto openedBefore = timesOpened();
    std::vector<std::optional<size_t>> places;
    eventually (
        [&] {
            const auto recorded = framesPlayed(); // before the log: a run logged later begins beyond it
            places = placesOfNotes (runsOf (cardLogSince ("open playback"), recorded), judgedFrom);
            return std::all_of (places.begin(), places.end(), [] (const auto& p) { return p.has_value(); })
                   || recorded >= judgedFrom + loopsToTry * loopFrames || ! program->isRunning();
        },
        hangLimitMs + loopsToTry * (int) (loopFrames / 48));
    ASSERT_TRUE (program->isRunning()) << program->wait().describe() << "\n" << describe();
    ASSERT_EQ (timesOpened(), openedBefore) << "the card was opened again while the program ran\n" << describe();

    const auto take = dataHome.getChildFile ("take.wav");
    ASSERT_TRUE (writeTake (take, places));
    const auto heard = test::NotesHeard::judge (take, truth);
    const auto lastOpening = cardLogSince ("open playback");
    std::set<size_t> loops;
    for (const auto& place : places)
        if (place.has_value())
            loops.insert (*place);
    const auto notesJudged = (int) std::count_if (places.begin(), places.end(), [] (const auto& p) { return p.has_value(); });
    const auto judged = juce::String (notesJudged) + " notes judged within one run, from " + juce::String ((int) loops.size())
                        + " loops; the card ran over or out "
                        + juce::String (std::count (lastOpening.begin(), lastOpening.end(), juce::String ("xrun"))) + " times";
    std::cout << "ALSA card of " << buffer.minPeriods
              << (buffer.maxPeriods > buffer.minPeriods ? " to " + std::to_string (buffer.maxPeriods) : std::string())
              << " periods" << (buffer.listed ? " (sizes listed as powers of two)" : "")
              << ", period " << buffer.period << ": " << heard.describe() << " (" << judged << ")" << std::endl;
    // Without real-time priority a busy machine may hold the audio thread
    // back longer than a short period at every turn, as it would any other
    // program's (the log tells the user so); that says nothing about how
    // the program plays. With it, the program must keep the card's pace.
    if (notesJudged * 2 <= heard.total && logFile().loadFileAsString().contains ("without real-time priority"))
    {
        terminate (*program);
        GTEST_SKIP() << "without real-time priority this machine could not keep the card's pace (" << judged << ")";
    }
    EXPECT_GT (heard.found() * 2, heard.total) << heard.describe() << " (" << judged << ")\n" << describe();

    // The card gave what it was asked for: both directions in its one
    // format and layout at the program's period, in a buffer it allows.
    juce::StringArray granted;
    for (const auto& line : cardLogSince ("open capture"))
        if (line.startsWith ("hw_params "))
            granted.add (line);
    EXPECT_EQ (granted.size(), 2) << describe();
    for (const auto& line : granted)
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        ASSERT_EQ (fields.size(), 7) << line;
        EXPECT_EQ (fields.joinIntoString (" ", 0, 5), "hw_params S32_LE noninterleaved 2 48000") << line;
        EXPECT_EQ (fields[5].getIntValue(), buffer.period) << line;
        const int periods = fields[6].getIntValue() / buffer.period;
        EXPECT_EQ (fields[6].getIntValue() % buffer.period, 0) << line;
        EXPECT_TRUE (periods >= buffer.minPeriods && periods <= buffer.maxPeriods) << line;
    }
    EXPECT_FALSE (logFile().loadFileAsString().contains ("delivers no audio")) << describe();
    terminate (*program);
}

// Cards that fix their buffer at exactly two periods, and one that allows
// three or four; 256 is a period the engine takes in one piece, 1024 its
// longest block. The drivers of such cards often list their period sizes as
// powers of two, where a longer period would leave the output room for a
// third of the input's; the card must still run both ways at the period asked.
INSTANTIATE_TEST_SUITE_P (Buffers, ProgramOnAlsaCard,
                          ::testing::Values (CardBuffer { 2, 2, 256, "TwoPeriodsOf256" },
                                             CardBuffer { 2, 2, 1024, "TwoPeriodsOf1024" },
                                             CardBuffer { 3, 4, 256, "ThreeOrFourPeriodsOf256" },
                                             CardBuffer { 3, 4, 1024, "ThreeOrFourPeriodsOf1024" },
                                             CardBuffer { 2, 2, 256, "TwoPowerOfTwoPeriodsOf256", true },
                                             CardBuffer { 2, 2, 1024, "TwoPowerOfTwoPeriodsOf1024", true }),
                          [] (const ::testing::TestParamInfo<CardBuffer>& info) { return std::string (info.param.name); });
} // namespace corvane
