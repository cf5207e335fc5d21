#include "converter/palette_choice.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <queue>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "converter/convert_error.h"
#include "converter/helper_thread.h"
#include "converter/parallel_parts.h"

namespace converter {
namespace {

std::uint8_t Channel(const Rgba& c, int axis) {
    return axis == 0 ? c.r : (axis == 1 ? c.g : c.b);
}

// Pixel count and channel sums of a set of histogram entries.
struct Moments {
    double w = 0, r = 0, g = 0, b = 0;

    void Add(const HistogramEntry& e) {
        const auto c = static_cast<double>(e.count);
        w += c;
        r += c * e.colour.r;
        g += c * e.colour.g;
        b += c * e.colour.b;
    }
    void Add(const Moments& m) {
        w += m.w;
        r += m.r;
        g += m.g;
        b += m.b;
    }
    Rgba Mean() const {
        auto mean = [&](double s) { return static_cast<std::uint8_t>(s / w + 0.5); };
        return Rgba{mean(r), mean(g), mean(b), 255};
    }
};

// How much the error by `metric` falls when two sets of entries get a colour each instead of
// sharing one: the between-set part of their error, from the difference of their means.
double CutGain(const Moments& a, const Moments& b, const ColourMetric& metric) {
    const double dr = a.r / a.w - b.r / b.w;
    const double dg = a.g / a.w - b.g / b.w;
    const double db = a.b / a.w - b.b / b.w;
    const double y =
        ColourMetric::kLumaR * dr + ColourMetric::kLumaG * dg + ColourMetric::kLumaB * db;
    return a.w * b.w / (a.w + b.w) *
           (4096 * (dr * dr + dg * dg + db * db) + metric.lumaWeight * y * y);
}

// Pixel count and channel sums as whole numbers: the k-means passes add one entry at a time, and
// whole numbers add faster than doubles, to the same sums (far below 2^53).
struct WholeMoments {
    std::uint64_t w = 0, r = 0, g = 0, b = 0;

