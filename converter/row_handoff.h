#pragma once
// Rows of a picture handed from the thread that makes them to one that takes them on.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace converter {

/// The rows of a picture done so far, from the thread that makes them (mapping them to a palette)
/// to one that takes them on (compressing them). The count goes up with every row; a taker that
/// caught up waits until a batch of rows more is done, the last row, or the maker stopped.
class RowHandOff {
  public:
    /// A taker that caught up is woken about this many pixels at a time.
    static constexpr std::size_t kWakePixels = 8192;
    /// How long a taker that caught up waits awake before it sleeps.
    static constexpr std::chrono::microseconds kAwake{500};

    explicit RowHandOff(std::uint32_t width)
        : wakeRows_(static_cast<std::uint32_t>(std::max<std::size_t>(1, kWakePixels / width))) {}

    /// The making side: `rows` rows of `height` are done, the picture's indices at `indices`.
    void Done(const std::uint8_t* indices, std::uint32_t rows, std::uint32_t height) {
        indices_.store(indices, std::memory_order_relaxed);
        rows_.store(rows, std::memory_order_release);
        if (rows % wakeRows_ == 0 || rows == height) {
            // A taker checks the count under the lock before it sleeps, so it either sees the
            // rows or is asleep by now.
            const std::lock_guard<std::mutex> lock(mutex_);
            if (waiting_) {
                more_.notify_one();
            }
        }
    }
    /// The making failed: no more rows come.
    void Stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
            stopping_.store(true, std::memory_order_relaxed);
        }
        more_.notify_one();
    }
    /// The taking side: the indices once row y is done, or nullptr once the making stopped short
    /// of it. `awake`: a taker on a processor of its own waits a while awake first, since the
    /// rows come soon and a wake-up takes longer on some machines.
    const std::uint8_t* WaitFor(std::uint32_t y, bool awake) {
        if (awake && rows_.load(std::memory_order_acquire) <= y) {
            const auto until = std::chrono::steady_clock::now() + kAwake;
            while (rows_.load(std::memory_order_acquire) <= y &&
                   !stopping_.load(std::memory_order_relaxed) &&
                   std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            }
        }
        if (rows_.load(std::memory_order_acquire) <= y) {
            std::unique_lock<std::mutex> lock(mutex_);
            waiting_ = true;
            more_.wait(lock, [&] { return stopped_ || rows_.load(std::memory_order_acquire) > y; });
            waiting_ = false;
            if (rows_.load(std::memory_order_acquire) <= y) {
                return nullptr;
            }
        }
        return indices_.load(std::memory_order_relaxed);
    }

  private:
    const std::uint32_t wakeRows_;
    std::atomic<std::uint32_t> rows_{0};
    std::atomic<const std::uint8_t*> indices_{nullptr};
    std::mutex mutex_;
    std::condition_variable more_;
    bool waiting_ = false;
    bool stopped_ = false;
    std::atomic<bool> stopping_{false};  // stopped_, for waiting awake without the lock
};

}  // namespace converter
