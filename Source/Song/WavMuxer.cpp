/*
 * Records the first channel of the audio blocks to a mono 16-bit WAV file. The audio thread's
 * writeAudio copies samples into a lock-free FIFO; when a block cannot be queued, it becomes a gap
 * whose position and length go through a second FIFO. A writer thread polls and drains both FIFOs,
 * writing silence for each gap so the file keeps the song's timing. finish stops the thread,
 * drains what remains and closes the file, after which readRecording plays the file back.
 * drainLock allows one drain at a time, and emptyHeader lets the header be rebuilt by hand after a
 * failed write.
 */
#include "Song/WavMuxer.h"

#include "Song/RecordingFiles.h"

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace corvane
{
namespace
{
constexpr size_t streamBufferBytes = 16384;
constexpr size_t silenceChunk = 4096;

// One slot more than the wanted seconds, since juce::AbstractFifo holds one sample fewer than its
// size; a rate below 1 counts as 1.
int fifoSizeFor (double sampleRate) { return juce::roundToInt (juce::jmax (1.0, sampleRate) * WavMuxer::fifoSeconds) + 1; }

/** Hands what the operating system holds of the file to the disk. */
bool syncToDisk (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync (fd) == 0;
    ::close (fd);
    return ok;
}

// Writes the value low byte first, as WAV headers require: 0x12345678 becomes the bytes 78 56 34
// 12.
void putLittleEndian32 (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
{
    for (size_t i = 0; i < 4; ++i)
        block[offset + i] = (char) ((value >> (8 * i)) & 0xff);
}
} // namespace

class WavMuxer::WriterThread : public juce::Thread
{
public:
    explicit WriterThread (WavMuxer& m) : juce::Thread ("Recording writer"), muxer (m) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            wait (pollMilliseconds);
            // While stalled, polls pass without draining, so samples pile up in the FIFO.
            if (! muxer.stalled.load())
                muxer.drain();
        }
    }

private:
    WavMuxer& muxer;
};

WavMuxer::Ptr WavMuxer::create (const juce::File& folder, double sampleRate, Log log)
{
    auto fail = [&log] (const juce::File& path) {
        if (log)
            log ("Could not start recording: " + path.getFullPathName());
        return Ptr();
    };

    const auto file = RecordingFiles::reserveWavFile (folder);
    // When no free file name is found, the log names the first candidate in the folder.
    if (file == juce::File())
        return fail (folder.getChildFile (RecordingFiles::wavFileName (1)));

    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);
    if (stream->failedToOpen())
    {
        file.deleteFile();
        return fail (file);
    }

    juce::WavAudioFormat format;
    auto& streamRef = *stream;
    // One channel at 16 bits; on failure the stream is still owned here and is closed before its
    // file is deleted.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 1, 16, {}, 0));
    if (writer == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return fail (file);
    }
    // streamRef stays valid while the writer lives and is used for the status checks after
    // flushes.
    stream.release(); // the writer owns it now

    // The empty file is already a complete WAV.
    if (! writer->flush() || streamRef.getStatus().failed())
    {
        writer.reset();
        file.deleteFile();
        return fail (file);
    }

    Ptr muxer (new WavMuxer (file, sampleRate, std::move (log), std::move (writer), streamRef));
    // Right after the flush the file holds only the header, so this copies it for
    // rewriteHeaderForDataOnDisk.
    if (! file.loadFileAsData (muxer->emptyHeader))
    {
        muxer->finish();
        file.deleteFile();
        return fail (file);
    }
    if (! muxer->thread->startThread())
    {
        muxer->finish();
        file.deleteFile();
        return fail (file);
    }
    return muxer;
}

WavMuxer::WavMuxer (const juce::File& f, double rate, Log l, std::unique_ptr<juce::AudioFormatWriter> w,
                    juce::FileOutputStream& s)
    : file (f),
      sampleRate (rate),
      log (std::move (l)),
      writer (std::move (w)),
      stream (s),
      silence (silenceChunk, 0.0f),
      fifoBuffer ((size_t) fifoSizeFor (rate), 0.0f),
      fifo (fifoSizeFor (rate)),
      thread (std::make_unique<WriterThread> (*this))
{
}

WavMuxer::~WavMuxer() { finish(); }

