#include "Application/ControllerFixture.h"
#include "Application/NotesHeard.h"
#include "Engine/Devices/AlsaDeviceType.h"
#include "Support/ChildProcess.h"
#include "Support/PrivateAlsaConfig.h"

#include <csignal>
#include <functional>
#include <iostream>
#include <ostream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace corvane
{
namespace
{
/** A sound card's buffer: how many periods it may hold and the period the
    program asks for (frames). */
struct CardBuffer
{
    int minPeriods, maxPeriods, period;
    const char* name;
};

void PrintTo (const CardBuffer& buffer, std::ostream* out) { *out << buffer.name; }

/** The built program with its window (the suite runs under Xvfb) and its own
    user folder on its own ALSA device, whose PCM ("default" of a private ALSA
    configuration) is the test card shaped like the professional PCI cards:
    32-bit integer samples in one buffer per channel, two channels, 48 kHz
    only, a buffer of the parameter's periods, paced by its clock. The saved
    device state names ALSA, the card and the period; no JACK server answers.
    It plays the built-in "Rhodes" patch: an electric piano and reverb, no
    amp, so the dry bass never reaches the output and sound there is notes
    the program recognised.

    The card's input is a rendered bass clip, over and over; its output file
    records every frame the program plays. Both directions start together and
    move one frame per frame of the card's clock, so output frame i is what
    the program played while input frame i came in, and a loop of the clip
    whose whole length was recorded is judged like the JACK client's takes.
    That holds for one run of the card: a restart after an xrun starts the
    input at the clip's beginning again wherever the output is. */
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
        const auto& buffer = GetParam();
        ASSERT_TRUE (alsa->setDefinitions (test::PrivateAlsaConfig::card (
            "default", "formats \"S32_LE\"\naccess noninterleaved\nchannels 2\nrates \"48000\"\n"
                       "periods_min " + juce::String (buffer.minPeriods) + "\nperiods_max "
                           + juce::String (buffer.maxPeriods) + "\nrealtime true\nloop true\ninfile "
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

    static juce::File clip() { return juce::File (CORVANE_BASS_CLIP_WAV); }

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

    /** Whether the condition came true within the timeout, which only tells
        a hang: a loaded machine may hold a healthy program back for seconds. */
    static bool eventually (const std::function<bool()>& condition, int timeoutMs = hangLimitMs)
    {
        const auto waitStarted = juce::Time::getMillisecondCounter();
        while ((int) (juce::Time::getMillisecondCounter() - waitStarted) < timeoutMs)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return condition();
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

    juce::StringArray cardLogOfLastRun() const { return cardLogSince ("open playback"); }

    /** Whether the card runs its last opening's first run: both directions
        started, and no xrun started them again. */
    bool cardRunsFirstRun() const
    {
        const auto run = cardLogOfLastRun();
        int starts = 0;
        for (const auto& line : run)
            starts += line == "start" ? 1 : 0;
        return starts == 2 && ! run.contains ("xrun");
    }

    size_t framesPlayed() const { return (size_t) output().getSize() / (2 * sizeof (float)); }

    /** Writes the recorded frames [first, first + count) as a WAV file for NotesHeard. */
    static bool writeTake (const juce::File& file, const std::vector<float>& recorded, size_t first, size_t count)
    {
        juce::AudioBuffer<float> take (2, (int) count);
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < count; ++i)
                take.setSample (c, (int) i, recorded[(first + i) * 2 + (size_t) c]);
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
    static constexpr int attempts = 4;
    std::optional<std::string> previousJackServer;
    std::unique_ptr<test::PrivateAlsaConfig> alsa;
    juce::String inputName, outputName;
    size_t loopFrames = 0;
};
} // namespace

TEST_P (ProgramOnAlsaCard, TheRecognisedNotesComeOutAtTheCardsPeriod)
{
    const auto& buffer = GetParam();
    const auto truth = test::readTruth (clip().withFileExtension ("csv").getFullPathName().toStdString());
    ASSERT_FALSE (truth.empty()) << clip().getFullPathName();
    const auto take = dataHome.getChildFile ("take.wav");

    // A busy machine may make the card run over or out; the program then
    // starts its streams again and the recording no longer lines up with the
    // clip, so such an attempt is ended and the program started afresh.
    std::optional<test::NotesHeard> heard;
    for (int attempt = 1; attempt <= attempts && ! heard.has_value(); ++attempt)
    {
        logFile().deleteFile(); // the log of this attempt's program alone
        auto program = start();
        // Recognition is on from the third start-up tick; the device and the patch are ready by then.
        ASSERT_TRUE (eventually ([&] { return logLines().contains ("<<") || ! program->isRunning(); })) << describe();
        ASSERT_TRUE (program->isRunning()) << program->wait().describe() << "\n" << describe();
        const auto starting = "Starting device: " + outputName + " 32 48000 " + juce::String (buffer.period);
        ASSERT_TRUE (logLines().contains (starting)) << starting << "\n" << describe();

        // The first loop that starts after recognition is on.
        ASSERT_TRUE (eventually ([&] { return cardRunsFirstRun() || cardLogOfLastRun().contains ("xrun"); }))
            << describe();
        const auto runLog = cardLog();
        const size_t first = (framesPlayed() / loopFrames + 1) * loopFrames;
        ASSERT_TRUE (eventually ([&] { return framesPlayed() >= first + loopFrames || cardLog() != runLog; },
                                 hangLimitMs + 2 * (int) (loopFrames / 48)))
            << describe();
        if (cardRunsFirstRun() && cardLog() == runLog)
        {
            ASSERT_TRUE (writeTake (take, test::PrivateAlsaConfig::readFloats (output()), first, loopFrames));
            heard = test::NotesHeard::judge (take, truth);
        }
        else
        {
            std::cout << "attempt " << attempt << ": the card was started again ("
                      << cardLogOfLastRun().joinIntoString (", ") << "); again" << std::endl;
        }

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
    ASSERT_TRUE (heard.has_value()) << "the card was started again in every attempt\n" << describe();

    std::cout << "ALSA card of " << buffer.minPeriods
              << (buffer.maxPeriods > buffer.minPeriods ? " to " + std::to_string (buffer.maxPeriods) : std::string())
              << " periods, period " << buffer.period << ": " << heard->describe() << std::endl;
    EXPECT_GT (heard->found() * 2, heard->total) << heard->describe() << "\n" << describe();
}

// Cards that fix their buffer at exactly two periods, and one that allows
// three or four; 256 is a period the engine takes in one piece, 1024 its
// longest block.
INSTANTIATE_TEST_SUITE_P (Buffers, ProgramOnAlsaCard,
                          ::testing::Values (CardBuffer { 2, 2, 256, "TwoPeriodsOf256" },
                                             CardBuffer { 2, 2, 1024, "TwoPeriodsOf1024" },
                                             CardBuffer { 3, 4, 256, "ThreeOrFourPeriodsOf256" },
                                             CardBuffer { 3, 4, 1024, "ThreeOrFourPeriodsOf1024" }),
                          [] (const ::testing::TestParamInfo<CardBuffer>& info) { return std::string (info.param.name); });
} // namespace corvane
