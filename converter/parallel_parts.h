#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace converter {

/// How many parts a loop over `count` items is cut into: `threads` (0 for the machine's
/// processors, at most 8), and fewer so that each part has at least `leastPerPart` items, since
/// starting a thread costs about what a few thousand cheap items do. At least 1.
inline std::size_t PartsFor(std::size_t count, int threads, std::size_t leastPerPart) {
    std::size_t wanted = threads > 0
                             ? static_cast<std::size_t>(threads)
                             : std::min<std::size_t>(std::thread::hardware_concurrency(), 8);
    wanted = std::min(wanted, count / std::max<std::size_t>(leastPerPart, 1));
    return std::max<std::size_t>(wanted, 1);
}

/// Calls work(part, begin, end) for `parts` consecutive ranges that cover [0, count), each on its
/// own thread, the first on the calling one (and any part no thread could be started for), and
/// returns when all are done. An exception thrown by a part is thrown again here (the first part's
/// first).
template <class Work>
void ForEachPart(std::size_t count, std::size_t parts, Work&& work) {
    parts = std::max<std::size_t>(parts, 1);
    auto begin = [&](std::size_t part) { return count * part / parts; };
    std::vector<std::exception_ptr> errors(parts);
    auto run = [&](std::size_t part) {
        try {
            work(part, begin(part), begin(part + 1));
        } catch (...) {
            errors[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(run, part);
        } catch (const std::system_error&) {
            run(part);  // no thread to be had: this one does the part
        }
    }
    run(0);
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

}  // namespace converter