void WavMuxer::writeAudio (const float* const* channels, int numChannels, int numSamples, bool, bool, int, int,
                           const VorlanFrame&, int)
{
    if (numSamples <= 0)
        return;

    // finish waits until no block is inside; a block that starts after it
    // sees the flag cleared and leaves.
    writersInside.fetch_add (1);
    if (recording.load())
    {
        if (! writeFailed.load (std::memory_order_relaxed))
        {
            if (channels != nullptr && numChannels > 0 && channels[0] != nullptr)
                push (channels[0], numSamples);
            else
                pendingGap += numSamples;
        }
        // Counts every recorded sample, whether queued, dropped or gapped, and also after a write
        // failure.
        samplesWritten.fetch_add (numSamples);
    }
    writersInside.fetch_sub (1);
}

void WavMuxer::push (const float* samples, int numSamples) noexcept
{
    // A pending gap needs a free gap slot, since it must be queued before these samples.
    const bool gapFits = pendingGap == 0 || gapFifo.getFreeSpace() > 0;
    if (! gapFits || fifo.getFreeSpace() < numSamples)
    {
        // A dropped block widens the gap: a 512-sample block with 300 free slots adds 512 to
        // pendingGap and to samplesDropped.
        pendingGap += numSamples;
        samplesDropped.fetch_add (numSamples);
        return;
    }

    // The gap goes first: the writer must see it before the samples behind it.
    if (pendingGap > 0)
    {
        const auto scope = gapFifo.write (1);
        // The gap is placed at samplesPushed, the count of samples queued before it, which drain
        // compares with samplesRead.
        gaps[(size_t) scope.startIndex1] = { samplesPushed, pendingGap };
        pendingGap = 0;
    }

    const auto scope = fifo.write (numSamples);
    // The second copy takes what wrapped past the buffer's end; it is empty when nothing wrapped.
    std::copy (samples, samples + scope.blockSize1, fifoBuffer.data() + scope.startIndex1);
    std::copy (samples + scope.blockSize1, samples + numSamples, fifoBuffer.data() + scope.startIndex2);
    samplesPushed += numSamples;
}

void WavMuxer::drain()
{
    const juce::ScopedLock lock (drainLock);
    if (writer == nullptr)
        return;

    bool ok = ! writeFailed.load();
    while (ok)
    {
        // Count the samples first: a gap placed before them is then visible too.
        const int ready = fifo.getNumReady();
        juce::int64 nextGap = -1;
        while (ok && gapFifo.getNumReady() > 0)
        {
            int start1, size1, start2, size2;
            gapFifo.prepareToRead (1, start1, size1, start2, size2);
            const auto gap = gaps[(size_t) start1];
            // A gap further on halts gap handling; the samples before it are written first.
            if (gap.position != samplesRead)
            {
                nextGap = gap.position;
                break;
            }
            ok = writeSilence (gap.length);
            gapFifo.finishedRead (1);
        }

        // With samplesRead 1000, a gap at 1500 and 800 samples ready, 500 are written, and the
        // next round writes the gap.
        const int count = nextGap >= 0 ? (int) juce::jmin ((juce::int64) ready, nextGap - samplesRead) : ready;
        // Nothing ready and no gap at this position ends the drain.
        if (! ok || count == 0)
            break;

        const auto scope = fifo.read (count);
        ok = writeSamples (fifoBuffer.data() + scope.startIndex1, scope.blockSize1)
             && writeSamples (fifoBuffer.data() + scope.startIndex2, scope.blockSize2);
        samplesRead += count;
    }

    // JUCE's flush does not report a failed buffer write itself; the
    // stream's status does.
    ok = ok && writer->flush() && stream.getStatus().wasOk();
    // Once writing has failed, later drains write nothing, so only the first failure rewrites the
    // header.
    if (! ok && ! writeFailed.load())
    {
        writeFailed.store (true);
        rewriteHeaderForDataOnDisk();
    }
}

