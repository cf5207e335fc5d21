#pragma once
// A second thread for work shared with the thread that starts it.

#include <functional>
#include <memory>

namespace converter {

/// Runs `work` on a new thread, placed where the machine allows on another processor than the
/// one starting it: some schedulers queue a new thread behind its busy creator until a processor
/// is balanced over to it, which takes milliseconds, longer than most shared work lasts. Once it
/// runs, the scheduler may move it like any other thread. Joined when the object goes.
class HelperThread {
  public:
    /// Throws std::system_error when no thread can be started.
    explicit HelperThread(std::function<void()> work);
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    /// Waits for the work to end; again does nothing.
    void Join();

    /// Whether the thread was started on another processor than its creator's: only then may it
    /// wait for more work awake (spinning) without taking turns with the creator on one.
    bool Apart() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace converter
