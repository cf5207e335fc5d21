#include <thread>
#include <utility>

#include "converter/helper_thread.h"

namespace converter {

// Windows starts a new thread on an idle processor when there is one.
struct HelperThread::State {
    std::thread thread;
};

HelperThread::HelperThread(std::function<void()> work) : state_(std::make_unique<State>()) {
    state_->thread = std::thread(std::move(work));
}

HelperThread::~HelperThread() {
    Join();
}

bool HelperThread::Apart() const {
    return std::thread::hardware_concurrency() > 1;
}

void HelperThread::Join() {
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
}

}  // namespace converter
