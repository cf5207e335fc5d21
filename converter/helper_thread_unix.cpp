#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>
#include <utility>

#include "converter/helper_thread.h"

namespace converter {

struct HelperThread::State {
    std::function<void()> work;
    pthread_t thread{};
    bool joinable = false;
    bool apart = false;
    cpu_set_t allowed;  // the process's processors, which the thread may use once it runs

    static void* Run(void* self) {
        auto* state = static_cast<State*>(self);
        if (state->apart) {
            // Started apart; from now on the scheduler may move it where there is room, should
            // other work take the processor it was put on.
            pthread_setaffinity_np(pthread_self(), sizeof state->allowed, &state->allowed);
        }
        state->work();
        return nullptr;
    }
};

namespace {

// How many threads of the whole system are running or ready to run, the caller's included, as
// the kernel counts them in /proc/loadavg ("0.42 0.35 0.30 2/114 4242"); 0 when unknown.
int RunnableThreads() {
    const int file = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return 0;
    }
    char text[128];
    const ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    if (got <= 0) {
        return 0;
    }
    text[got] = '\0';
    double averages[3];
    int runnable = 0;
    return std::sscanf(text, "%lf %lf %lf %d/", &averages[0], &averages[1], &averages[2],
                       &runnable) == 4
               ? runnable
               : 0;
}

// The processors the caller may use, into `allowed`, and those of them other than the one it
// runs on, into `apart`; false when there are no others, when other threads keep them all busy
// (a helper put there would wait its turn behind them), or when they cannot be told.
bool OtherProcessors(cpu_set_t& allowed, cpu_set_t& apart) {
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return false;
    }
    const int mine = sched_getcpu();
    if (mine < 0 || mine >= CPU_SETSIZE) {
        return false;
    }
    apart = allowed;
    CPU_CLR(mine, &apart);
    return CPU_COUNT(&apart) > 0 && RunnableThreads() < CPU_COUNT(&allowed);
}

}  // namespace

HelperThread::HelperThread(std::function<void()> work) : state_(std::make_unique<State>()) {
    state_->work = std::move(work);
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "pthread_attr_init");
    }
    cpu_set_t apart;
    const bool placed = OtherProcessors(state_->allowed, apart) &&
                        pthread_attr_setaffinity_np(&attributes, sizeof apart, &apart) == 0;
    state_->apart = placed;
    error = pthread_create(&state_->thread, &attributes, &State::Run, state_.get());
    if (error != 0 && placed) {
        // A placement the system refuses does not keep the work from a thread.
        state_->apart = false;
        error = pthread_create(&state_->thread, nullptr, &State::Run, state_.get());
    }
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "pthread_create");
    }
    state_->joinable = true;
}

HelperThread::~HelperThread() {
    Join();
}

bool HelperThread::Apart() const {
    return state_->apart;
}

void HelperThread::Join() {
    if (state_->joinable) {
        pthread_join(state_->thread, nullptr);
        state_->joinable = false;
    }
}

}  // namespace converter
