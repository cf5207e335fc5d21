/*
 * Reads and writes the frame list text. ParseFrameList takes the text one "\n"-ended line at a
 * time, splits it with Words, picks the line's kind from its first word and word count, and checks
 * each value with ParseNumber and IsPlainFileName. FormatFrameList writes the same keys in the
 * order plays, screen, frames.
 */
#include "converter/frame_list.h"

#include <charconv>

#include "converter/convert_error.h"

namespace converter {
namespace {

// Splits a line at single spaces.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = line.find(' ', start);
        // With no space left, space is npos and the count npos - start takes the rest of the line;
        // two spaces in a row or a trailing space yield an empty word, which no key accepts.
        words.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos) {
            return words;
        }
        start = space + 1;
    }
}

// A decimal number from min to max, digits only.
bool ParseNumber(std::string_view text, long min, long max, long& value) {
    // At most nine digits keeps any value below 10^9, within a 32-bit long, so from_chars cannot
    // overflow and its result needs no check; leading zeros pass, so "007" is 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos) {
        return false;
    }
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value >= min && value <= max;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
    // Without separators a name stays inside the list's folder; "." and ".." would name folders
    // instead, while "..." is allowed.
    if (name.empty() || name.size() > 255 || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

FrameList ParseFrameList(std::string_view text) {
    FrameList list;
    bool havePlays = false;
    bool haveScreen = false;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        // A last line without "\n" is refused, so an empty text has no lines and ends in the
        // no-frame error.
        if (end == std::string_view::npos) {
            throw ConvertError("frame list line " + std::to_string(lineNumber) +
                               " does not end with a line break");
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        auto bad = [&](const std::string& what) {
            return ConvertError("frame list line " + std::to_string(lineNumber) + ": " + what);
        };
        const std::vector<std::string_view> w = Words(line);
        long a = 0;
        long b = 0;
        // Words always returns at least one word, so w[0] exists even for an empty line, which
        // falls through to the final error.
        if (w[0] == "plays" && w.size() == 2) {
            if (havePlays || !ParseNumber(w[1], 0, 65536, a)) {
                throw bad(havePlays ? "a second \"plays\"" : "plays must be 0 to 65536");
            }
            list.plays = static_cast<int>(a);
            havePlays = true;
        } else if (w[0] == "screen" && w.size() == 3) {
            if (haveScreen || !ParseNumber(w[1], 1, 65535, a) || !ParseNumber(w[2], 1, 65535, b)) {
                throw bad(haveScreen ? "a second \"screen\""
                                     : "screen width and height must be 1 to 65535");
            }
            list.width = static_cast<std::uint32_t>(a);
            list.height = static_cast<std::uint32_t>(b);
            haveScreen = true;
        } else if (w[0] == "frame" && w.size() == 3) {
            if (!ParseNumber(w[1], 0, 65535, a)) {
                throw bad("delay must be 0 to 65535 hundredths");
            }
            if (!IsPlainFileName(w[2])) {
                throw bad("\"" + std::string(w[2]) + "\" is not a plain file name");
            }
            // The count is checked before the push, so the 100001st frame line throws.
            if (list.frames.size() == kMaxListedFrames) {
                throw bad("more than " + std::to_string(kMaxListedFrames) + " frames");
            }
            list.frames.push_back({static_cast<int>(a), std::string(w[2])});
        } else {
            throw bad("expected \"plays N\", \"screen W H\" or \"frame DELAY NAME\"");
        }
    }
    if (list.frames.empty()) {
        throw ConvertError("frame list names no frame");
    }
    return list;
}

std::string FormatFrameList(const FrameList& list) {
    std::string text = "plays " + std::to_string(list.plays) + "\n";
    // The screen line is left out unless both sides are set, since ParseFrameList accepts only 1
    // to 65535 for each.
    if (list.width > 0 && list.height > 0) {
        text += "screen " + std::to_string(list.width) + " " + std::to_string(list.height) + "\n";
    }
    for (const FrameListEntry& frame : list.frames) {
        text += "frame " + std::to_string(frame.delay) + " " + frame.name + "\n";
    }
    return text;
}

}  // namespace converter
