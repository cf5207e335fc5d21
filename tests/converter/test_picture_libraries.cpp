// The picture libraries opened at run time: a library or function that is missing fails the
// picture with a reason that names the kind of picture and what is missing.
#include <gtest/gtest.h>

#include <string>

#include "converter/convert_error.h"
#include "converter/picture_libraries.h"

namespace {

using converter::ConvertError;

std::string ReasonOf(void (*step)()) {
    try {
        step();
    } catch (const ConvertError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(PictureLibraries, AMissingLibraryNamesTheKindAndTheLoadersReason) {
    const std::string reason =
        ReasonOf([] { converter::OpenSharedLibrary("libbrindlemark-absent.so.1", "TIFF"); });
    EXPECT_EQ(reason.rfind("cannot read TIFF pictures: ", 0), 0u) << reason;
    EXPECT_NE(reason.find("libbrindlemark-absent.so.1"), std::string::npos) << reason;
}

TEST(PictureLibraries, FunctionsAreFoundAndAMissingOneIsNamed) {
    const converter::SharedLibrary library = converter::OpenSharedLibrary("libc.so.6", "JPEG");
    EXPECT_NE(converter::SharedLibraryFunction(library, "strlen"), nullptr);
    try {
        converter::SharedLibraryFunction(library, "brindlemark_absent_function");
        FAIL() << "a missing function was found";
    } catch (const ConvertError& error) {
        EXPECT_STREQ(error.what(),
                     "cannot read JPEG pictures: libc.so.6 has no brindlemark_absent_function");
    }
}

}  // namespace