    void Add(const HistogramEntry& e) {
        w += e.count;
        r += e.count * e.colour.r;
        g += e.count * e.colour.g;
        b += e.count * e.colour.b;
    }
    void Add(const WholeMoments& m) {
        w += m.w;
        r += m.r;
        g += m.g;
        b += m.b;
    }
    Moments AsDoubles() const {
        return Moments{static_cast<double>(w), static_cast<double>(r), static_cast<double>(g),
                       static_cast<double>(b)};
    }
    Rgba Mean() const { return AsDoubles().Mean(); }
    // `from` moved `relax` times as far as to the mean, rounded and kept inside the colour cube.
    Rgba Past(const Rgba& from, double relax) const {
        const double count = static_cast<double>(w);
        auto channel = [&](std::uint64_t sum, std::uint8_t at) {
            const double v = at + relax * (static_cast<double>(sum) / count - at);
            return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
        };
        return Rgba{channel(r, from.r), channel(g, from.g), channel(b, from.b), 255};
    }
};

// A range of histogram entries and its best cut: entries whose channel `axis` is at most `cut`
// go to one side. `gain` is how much the cut lowers the squared error.
struct Box {
    std::size_t begin = 0, end = 0;
    Moments moments;
    double gain = 0;
    int axis = -1;
    int cut = 0;
    bool operator<(const Box& other) const { return gain < other.gain; }
};

// The moments of a box's entries by value of each channel. Whole numbers: a run of entries
// with the same value adds into one slot, and whole numbers do not wait on each other's
// rounding the way doubles do; the sums are exact either way.
using ByValue = std::array<std::array<WholeMoments, 256>, 3>;

// `byValue` is room for the counts, its contents left over from earlier boxes.
Box MakeBox(const std::vector<HistogramEntry>& entries, std::size_t begin, std::size_t end,
            const ColourMetric& metric, ByValue& byValue) {
    Box box{begin, end, {}, 0, -1, 0};
    // Each channel's range first: a cut outside it leaves one side empty, so only the values
    // inside are counted and tried.
    int lo[3] = {255, 255, 255};
    int hi[3] = {0, 0, 0};
    for (std::size_t i = begin; i < end; ++i) {
        const Rgba& c = entries[i].colour;
        lo[0] = std::min<int>(lo[0], c.r);
        hi[0] = std::max<int>(hi[0], c.r);
        lo[1] = std::min<int>(lo[1], c.g);
        hi[1] = std::max<int>(hi[1], c.g);
        lo[2] = std::min<int>(lo[2], c.b);
        hi[2] = std::max<int>(hi[2], c.b);
    }
    for (int axis = 0; axis < 3; ++axis) {
        auto& counts = byValue[static_cast<std::size_t>(axis)];
        std::fill(counts.begin() + lo[axis], counts.begin() + hi[axis] + 1, WholeMoments{});
    }
    for (std::size_t i = begin; i < end; ++i) {
        const HistogramEntry& e = entries[i];
        byValue[0][e.colour.r].Add(e);
        byValue[1][e.colour.g].Add(e);
        byValue[2][e.colour.b].Add(e);
    }
    WholeMoments total;
    for (int v = lo[0]; v <= hi[0]; ++v) {
        total.Add(byValue[0][static_cast<std::size_t>(v)]);
    }
    box.moments = total.AsDoubles();
    for (int axis = 0; axis < 3; ++axis) {
        const auto& counts = byValue[static_cast<std::size_t>(axis)];
        WholeMoments below;
        for (int v = lo[axis]; v < hi[axis]; ++v) {
            below.Add(counts[static_cast<std::size_t>(v)]);
            if (below.w == 0 || below.w == total.w) {
                continue;
            }
            const WholeMoments above{total.w - below.w, total.r - below.r, total.g - below.g,
                                     total.b - below.b};
            const double gain = CutGain(below.AsDoubles(), above.AsDoubles(), metric);
            if (gain > box.gain) {
                box.gain = gain;
                box.axis = axis;
                box.cut = v;
            }
        }
    }
    return box;
}

// Greedy cuts of the colour space into `colours` boxes. Returns the box means; `assigned` gets
// the box of each entry (the entries are reordered box by box).
std::vector<Rgba> CutIntoBoxes(std::vector<HistogramEntry>& entries, int colours,
                               const ColourMetric& metric, std::vector<int>& assigned) {
    std::priority_queue<Box> open;
    std::vector<Box> done;
    auto byValue = std::make_unique<ByValue>();
    open.push(MakeBox(entries, 0, entries.size(), metric, *byValue));
    while (!open.empty() && static_cast<int>(open.size() + done.size()) < colours) {
        const Box box = open.top();
        open.pop();
        if (box.axis < 0) {  // a single colour: nothing to cut
            done.push_back(box);
            continue;
        }
        const auto middle = std::partition(
            entries.begin() + static_cast<std::ptrdiff_t>(box.begin),
            entries.begin() + static_cast<std::ptrdiff_t>(box.end),
            [&](const HistogramEntry& e) { return Channel(e.colour, box.axis) <= box.cut; });
        const auto split = static_cast<std::size_t>(middle - entries.begin());
        open.push(MakeBox(entries, box.begin, split, metric, *byValue));
        open.push(MakeBox(entries, split, box.end, metric, *byValue));
    }
    for (; !open.empty(); open.pop()) {
        done.push_back(open.top());
    }
    std::vector<Rgba> palette;
    assigned.assign(entries.size(), 0);
    for (const Box& box : done) {
        std::fill(assigned.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  assigned.begin() + static_cast<std::ptrdiff_t>(box.end),
                  static_cast<int>(palette.size()));
        palette.push_back(box.moments.Mean());
    }
    return palette;
}

// For each palette colour, the other colours that can be nearer than it to some histogram entry
// it holds, nearest first, each packed as its distance times 256 plus its index, so that a plain
// sort orders them. An entry at distance d from its colour can only be nearer to a colour within
// 4 d of it (the distance is a squared norm), so each list holds the colours within four times
// the farthest distance of the colour's entries; most lists are short, and sorting only those is
// what keeps a k-means pass cheap at 256 colours. The distances between colours are kept from
// one pass to the next: only those of the colours that moved are computed again.
class Neighbours {
  public:
    explicit Neighbours(std::size_t k)
        : k_(k),
          r_(k),
          g_(k),
          b_(k),
          known_(k),
          distance_(new int[k * k]),
          start_(k + 1, 0),
          closest_(k, kFar),
          list_(new std::uint64_t[k * k]) {}

