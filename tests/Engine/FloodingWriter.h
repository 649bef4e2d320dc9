#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace corvane::test
{
/** A writer thread that calls `write` as fast as it can until `stop`, or
    until `limit` has passed. A reader that can only finish once the writer
    pauses shows up as `ranOut`, never as a hung test. */
class FloodingWriter
{
public:
    explicit FloodingWriter (std::function<void (int)> write, std::chrono::milliseconds limit = std::chrono::seconds (3))
        : thread ([this, write = std::move (write), limit] {
              const auto end = std::chrono::steady_clock::now() + limit;
              for (int i = 0; ! stopping.load(); ++i)
              {
                  write (i);
                  if (std::chrono::steady_clock::now() > end)
                  {
                      ranOut = true;
                      return;
                  }
              }
          })
    {
    }

    ~FloodingWriter() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    /** True when the writer stopped on its time limit. */
    bool hasRunOut() const noexcept { return ranOut.load(); }

private:
    std::atomic<bool> stopping { false }, ranOut { false };
    std::thread thread;
};
} // namespace corvane::test
