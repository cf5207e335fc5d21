#include "converter/batch.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <exception>

#include "converter/run.h"

namespace converter {
namespace {

// Enough digits for kMaxFieldBytes.
constexpr int kMaxLengthDigits = 7;

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

Request Malformed(std::FILE* in, int last, std::string why) {
    // A newline that ended the damage ends the request too; otherwise skip to the next one.
    while (last != '\n' && last != EOF) {
        last = std::getc(in);
    }
    Request request;
    request.status = last == EOF ? Request::Status::End : Request::Status::Malformed;
    request.error = std::move(why);
    return request;
}

// Gives freed memory back once it is worth a system call: the pages of a large picture would
// otherwise stay with the process. Trimming after every request costs the next one its page
// faults (measured: a quarter more CPU on small pictures), so a few MiB are kept.
void ReleaseFreeMemory() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    constexpr std::size_t kKeptFreeBytes = std::size_t{8} << 20;
    if (mallinfo2().fordblks > kKeptFreeBytes) {
        malloc_trim(0);
    }
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

std::string EncodeRequest(const std::vector<std::string>& args) {
    std::string request;
    for (const std::string& arg : args) {
        request += std::to_string(arg.size());
        request += ':';
        request += arg;
        request += ',';
    }
    request += '\n';
    return request;
}

Request ReadRequest(std::FILE* in) {
    Request request;
    int c = std::getc(in);
    if (c == EOF) {
        return request;
    }
    if (c == '\n') {
        return Malformed(in, c, "empty request");
    }
    while (c != '\n') {
        if (request.args.size() == kMaxRequestFields) {
            return Malformed(in, c,
                             "more than " + std::to_string(kMaxRequestFields) + " arguments");
        }
        std::size_t length = 0;
        int digits = 0;
        for (; IsDigit(c) && digits <= kMaxLengthDigits; c = std::getc(in), ++digits) {
            length = length * 10 + static_cast<std::size_t>(c - '0');
        }
        if (c == EOF) {
            return Request{};
        }
        if (digits > kMaxLengthDigits || length > kMaxFieldBytes) {
            return Malformed(in, c,
                             "argument longer than " + std::to_string(kMaxFieldBytes) + " bytes");
        }
        if (digits == 0 || c != ':') {
            return Malformed(in, c, "an argument must start with its length and \":\"");
        }
        std::string field(length, '\0');
        if (std::fread(field.data(), 1, length, in) != length) {
            return Request{};
        }
        c = std::getc(in);
        if (c == EOF) {
            return Request{};
        }
        if (c != ',') {
            return Malformed(in, c, "an argument must end with \",\"");
        }
        // The system would end a path at a NUL byte and open another file than the one named.
        if (field.find('\0') != std::string::npos) {
            return Malformed(in, c, "an argument holds a NUL byte");
        }
        request.args.push_back(std::move(field));
        c = std::getc(in);
        if (c == EOF) {
            return Request{};
        }
    }
    request.status = Request::Status::Ok;
    return request;
}

std::string Answer(const Request& request) {
    if (request.status != Request::Status::Ok) {
        return "error nconvert: malformed request (" + request.error + ")";
    }
    Outcome outcome;
    try {
        outcome = Perform(request.args);
    } catch (const std::exception& e) {
        // Whatever a library throws ends this request, not the process.
        outcome.reason = OneLine(std::string("nconvert: ") + e.what());
    }
    if (!outcome.ok) {
        return "error " + outcome.reason;
    }
    return outcome.fields.empty() ? "ok" : "ok " + outcome.fields;
}

int ServeBatch(std::FILE* in, std::FILE* out) {
    for (;;) {
        const Request request = ReadRequest(in);
        if (request.status == Request::Status::End) {
            return 0;
        }
        const std::string answer = Answer(request);
        ReleaseFreeMemory();
        if (std::fwrite(answer.data(), 1, answer.size(), out) != answer.size() ||
            std::fputc('\n', out) == EOF || std::fflush(out) != 0) {
            return 1;
        }
    }
}

}  // namespace converter