    // `farthest[a]`: the greatest distance from colour a to an entry it holds.
    void Update(const std::vector<Rgba>& palette, const ColourMetric& metric,
                const std::vector<std::int64_t>& farthest) {
        std::vector<std::size_t> moved, kept;
        for (std::size_t a = 0; a < k_; ++a) {
            if (first_ || !(palette[a] == known_[a])) {
                known_[a] = palette[a];
                r_[a] = palette[a].r;
                g_[a] = palette[a].g;
                b_[a] = palette[a].b;
                moved.push_back(a);
            } else {
                kept.push_back(a);
            }
        }
        first_ = false;
        for (const std::size_t a : moved) {
            int* row = distance_.get() + a * k_;
            DistanceRow(a, metric.lumaWeight, row);
            // A colour is not its own neighbour: no distance reaches the largest int.
            row[a] = kSelf;
            // The rows of the other colours that moved are computed whole.
            for (const std::size_t c : kept) {
                distance_[c * k_ + a] = row[c];
            }
        }
        std::size_t size = 0;
        for (std::size_t a = 0; a < k_; ++a) {
            const int* row = distance_.get() + a * k_;
            // Every distance is below kSelf, so a reach beyond it takes every other colour. A
            // colour at exactly four times the distance can tie with this one, and is taken.
            const int reach = static_cast<int>(std::min<std::int64_t>(4 * farthest[a] + 1, kSelf));
            const std::size_t begin = size;
            std::uint64_t* list = list_.get();
            auto take = [&](std::size_t c) {
                list[size] = static_cast<std::uint64_t>(row[c]) << 8 | c;
                size += row[c] < reach ? 1 : 0;
            };
            int closest = kSelf;
            std::size_t c = 0;
#if defined(__SSE2__)
            // Four distances at a time: the least so far, and whether any is in reach (most
            // are not, and a block of four out of reach adds nothing).
            const __m128i within = _mm_set1_epi32(reach);
            __m128i least = _mm_set1_epi32(kSelf);
            for (; c + 4 <= k_; c += 4) {
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c));
                const __m128i less = _mm_cmplt_epi32(d, least);
                least = _mm_or_si128(_mm_and_si128(less, d), _mm_andnot_si128(less, least));
                if (_mm_movemask_epi8(_mm_cmplt_epi32(d, within)) != 0) {
                    for (std::size_t j = 0; j < 4; ++j) {
                        take(c + j);
                    }
                }
            }
            alignas(16) int lanes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), least);
            closest = std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3]));
#endif
            for (; c < k_; ++c) {
                closest = std::min(closest, row[c]);
                take(c);
            }
            closest_[a] = closest;
            std::sort(list + begin, list + size);
            start_[a + 1] = size;
        }
    }
    /// The distance from colour a to the nearest other colour.
    std::int64_t Closest(std::size_t a) const {
        return closest_[a];
    }
    const std::uint64_t* Begin(std::size_t a) const {
        return list_.get() + start_[a];
    }
    const std::uint64_t* End(std::size_t a) const {
        return list_.get() + start_[a + 1];
    }

  private:
    static constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max();
    static constexpr int kSelf = std::numeric_limits<int>::max();

    // The distances from colour a to every colour, by ColourMetric::Distance: differences and
    // luma fit in 16 bits, and their squares and the sum in 31.
    void DistanceRow(std::size_t a, int weight, int* row) const {
        const std::int16_t r = r_[a], g = g_[a], b = b_[a];
        std::size_t c = 0;
#if defined(__SSE2__)
        // Eight colours at a time, each square summed in pairs by one multiply-add, and the luma
        // term's weight (0 to 4) split in two that keep `weight` times the luma within 16 bits.
        const __m128i vr = _mm_set1_epi16(r), vg = _mm_set1_epi16(g), vb = _mm_set1_epi16(b);
        const __m128i lumaR = _mm_set1_epi16(ColourMetric::kLumaR);
        const __m128i lumaG = _mm_set1_epi16(ColourMetric::kLumaG);
        const __m128i lumaB = _mm_set1_epi16(ColourMetric::kLumaB);
        const int half = std::min(weight, 2);
        const __m128i first = _mm_set1_epi16(static_cast<std::int16_t>(half));
        const __m128i second = _mm_set1_epi16(static_cast<std::int16_t>(weight - half));
        const __m128i zero = _mm_setzero_si128();
        for (; c + 8 <= k_; c += 8) {
            const __m128i dr = _mm_sub_epi16(Load8(r_.data() + c), vr);
            const __m128i dg = _mm_sub_epi16(Load8(g_.data() + c), vg);
            const __m128i db = _mm_sub_epi16(Load8(b_.data() + c), vb);
            const __m128i y =
                _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(dr, lumaR), _mm_mullo_epi16(dg, lumaG)),
                              _mm_mullo_epi16(db, lumaB));
            const __m128i y1 = _mm_mullo_epi16(y, first), y2 = _mm_mullo_epi16(y, second);
            auto half4 = [&](__m128i rg, __m128i b0, __m128i yy, __m128i wy) {
                const __m128i squares =
                    _mm_add_epi32(_mm_madd_epi16(rg, rg), _mm_madd_epi16(b0, b0));
                return _mm_add_epi32(_mm_slli_epi32(squares, 12), _mm_madd_epi16(yy, wy));
            };
            const __m128i low = half4(_mm_unpacklo_epi16(dr, dg), _mm_unpacklo_epi16(db, zero),
                                      _mm_unpacklo_epi16(y, y), _mm_unpacklo_epi16(y1, y2));
            const __m128i high = half4(_mm_unpackhi_epi16(dr, dg), _mm_unpackhi_epi16(db, zero),
                                       _mm_unpackhi_epi16(y, y), _mm_unpackhi_epi16(y1, y2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c + 4), high);
        }
