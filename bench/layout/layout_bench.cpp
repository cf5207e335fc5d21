// Times join::PlanLayout for lists of 1000 and 100,000 pictures under several option sets and
// prints a Markdown table: the fastest of several runs, in total and per picture. The sizes are
// random (fixed seed) between 1 and 800 pixels a side, as reduced photographs and icons are.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "join/layout.h"

namespace {

// The fixed seed 42 makes every call return the same sizes, so all option sets and runs see
// identical input. Entries are numbered from 1, and both sides fall in 1 to 800.
std::vector<join::LayoutPicture> RandomPictures(int count) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> side(1, 800);
    std::vector<join::LayoutPicture> pictures;
    pictures.reserve(count);
    for (int entry = 1; entry <= count; ++entry) {
        pictures.push_back({entry, QSize(side(random), side(random))});
    }
    return pictures;
}

// A table label paired with its options. Fields that the designated initialisers below leave out
// keep their defaults.
struct Setting {
    const char* name;
    join::LayoutOptions options;
};

}  // namespace

int main() {
    using join::Alignment;
    using join::Direction;
    const Setting settings[] = {
        {"defaults, side by side", {}},
        {"defaults, stacked", {.direction = Direction::Vertical}},
        {"12 per row, centred, gap 4, margin 8",
         {.alignment = Alignment::Center, .gap = 4, .margin = 8, .perLine = 12}},
        {"12 per column, end, gap 4, margin 8",
         {.direction = Direction::Vertical,
          .alignment = Alignment::End,
          .gap = 4,
          .margin = 8,
          .perLine = 12}},
        {"PNG, 300 per row", {.perLine = 300, .png = true}},
    };
    std::printf("| pictures | options | parts | fastest run (ms) | per picture (ns) |\n");
    std::printf("| --- | --- | --- | --- | --- |\n");
    for (const int count : {1000, 100000}) {
        const std::vector<join::LayoutPicture> pictures = RandomPictures(count);
        // Small lists get 200 runs and large ones 10, which keeps the total time of each row
        // similar.
        const int runs = count <= 1000 ? 200 : 10;
        for (const Setting& setting : settings) {
            // Starting at 1e300 lets the first run always replace it; only the fastest run is
            // kept.
            double best = 1e300;
            size_t parts = 0;
            for (int run = 0; run < runs; ++run) {
                const auto start = std::chrono::steady_clock::now();
                const std::vector<join::LayoutPart> plan =
                    join::PlanLayout(pictures, setting.options);
                const auto end = std::chrono::steady_clock::now();
                best = std::min(best, std::chrono::duration<double>(end - start).count());
                // The part count is taken from the last run. The input and options never change
                // between runs, so any run would do.
                parts = plan.size();
            }
            // Best is in seconds. For example, 0.002 s over 1000 pictures prints 2.000 ms and
            // 2000.0 ns per picture.
            std::printf("| %d | %s | %zu | %.3f | %.1f |\n", count, setting.name, parts, best * 1e3,
                        best * 1e9 / count);
        }
    }
    return 0;
}
