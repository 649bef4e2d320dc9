#pragma once

#include "Engine/Player/Recorder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace corvane
{
/** The recorder the program runs: it streams the player's input signal into
    a 16-bit mono WAV file in the "Recordings" folder while it records, so a
    crash or a kill loses at most the last poll's audio.

    The audio thread copies each block into a lock-free FIFO (at least four
    seconds at the file's rate); a writer thread polls it every 50 ms, writes
    what it finds and has the WAV writer bring the header's sizes up to date,
    so the file on disk is a complete WAV of everything written so far. A
    block that does not fit is dropped and counted; the writer puts that many
    zero samples in its place, so positions in the file stay true. A failed
    write stops the writing; update reports drops and failures to the log.

    Threads: create, update, finish, readRecording and the destructor on the
    message thread; writeAudio on the audio thread; the writer thread is the
    muxer's own.
*/
class WavMuxer : public Recorder
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WavMuxer>;
    using Log = std::function<void (const juce::String&)>;

    static constexpr int pollMilliseconds = 50;
    static constexpr double fifoSeconds = 4.0;

    /** A muxer writing to the first free recording name in `folder` at
        `sampleRate` Hz, its writer thread running; null (after logging
        "Could not start recording: " and the path) when the file cannot be
        made. */
    static Ptr create (const juce::File& folder, double sampleRate, Log log);

    ~WavMuxer() override;

    bool recordsInput() const override { return true; }
    juce::String getIdentifier() const override { return "mwav"; }
    juce::int64 getSamplesWritten() const override { return samplesWritten.load(); }

    /** Audio thread: takes channel 0; never locks, allocates or waits. */
    void writeAudio (const float* const* channels, int numChannels, int numSamples, bool, bool, int, int,
                     const VorlanFrame&, int) override;

    /** Message thread, once per engine dispatch: at most one line about new
        drops and one about a failed write. */
    void update() override;

    /** Message thread: stops taking audio, writes what is left, makes the
        file durable and returns the recorded track (no audio block: the
        audio is in getFile()). A second call returns the same track. */
    Track::Ptr finish() override;

    /** After finish: the next `count` samples of the file (silence past its
        end); false before finish or when the file cannot be read. */
    bool readRecording (float* destination, int count) override;

    const juce::File& getFile() const noexcept { return file; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getFifoCapacity() const noexcept { return fifo.getTotalSize() - 1; }
    juce::int64 getSamplesDropped() const noexcept { return samplesDropped.load(); }
    juce::int64 getSamplesReplayed() const noexcept { return samplesReplayed; }

    /** Test hooks: a stalled writer thread takes nothing from the FIFO (it
        returns once a running poll has ended); drainNow writes what waits
        on the calling thread. */
    void stallWriterForTests (bool shouldStall);
    void drainNowForTests() { drain(); }

private:
    class WriterThread;

    WavMuxer (const juce::File& file, double sampleRate, Log log, std::unique_ptr<juce::AudioFormatWriter> writer,
              juce::FileOutputStream& stream);

    void push (const float* samples, int numSamples) noexcept;
    void drain();
    bool writeSamples (const float* samples, int numSamples);
    bool writeSilence (juce::int64 numSamples);
    void reportProblems();
    bool rewriteHeaderForDataOnDisk();

    /** A run of zero samples that replaces dropped blocks, placed before
        the FIFO's sample number `position`. */
    struct Gap
    {
        juce::int64 position = 0;
        juce::int64 length = 0;
    };

    const juce::File file;
    const double sampleRate;
    const Log log;

    // Writer side: the writer thread while recording, finish afterwards.
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream& stream; // owned by writer
    juce::CriticalSection drainLock; // writer thread and message thread only
    std::vector<float> silence;
    juce::MemoryBlock emptyHeader; // the file as made: its header for no samples
    juce::int64 samplesRead = 0;

    // Between the audio thread and the writer.
    std::vector<float> fifoBuffer;
    juce::AbstractFifo fifo;
    std::array<Gap, 64> gaps;
    juce::AbstractFifo gapFifo { (int) std::tuple_size_v<decltype (gaps)> };

    // Audio thread only.
    juce::int64 samplesPushed = 0;
    juce::int64 pendingGap = 0;

    std::atomic<juce::int64> samplesWritten { 0 };
    std::atomic<juce::int64> samplesDropped { 0 };
    std::atomic<int> writersInside { 0 };
    std::atomic<bool> recording { true };
    std::atomic<bool> writeFailed { false };
    std::atomic<bool> stalled { false };

    // Message thread only.
    std::unique_ptr<WriterThread> thread;
    Track::Ptr track { new Track() };
    juce::int64 droppedReported = 0;
    bool failureReported = false;
    std::unique_ptr<juce::AudioFormatReaderSource> replay;
    juce::AudioBuffer<float> replayBuffer;
    juce::int64 samplesReplayed = 0;

    JUCE_DECLARE_NON_COPYABLE (WavMuxer)
};
} // namespace corvane