#endif
        for (; c < k_; ++c) {
            const auto dr = static_cast<std::int16_t>(r_[c] - r);
            const auto dg = static_cast<std::int16_t>(g_[c] - g);
            const auto db = static_cast<std::int16_t>(b_[c] - b);
            const auto y = static_cast<std::int16_t>(
                ColourMetric::kLumaR * dr + ColourMetric::kLumaG * dg + ColourMetric::kLumaB * db);
            row[c] = 4096 * (dr * dr + dg * dg + db * db) + weight * (y * y);
        }
    }
#if defined(__SSE2__)
    static __m128i Load8(const std::int16_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
#endif

    std::size_t k_;
    std::vector<std::int16_t> r_, g_, b_;  // the colours' channels side by side, for the rows
    std::vector<Rgba> known_;              // the colours the distances are of
    bool first_ = true;
    // k x k, each row written in full before it is read: left uninitialised, not zeroed.
    std::unique_ptr<int[]> distance_;
    std::vector<std::size_t> start_;
    std::vector<std::int64_t> closest_;
    std::unique_ptr<std::uint64_t[]> list_;  // the lists one after the other, at most k x k
};

// The distance between two colours by the metric, their luma given: luma is linear, so the luma
// of their difference is the difference of theirs, which each pass finds once per colour.
inline int DistanceByLuma(const Rgba& a, int lumaA, const Rgba& b, int lumaB,
                          const ColourMetric& metric) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    const int y = lumaA - lumaB;
    return 4096 * (dr * dr + dg * dg + db * db) + metric.lumaWeight * y * y;
}

int LumaOf(const Rgba& c) {
    return ColourMetric::Luma(c.r, c.g, c.b);
}

// The palette colour nearest to c, searched outwards from colour `from`: a colour nearer to c
// than `from` is lies within twice their distance of `from`, so the search stops there. The
// distance is a squared norm, so when c lies within less than half the way from `from` to its
// nearest neighbour, no other colour is as near and nothing is searched. Once a colour at distance
// e from c is found, a colour as near lies within (sqrt(d) + sqrt(e))^2 of `from`, d the distance
// from c to `from`, and the search stops there instead. `distance` is d, and gets the distance to
// the colour returned. `lumaC` and `luma` are the luma of c and of the palette's colours.
int NearestFrom(const Rgba& c, int lumaC, const std::vector<Rgba>& palette,
                const std::vector<int>& luma, const Neighbours& neighbours,
                const ColourMetric& metric, int from, int& distance) {
    const auto a = static_cast<std::size_t>(from);
    int best = from;
    int bestDistance = distance;
    if (std::int64_t{4} * bestDistance < neighbours.Closest(a)) {
        return best;
    }
    // Four times a distance can pass 31 bits. A colour at exactly four times the distance can
    // tie, so it is searched too.
    const int start = bestDistance;
    std::uint64_t reach = (std::uint64_t{4} * static_cast<std::uint64_t>(start) + 1) << 8;
    for (const std::uint64_t* n = neighbours.Begin(a); n != neighbours.End(a) && *n < reach; ++n) {
        const auto index = static_cast<int>(*n & 0xFF);
        const auto x = static_cast<std::size_t>(index);
        const int d = DistanceByLuma(c, lumaC, palette[x], luma[x], metric);
        if (d < bestDistance || (d == bestDistance && index < best)) {
            bestDistance = d;
            best = index;
            // Rounded up by a whole unit, far above the error of the square root: a reach a
            // little too long searches one colour more, never one too few.
            const double within = static_cast<double>(start) + static_cast<double>(d) +
                                  2 * std::sqrt(static_cast<double>(start) * d) + 1;
            reach = std::min(reach, (static_cast<std::uint64_t>(within) + 1) << 8);
        }
    }
    distance = bestDistance;
    return best;
}

