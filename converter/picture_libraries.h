#pragma once

// The libraries that read JPEG, WebP and TIFF pictures are opened when the first such picture is
// read: most jobs read none, and every job copies the converter and starts it, which takes less
// time without them (they are four fifths of its size). Builds that link them in define
// BRINDLEMARK_LINKED_PICTURE_LIBRARIES, and the same tables then point at the linked functions.
//
// A reader lists the functions it calls and fills a table of them once, in the scope of a
// variable `table` of that table's type:
//
//     #define SOME_FUNCTIONS(X) X(some_open) X(some_close)
//     struct SomeFunctions { SOME_FUNCTIONS(CONVERTER_LIBRARY_MEMBER) };
//     ...
//     SomeFunctions table;
//     CONVERTER_OPEN_LIBRARY("libsome.so.1", "Some");
//     SOME_FUNCTIONS(CONVERTER_LIBRARY_BIND)

namespace converter {

/// An opened shared library, kept open for the rest of the process.
struct SharedLibrary {
    void* handle = nullptr;
    const char* fileName = nullptr;
    const char* kind = nullptr;
};

/// Opens the library `fileName` (its soname) that reads `kind` pictures. Throws ConvertError
/// saying that such pictures cannot be read, with the loader's reason, when it cannot be opened.
SharedLibrary OpenSharedLibrary(const char* fileName, const char* kind);

/// The address of the function `name` in `library`; throws ConvertError when it has none.
void* SharedLibraryFunction(const SharedLibrary& library, const char* name);

}  // namespace converter

#define CONVERTER_LIBRARY_MEMBER(function) decltype(&::function) function = nullptr;

#if BRINDLEMARK_LINKED_PICTURE_LIBRARIES
#define CONVERTER_OPEN_LIBRARY(fileName, kind)
#define CONVERTER_LIBRARY_BIND(function) table.function = &::function;
#else
#define CONVERTER_OPEN_LIBRARY(fileName, kind) \
    const ::converter::SharedLibrary library = ::converter::OpenSharedLibrary(fileName, kind)
#define CONVERTER_LIBRARY_BIND(function)                      \
    table.function = reinterpret_cast<decltype(&::function)>( \
        ::converter::SharedLibraryFunction(library, #function));
#endif
