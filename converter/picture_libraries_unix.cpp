// Opening the picture libraries on Linux.
#include <dlfcn.h>

#include <string>

#include "converter/convert_error.h"
#include "converter/picture_libraries.h"

namespace converter {

namespace {

std::string LoaderReason(const char* fallback) {
    const char* reason = ::dlerror();
    return reason != nullptr ? reason : fallback;
}

}  // namespace

SharedLibrary OpenSharedLibrary(const char* fileName, const char* kind) {
    // Bound now, so that a library that cannot be used fails here, and local, so that its
    // symbols cannot stand in for another library's.
    void* handle = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw ConvertError(std::string("cannot read ") + kind +
                           " pictures: " + LoaderReason(fileName));
    }
    return SharedLibrary{handle, fileName, kind};
}

void* SharedLibraryFunction(const SharedLibrary& library, const char* name) {
    ::dlerror();
    void* function = ::dlsym(library.handle, name);
    if (function == nullptr) {
        throw ConvertError(std::string("cannot read ") + library.kind +
                           " pictures: " + library.fileName + " has no " + name);
    }
    return function;
}

}  // namespace converter