// The calling thread and, when asked for, one helper thread kept for every pass share a pass's
// entries, cut into chunks that either takes in turn. A pass waits only for chunks a thread has
// taken: a helper that loses its processor, or wakes late, holds it up by one chunk at most.
class PassCrew {
  public:
    // Work on one chunk: the index of the thread doing it (0 the caller, 1 the helper), the chunk.
    using Work = std::function<void(std::size_t, std::size_t)>;

    explicit PassCrew(bool withHelper) {
        if (!withHelper) {
            return;
        }
        try {
            helper_ = std::make_unique<HelperThread>([this] { Help(); });
            awake_.store(helper_->Apart(), std::memory_order_relaxed);
        } catch (const std::system_error&) {
            // No thread to be had: the caller does every chunk.
        }
    }
    ~PassCrew() {
        if (helper_) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                stop_ = true;
                stopping_.store(true, std::memory_order_relaxed);
            }
            wake_.notify_one();
            helper_->Join();
        }
    }
    PassCrew(const PassCrew&) = delete;
    PassCrew& operator=(const PassCrew&) = delete;

    bool HasHelper() const { return helper_ != nullptr; }

    // Runs work(thread, chunk) for every chunk in [0, chunks); returns once all are done. An
    // exception of the work is thrown again here.
    void Run(std::size_t chunks, const Work& work) {
        if (!helper_) {
            for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
                work(0, chunk);
            }
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            work_ = &work;
            chunks_ = chunks;
            next_ = 0;
            open_ = true;
            failure_ = nullptr;
            ++generation_;
            posted_.store(generation_, std::memory_order_release);
        }
        wake_.notify_one();
        std::exception_ptr failure;
        try {
            Take(0, work, chunks);
        } catch (...) {
            failure = std::current_exception();
            next_ = chunks;  // the helper takes no more
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // A helper that has not joined this pass by now never will.
        open_ = false;
        done_.wait(lock, [&] { return !helping_; });
        work_ = nullptr;
        if (!failure) {
            failure = failure_;
        }
        lock.unlock();
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

  private:
    void Take(std::size_t thread, const Work& work, std::size_t chunks) {
        for (std::size_t chunk = next_.fetch_add(1); chunk < chunks; chunk = next_.fetch_add(1)) {
            work(thread, chunk);
        }
    }

    void Help() {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (!stop_ && generation_ == seen && awake_.load(std::memory_order_relaxed)) {
                // The next pass comes after the caller's share of work between passes: waiting
                // for it awake saves the wake-up, which takes longer on some machines.
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + kAwake;
                while (!stopping_.load(std::memory_order_relaxed) &&
                       posted_.load(std::memory_order_acquire) == seen &&
                       std::chrono::steady_clock::now() < until) {
                    std::this_thread::yield();
                }
                lock.lock();
            }
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) {
                return;
            }
            seen = generation_;
            if (!open_) {
                continue;  // the caller finished that pass alone
            }
            helping_ = true;
            const Work* work = work_;
            const std::size_t chunks = chunks_;
            lock.unlock();
            std::exception_ptr failure;
            try {
                Take(1, *work, chunks);
            } catch (...) {
                failure = std::current_exception();
                next_ = chunks;
            }
            lock.lock();
            if (failure && !failure_) {
                failure_ = failure;
            }
            helping_ = false;
            done_.notify_one();
        }
    }

    std::unique_ptr<HelperThread> helper_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const Work* work_ = nullptr;
    std::size_t chunks_ = 0;
    std::atomic<std::size_t> next_{0};
    std::uint64_t generation_ = 0;
    // Copies of generation_ and stop_ for the helper to watch without the lock.
    std::atomic<std::uint64_t> posted_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> awake_{false};  // the helper may wait for a pass awake
    static constexpr std::chrono::microseconds kAwake{500};
    bool open_ = false;     // the current pass may still be joined
    bool helping_ = false;  // the helper works on the current pass
    bool stop_ = false;
    std::exception_ptr failure_;
};

