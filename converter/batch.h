#pragma once
// The converter's batch mode: one process carries out many commands, read from standard input
// and answered on standard output one at a time, so that a job pays for one process start.
//
// A request holds the arguments of one command line, each as a field "<length>:<bytes>," (the
// length in decimal digits, then the bytes as they are, so that a path may hold any byte), and
// ends with a newline:
//
//     3:-out,3:bmp,14:/t/entry-1.gif,\n
//
// The answer is one line: "ok", "ok <fields>" for a command that gives some back (-info), or
// "error <reason>" with the one-line reason the single-shot form prints on standard error.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace converter {

/// The longest field and the most fields a request may have.
inline constexpr std::size_t kMaxFieldBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxRequestFields = 64;

/// The request that carries these arguments.
std::string EncodeRequest(const std::vector<std::string>& args);

/// One request as read.
struct Request {
    enum class Status { Ok, Malformed, End };
    Status status = Status::End;
    std::vector<std::string> args;
    std::string error;  ///< why a malformed request is refused
};

/// Reads the next request. The rest of a malformed request's line is skipped, so that the next
/// request is read afresh. End comes with the end of input, also within a request.
Request ReadRequest(std::FILE* in);

/// The answer to a request that was read (Ok or Malformed), without its newline.
std::string Answer(const Request& request);

/// Answers requests from `in` on `out` until the end of input, each answer flushed before the
/// next request is read and the memory of each request given back to the system. Returns 0, or
/// 1 when an answer cannot be written.
int ServeBatch(std::FILE* in, std::FILE* out);

}  // namespace converter
