// What the file queries and the directory search do alike on every platform.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/directory_search.h"
#include "platform/file_attributes.h"
#include "platform/runtime_error.h"

namespace {

using namespace platform;

// Tests of the parts of the file and folder queries that behave the same on every platform.
// GetAttr throws a RuntimeError numbered kFileNotFound for a missing path, and MatchesPattern
// matches names against '*' and '?' wildcards regardless of case.
TEST(GetAttr, MissingPathsThrowFileNotFound) {
    QTemporaryDir temp;
    const auto path = [&](const QString& name) { return temp.path() + "/" + name; };
    // A path below a missing folder and the empty path both count as missing.
    for (const QString& missing : {path("nothing"), path("nothing/below"), QString()}) {
        try {
            GetAttr(missing);
            // Reached only when GetAttr returned instead of throwing.
            ADD_FAILURE() << "no error for " << missing.toStdString();
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), kFileNotFound) << missing.toStdString();
        }
    }
}

TEST(MatchesPattern, WildcardsWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool expected;
    };
    // Besides the usual wildcard cases: "*.*" also matches names without a dot ("noext"), "a.*"
    // matches a bare "a", '?' stands for exactly one character even when it is not ASCII, and case
    // is ignored beyond ASCII ("Ärger" against "äRGER").
    const Case cases[] = {
        {"a.gif", "*.gif", true},
        {"A.GIF", "*.gif", true},
        {"a.gif", "*.GIF", true},
        {"a.gifx", "*.gif", false},
        {"gif", "*.gif", false},
        {"noext", "*.*", true},
        {".hidden", "*.*", true},
        {"a.b.c", "*.c", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"a", "a.*", true},
        {"readme.txt", "*", true},
        {"Ärger.gif", "äRGER.*", true},
        {"写真.gif", "??.GIF", true},
        {"x.txt", "*.gif", false},
        {"", "*", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)),
                  c.expected)
            << c.name << " ~ " << c.pattern;
    }
}

}  // namespace