// Lloyd's k-means over the histogram, starting from the boxes: each entry goes to its nearest
// palette colour, and each colour moves towards the mean of its entries, until nothing moves. In
// all but the last two passes it moves `relax` times as far as the mean (past it when above 1,
// which saves many of the short steps a colour takes towards where it settles), in those two to
// the mean itself. A colour left without entries moves to the entry that costs the most error
// where it is. With `exact`, each entry's colour in `assigned` is its nearest in the palette
// returned (ties to the lower index). The entries are shared out over `threads`; each part's sums
// are whole numbers, added exactly, so the means are those one thread finds, however the entries
// are shared.
void Refine(const std::vector<HistogramEntry>& entries, std::vector<Rgba>& palette,
            const ColourMetric& metric, std::vector<int>& assigned, int iterations, double relax,
            bool exact, int threads) {
    const std::size_t k = palette.size();
    if (k < 2) {
        return;
    }
    const std::size_t parts = PartsFor(entries.size(), threads, 4096);
    // Each thread's sums of the entries it placed.
    PassCrew crew(parts > 1);
    const std::size_t crewSize = crew.HasHelper() ? 2 : 1;
    std::vector<std::vector<WholeMoments>> partSums(crewSize, std::vector<WholeMoments>(k));
    // The entries in chunks of about 20 microseconds' work.
    constexpr std::size_t kChunk = 1024;
    const std::size_t chunks = (entries.size() + kChunk - 1) / kChunk;
    std::vector<WholeMoments> sums(k);
    // Each entry's distance to its colour: the first pass over the entries finds it, and the
    // second starts its search from it and leaves the distance to the colour it chose.
    std::vector<int> distance(entries.size());
    // Which colours moved since the last pass: an entry whose colour did not still has the
    // distance its search left.
    std::vector<std::uint8_t> moved(k, 1);
    std::vector<Rgba> last(palette);
    std::vector<int> entryLuma(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entryLuma[i] = LumaOf(entries[i].colour);
    }
    std::vector<int> luma(k);
    std::vector<std::int64_t> farthest(k);
    Neighbours neighbours(k);
    for (int it = 0;; ++it) {
        // After the last move, one more pass finds the entries' colours in the palette as it is.
        if (it == iterations && !exact) {
            break;
        }
        for (std::size_t j = 0; j < k; ++j) {
            luma[j] = LumaOf(palette[j]);
        }
        // A few operations an entry: too little to share out.
        std::fill(farthest.begin(), farthest.end(), 0);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto a = static_cast<std::size_t>(assigned[i]);
            if (moved[a] != 0) {
                distance[i] =
                    DistanceByLuma(entries[i].colour, entryLuma[i], palette[a], luma[a], metric);
            }
            farthest[a] = std::max<std::int64_t>(farthest[a], distance[i]);
        }
        neighbours.Update(palette, metric, farthest);
        for (std::vector<WholeMoments>& own : partSums) {
            std::fill(own.begin(), own.end(), WholeMoments{});
        }
        crew.Run(chunks, [&](std::size_t thread, std::size_t chunk) {
            std::vector<WholeMoments>& own = partSums[thread];
            const std::size_t begin = chunk * kChunk;
            const std::size_t end = std::min(entries.size(), begin + kChunk);
            for (std::size_t i = begin; i < end; ++i) {
                const Rgba& c = entries[i].colour;
                const int to = NearestFrom(c, entryLuma[i], palette, luma, neighbours, metric,
                                           assigned[i], distance[i]);
                assigned[i] = to;
                own[static_cast<std::size_t>(to)].Add(entries[i]);
            }
        });
        if (it == iterations) {
            break;
        }
        for (std::size_t j = 0; j < k; ++j) {
            sums[j] = WholeMoments{};
            for (const std::vector<WholeMoments>& own : partSums) {
                sums[j].Add(own[j]);
            }
        }
        bool anyMoved = false;
        std::vector<std::size_t> empty;
        const bool relaxed = relax != 1 && it < iterations - 2;
        for (std::size_t j = 0; j < k; ++j) {
            if (sums[j].w == 0) {
                empty.push_back(j);
                continue;
            }
            const Rgba to = relaxed ? sums[j].Past(palette[j], relax) : sums[j].Mean();
            anyMoved = anyMoved || !(to == palette[j]);
            palette[j] = to;
        }
        if (!empty.empty()) {
            // What each entry costs where it is, from its distance to the colour it chose.
            std::vector<double> cost(entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i) {
                cost[i] = static_cast<double>(entries[i].count) * distance[i];
            }
            std::vector<std::size_t> order(entries.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                order[i] = i;
            }
            const std::size_t take = std::min(empty.size(), order.size());
            std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(take),
                              order.end(),
                              [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
            for (std::size_t j = 0; j < take && cost[order[j]] > 0; ++j) {
                palette[empty[j]] = entries[order[j]].colour;
                assigned[order[j]] = static_cast<int>(empty[j]);
                distance[order[j]] = 0;  // the colour is the entry's own
                anyMoved = true;
            }
        }
        if (!anyMoved) {
            break;
        }
        for (std::size_t j = 0; j < k; ++j) {
            moved[j] = palette[j] == last[j] ? 0 : 1;
            last[j] = palette[j];
        }
    }
}

