#pragma once
// Joining within a size: the largest reduction percentage, then if need be the largest colour
// count, whose result fits options.maxBytes. Every candidate is a real join into a scratch folder
// of the search's own, measured on disk; only the chosen result is put in place (as the job puts
// its results in place: all files or none, stale parts of an earlier result removed), so no file
// written is ever larger than the target.

#include <QString>
#include <functional>
#include <optional>

#include "join/join_job.h"
#include "platform/error_report.h"

namespace join {

// The join that makes each candidate: JoinImages in the program.
using JoinRunner = std::function<JoinResult(JoinHost&, platform::ErrorSink&, JoinOptions)>;

struct SizeTargetOutcome {
    // The chosen join, its files in place; `written` is empty when nothing fitted.
    JoinResult result;
    bool fitted = false;
    // What was chosen (when fitted) or last tried: full size is percent 100 without `reduced`.
    bool reduced = false;
    int percent = 100;
    int colors = 256;
    // The largest file of the chosen result, or, when nothing fitted, of the smallest candidate
    // (1 % and 8 colours): the smallest size reachable. 0 when no candidate wrote anything.
    qint64 largestBytes = 0;
    int candidates = 0;  // joins made
};

// Joins `options` within options.maxBytes (which must be positive) for every file written. Search
// order: the percentage asked for (100 when not reducing), else the largest percentage below it
// that fits with the colour count asked for, else at 1 % the largest smaller colour count that
// fits. Reports of the chosen candidate (or of the last one when nothing fitted) go to `errors`;
// the others' are dropped, so each failing step is reported once. A cancelled candidate ends the
// search with nothing written.
SizeTargetOutcome JoinWithinSize(JoinHost& host, platform::ErrorSink& errors,
                                 const JoinOptions& options, const JoinRunner& join = JoinImages);

// A size in bytes as users write it: digits, optionally followed by K (KiB) or M (MiB), blanks
// around it allowed; at least 1. None for anything else.
std::optional<qint64> ParseByteSize(const QString& text);

// A size the shortest way ParseByteSize reads it back: "2M", "500K" or "1234".
QString ByteSizeText(qint64 bytes);

// What the search chose, for the user: "Chose 40 % and 256 colours: 1234 bytes, within 2048." or
// "Nothing fits within 100 bytes: the smallest reachable is 312 bytes (1 % and 8 colours)."
QString SizeTargetText(const SizeTargetOutcome& outcome, qint64 maxBytes);

}  // namespace join
