#pragma once
// Error handling shared by the PNG reader and writer. libpng reports an error by calling its error
// handler, which must not return; here it keeps the message and jumps back to the last setjmp.

#include <png.h>

#include <csetjmp>

namespace converter {

/// Where the error handler leaves libpng's message; handed to libpng as its error pointer.
struct PngError {
    char message[200] = {};
};

/// libpng's error handler: keeps the message in the PngError and jumps back.
[[noreturn]] void KeepPngError(png_structp png, png_const_charp message);
/// libpng's warning handler: libpng would print warnings, the converter reports one line itself.
void IgnorePngWarning(png_structp png, png_const_charp message);

/// Runs one step with the jump target set; returns false when libpng reported an error. Each step
/// runs in a frame of its own whose calls hold no C++ object with a destructor, so the jump skips
/// none.
template <typename Step>
bool PngGuarded(png_structp png, const Step& step) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    step();
    return true;
}

}  // namespace converter