// The most histogram entries whose nearest colours a palette keeps: as many as the mapping
// remembers answers for (65,536 by hash; colours that meet in a slot are searched as before).
constexpr std::size_t kMostKnown = std::size_t{1} << 16;

Palette ChooseFromEntries(std::vector<HistogramEntry> entries, bool transparency,
                          const PaletteOptions& options) {
    if (options.maxColors < 2 || options.maxColors > 256) {
        throw ConvertError("colour count must be between 2 and 256");
    }
    if (options.metric.lumaWeight < 0 || options.metric.lumaWeight > ColourMetric::kMaxLumaWeight) {
        throw ConvertError("luma weight out of range");
    }
    // Twice as far or more, a colour would swing ever wider about its mean.
    if (!(options.overRelaxation >= 1 && options.overRelaxation < 2)) {
        throw ConvertError("over-relaxation out of range");
    }
    const int colours = options.maxColors - (transparency ? 1 : 0);
    Palette palette;
    if (entries.size() <= static_cast<std::size_t>(colours)) {
        // Few enough colours: the palette is the colours themselves, the most used first.
        std::sort(entries.begin(), entries.end(),
                  [](const HistogramEntry& a, const HistogramEntry& b) {
                      return a.count != b.count         ? a.count > b.count
                             : a.colour.r != b.colour.r ? a.colour.r < b.colour.r
                             : a.colour.g != b.colour.g ? a.colour.g < b.colour.g
                                                        : a.colour.b < b.colour.b;
                  });
        for (const HistogramEntry& e : entries) {
            palette.known.push_back({e.colour, static_cast<std::uint8_t>(palette.colours.size())});
            palette.colours.push_back(e.colour);
        }
    } else {
        std::vector<int> assigned;
        palette.colours = CutIntoBoxes(entries, colours, options.metric, assigned);
        // The entries' nearest colours cost one more pass; the mapping then need not search for
        // the colours a picture repeats (a composite of GIFs repeats a few thousand).
        const bool known = entries.size() <= kMostKnown;
        Refine(entries, palette.colours, options.metric, assigned, options.refineIterations,
               options.overRelaxation, known, options.threads);
        if (known) {
            palette.known.reserve(entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i) {
                palette.known.push_back(
                    {entries[i].colour, static_cast<std::uint8_t>(assigned[i])});
            }
        }
    }
    palette.knownBy = options.metric;
    if (transparency) {
        palette.transparentIndex = static_cast<int>(palette.colours.size());
        palette.colours.push_back(Rgba{0, 0, 0, 0});
    }
    return palette;
}

}  // namespace

Palette ChoosePalette(const ColourHistogram& histogram, const PaletteOptions& options) {
    return ChooseFromEntries(histogram.Entries(), histogram.HasTransparency(), options);
}

Palette ChoosePalette(ColourHistogram&& histogram, const PaletteOptions& options) {
    std::vector<HistogramEntry> entries = histogram.Entries();
    const bool transparency = histogram.HasTransparency();
    histogram = ColourHistogram();  // its table goes before the palette's structures are built
    return ChooseFromEntries(std::move(entries), transparency, options);
}

}  // namespace converter