bool WavMuxer::rewriteHeaderForDataOnDisk()
{
    // After a failed write the stream refuses the framework's header writes
    // but not their zero padding, which lands on the header: the header is
    // written here instead, the empty file's with the sizes of what is on disk.
    const auto headerSize = (juce::int64) emptyHeader.getSize();
    // Data is counted in whole 16-bit samples: with a 44-byte header and a 10045-byte file, 10000
    // bytes count.
    const auto dataBytes = (file.getSize() - headerSize) & ~(juce::int64) 1;
    // A header shorter than 8 bytes has no room for both size fields, and both sizes must fit in
    // 32 bits.
    if (headerSize < 8 || dataBytes < 0 || headerSize + dataBytes > (juce::int64) 0xffffffff)
        return false;

    auto header = emptyHeader;
    // Offset 4 holds the RIFF size, which is the file's length minus 8; the header's last four
    // bytes hold the data chunk's size.
    putLittleEndian32 (header, 4, (juce::uint32) (headerSize - 8 + dataBytes));
    putLittleEndian32 (header, (size_t) headerSize - 4, (juce::uint32) dataBytes);

    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Written at offset 0 through a separate descriptor, apart from the writer's stream position.
    const bool ok = ::pwrite (fd, header.getData(), header.getSize(), 0) == (ssize_t) header.getSize();
    ::close (fd);
    return ok;
}

bool WavMuxer::writeSamples (const float* samples, int numSamples)
{
    return numSamples <= 0 || writer->writeFromFloatArrays (&samples, 1, numSamples);
}

bool WavMuxer::writeSilence (juce::int64 numSamples)
{
    while (numSamples > 0)
    {
        // 10000 samples go in chunks of 4096, 4096 and 1808.
        const int n = (int) juce::jmin (numSamples, (juce::int64) silence.size());
        if (! writeSamples (silence.data(), n))
            return false;
        numSamples -= n;
    }
    return true;
}

void WavMuxer::update() { reportProblems(); }

void WavMuxer::reportProblems()
{
    if (! log)
        return;

    const auto dropped = samplesDropped.load();
    // Only the samples dropped since the last report are logged.
    if (dropped > droppedReported)
    {
        log ("Recording: dropped " + juce::String (dropped - droppedReported) + " samples");
        droppedReported = dropped;
    }
    if (writeFailed.load() && ! failureReported)
    {
        log ("Could not write recording: " + file.getFullPathName());
        failureReported = true;
    }
}

Track::Ptr WavMuxer::finish()
{
    // A second call returns at once, so the destructor after finish does nothing more.
    if (! recording.exchange (false))
        return track;

    // Waits out audio-thread blocks already inside writeAudio before the FIFOs are read for the
    // last time.
    while (writersInside.load() != 0)
        std::this_thread::yield();

    stalled.store (false);
    // With -1, stopThread waits for the poll loop to end, so the last drain below runs alone on
    // this thread.
    thread->stopThread (-1);

    drain();
    {
        const juce::ScopedLock lock (drainLock);
        // Blocks dropped at the very end still take their place.
        if (pendingGap > 0 && ! writeFailed.load() && ! (writeSilence (pendingGap) && writer->flush() && stream.getStatus().wasOk()))
            writeFailed.store (true);
        pendingGap = 0;
        writer.reset(); // completes the header and closes the file
    }
    // After a failure the header is rebuilt only now, once the writer has closed and writes
    // nothing more.
    if (writeFailed.load())
        rewriteHeaderForDataOnDisk();
    if (! syncToDisk (file))
        writeFailed.store (true);

    reportProblems();
    return track;
}

bool WavMuxer::readRecording (float* destination, int count)
{
    // Replay only reads a finished recording.
    if (recording.load() || destination == nullptr || count < 0)
        return false;

    if (replay == nullptr)
    {
        juce::WavAudioFormat format;
        // The reader deletes the stream, and the source deletes the reader.
        auto* reader = format.createReaderFor (file.createInputStream().release(), true);
        if (reader == nullptr)
            return false;
        replay = std::make_unique<juce::AudioFormatReaderSource> (reader, true);
        replay->prepareToPlay (count, sampleRate);
    }

    replayBuffer.setSize (1, count, false, false, true);
    juce::AudioSourceChannelInfo block (&replayBuffer, 0, count);
    // Each call continues where the previous one ended.
    replay->getNextAudioBlock (block);
    std::copy (replayBuffer.getReadPointer (0), replayBuffer.getReadPointer (0) + count, destination);
    samplesReplayed += count;
    return true;
}

void WavMuxer::stallWriterForTests (bool shouldStall)
{
    stalled.store (shouldStall);
    // Taking the lock waits for a drain in progress, so the stall holds once this returns.
    const juce::ScopedLock lock (drainLock); // a running poll ends first
}
} // namespace corvane
