/*
 * Finds a join that fits a byte limit by running real joins into numbered scratch folders and
 * measuring the largest file each one writes. JoinWithinSize tries the percentage asked for first.
 * It then bisects percentages between kMinimumPercent and that start with the colour count asked
 * for, and after that walks smaller colour counts at kMinimumPercent. Search makes each candidate,
 * and Drop deletes the folders of candidates no longer wanted. Only the chosen candidate's files
 * are moved into the output folder, through a ResultSet, and only its reports, or those of the
 * last candidate tried, reach the caller's sink.
 */
#include "join/size_target.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "converter/colour_counts.h"
#include "join/result_set.h"
#include "platform/runtime_error.h"
#include "platform/scratch_folder.h"

namespace join {

namespace {

// Holds a candidate's reports instead of passing them on, so that later only the candidate shown
// has its reports forwarded.
class CollectingSink : public platform::ErrorSink {
  public:
    void report(const QString& message) override { reports.append(message); }
    QStringList reports;
};

// One candidate join, its files in a folder of its own.
struct Candidate {
    JoinResult result;
    QStringList reports;
    QString folder;
    bool reduced = false;
    int percent = 100;
    int colors = 256;
    qint64 largestBytes = 0;

    // A candidate fits only when it wrote at least one file, was not cancelled and its largest
    // file is within maxBytes; a cancelled candidate never fits, however small its files.
    bool Fits(qint64 maxBytes) const {
        return !result.written.isEmpty() && !result.cancelled && largestBytes <= maxBytes;
    }
};

class Search {
  public:
    Search(JoinHost& host, const JoinOptions& options, const JoinRunner& join)
        : host_(host), options_(options), join_(join) {}

    // Runs one join at `percent` and `colors` into a fresh folder, with maxBytes set to 0, and
    // records the size of the largest written file. reduced is forced for any percent below
    // kMaximumPercent: Try(40, 256) reduces, while Try(100, 256) keeps the caller's flag.
    std::shared_ptr<Candidate> Try(int percent, int colors) {
        auto candidate = std::make_shared<Candidate>();
        candidate->reduced = options_.reduced || percent < kMaximumPercent;
        candidate->percent = percent;
        candidate->colors = colors;
        // The counter gives each candidate a folder of its own, so removing a dropped candidate
        // never touches another candidate's files.
        candidate->folder = folder_.File(QStringLiteral("candidate-%1").arg(++made_));
        QDir().mkpath(candidate->folder);
        JoinOptions options = options_;
        options.reduced = candidate->reduced;
        options.percent = percent;
        options.colors = colors;
        options.maxBytes = 0;
        // The folder is used as a prefix for file names, so it ends in a slash.
        options.outputFolder = candidate->folder + QLatin1Char('/');
        CollectingSink sink;
        candidate->result = join_(host_, sink, options);
        candidate->reports = sink.reports;
        for (const QString& file : candidate->result.written) {
            candidate->largestBytes = std::max(candidate->largestBytes, QFileInfo(file).size());
        }
        return candidate;
    }

    // Removes a candidate's files once it is no longer wanted.
    static void Drop(const std::shared_ptr<Candidate>& candidate) {
        if (candidate) {
            QDir(candidate->folder).removeRecursively();
        }
    }

    int Made() const { return made_; }

  private:
    JoinHost& host_;
    const JoinOptions& options_;
    const JoinRunner& join_;
    platform::JobFolder folder_;
    int made_ = 0;
};

}  // namespace

SizeTargetOutcome JoinWithinSize(JoinHost& host, platform::ErrorSink& errors,
                                 const JoinOptions& options, const JoinRunner& join) {
    SizeTargetOutcome outcome;
    // Held in an optional so that construction can sit inside the try while the search is still
    // used after it.
    std::optional<Search> search;
    try {
        search.emplace(host, options, join);
    } catch (const platform::RuntimeError& e) {
        errors.report(e.description());
        return outcome;
    }
    const qint64 target = options.maxBytes;
    // The start: the percentage asked for when reducing, else full size.
    const int top = options.reduced ? options.percent : kMaximumPercent;

    std::shared_ptr<Candidate> chosen;
    std::shared_ptr<Candidate> last = search->Try(top, options.colors);
    // A join that writes nothing at all (no picture can be read) writes nothing smaller either.
    const bool hopeless = last->result.written.isEmpty();
    if (last->Fits(target)) {
        chosen = last;
    } else if (!last->result.cancelled && !hopeless && top > kMinimumPercent) {
        // The largest percentage that fits, taking the size to grow with the percentage: `low`
        // fits (once tried), `high` does not.
        std::shared_ptr<Candidate> bottom = search->Try(kMinimumPercent, options.colors);
        // The first attempt is replaced as `last` by the 1 % attempt and is no longer needed.
        Search::Drop(last);
        last = bottom;
        if (bottom->Fits(target)) {
            chosen = bottom;
            int high = top;
            // Bisection keeps chosen->percent fitting and `high` not fitting. With top 100 and 1 %
            // fitting, the first middle is 1 + 99 / 2 = 50; then 75 if 50 fits, else 25. The loop
            // ends when the two are 1 apart or a candidate is cancelled.
            while (high - chosen->percent > 1 && !last->result.cancelled) {
                const int middle = chosen->percent + (high - chosen->percent) / 2;
                last = search->Try(middle, options.colors);
                if (last->Fits(target)) {
                    Search::Drop(chosen);
                    chosen = last;
                } else {
                    high = middle;
                    // A cancelled candidate stays as `last`, so the checks after the loop see the
                    // cancellation.
                    if (!last->result.cancelled) {
                        Search::Drop(last);
                    }
                }
            }
        }
    }
    // At 1 %, fewer colours, the most first.
    for (int colors : converter::kColourCounts) {
        // Checked before anything is dropped, so a fit or a cancellation from the previous round
        // ends the loop with `last` intact.
        if (chosen || hopeless || last->result.cancelled) {
            break;
        }
        // Only counts below the one asked for are tried; that count already failed at 1 % above.
        if (colors >= options.colors) {
            continue;
        }
        Search::Drop(last);
        last = search->Try(kMinimumPercent, colors);
        if (last->Fits(target)) {
            chosen = last;
        }
    }
    outcome.candidates = search->Made();
    // A cancellation ends the search with no reports forwarded and nothing written.
    if (last->result.cancelled) {
        outcome.result.cancelled = true;
        return outcome;
    }

    // Without a fit, the last candidate stands for the smallest result reached, so its reports and
    // sizes explain the failure.
    const std::shared_ptr<Candidate>& shown = chosen ? chosen : last;
    for (const QString& report : shown->reports) {
        errors.report(report);
    }
    outcome.fitted = chosen != nullptr;
    outcome.reduced = shown->reduced;
    outcome.percent = shown->percent;
    outcome.colors = shown->colors;
    outcome.largestBytes = shown->largestBytes;
    outcome.result = shown->result;
    // Cleared because the candidate's paths point into the scratch folder; only committed paths
    // are returned.
    outcome.result.written.clear();
    if (!chosen) {
        return outcome;
    }
    // Each file keeps its name but moves from the candidate folder into the output folder. If Add
    // or Commit throws, `written` stays empty and fitted becomes false.
    try {
        ResultSet results;
        for (const QString& file : chosen->result.written) {
            results.Add(file, options.outputFolder + QFileInfo(file).fileName());
        }
        results.Commit(options.outputFolder + QStringLiteral("joined"));
        outcome.result.written = results.Written();
    } catch (const platform::RuntimeError& e) {
        errors.report(e.description());
        outcome.fitted = false;
    }
    return outcome;
}

// Strips an optional K or M suffix in either case, then requires a leading digit so that
// toLongLong cannot take a sign. For example, "2M" gives 2 × 1048576 = 2097152, while "0", "-5",
// "K" and "3G" give none. Comparing the count with max / unit keeps the product from overflowing.
std::optional<qint64> ParseByteSize(const QString& text) {
    qint64 unit = 1;
    QString digits = text.trimmed();
    if (digits.endsWith(QLatin1Char('K'), Qt::CaseInsensitive)) {
        unit = qint64(1) << 10;
        digits.chop(1);
    } else if (digits.endsWith(QLatin1Char('M'), Qt::CaseInsensitive)) {
        unit = qint64(1) << 20;
        digits.chop(1);
    }
    bool ok = !digits.isEmpty() && digits.front().isDigit();
    const qint64 count = ok ? digits.toLongLong(&ok, 10) : 0;
    if (!ok || count < 1 || count > std::numeric_limits<qint64>::max() / unit) {
        return std::nullopt;
    }
    return count * unit;
}

// Uses the largest unit that divides exactly, so ParseByteSize reads the text back to the same
// value: 512000 gives "500K", and 1536 gives "1536" because 1536 % 1024 is 512. Zero and negative
// values stay plain digits.
QString ByteSizeText(qint64 bytes) {
    if (bytes > 0 && bytes % (qint64(1) << 20) == 0) {
        return QString::number(bytes >> 20) + QLatin1Char('M');
    }
    if (bytes > 0 && bytes % (qint64(1) << 10) == 0) {
        return QString::number(bytes >> 10) + QLatin1Char('K');
    }
    return QString::number(bytes);
}

QString SizeTargetText(const SizeTargetOutcome& outcome, qint64 maxBytes) {
    const QString choice =
        outcome.reduced ? QStringLiteral("%1 %").arg(outcome.percent) : QStringLiteral("full size");
    if (outcome.fitted) {
        return QStringLiteral("Chose %1 and %2 colours: %3 bytes, within %4.")
            .arg(choice)
            .arg(outcome.colors)
            .arg(outcome.largestBytes)
            .arg(maxBytes);
    }
    // Without a fit, largestBytes is 0 only when no candidate wrote any file.
    if (outcome.largestBytes == 0) {
        return QStringLiteral("Nothing fits within %1 bytes: nothing could be joined.")
            .arg(maxBytes);
    }
    return QStringLiteral(
               "Nothing fits within %1 bytes: the smallest reachable is %2 bytes (%3 "
               "and %4 colours).")
        .arg(maxBytes)
        .arg(outcome.largestBytes)
        .arg(choice)
        .arg(outcome.colors);
}

}  // namespace join
