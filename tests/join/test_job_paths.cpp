/*
 * Checks the join path helpers on native paths. FileNameOf yields the part after the last
 * separator, which is empty for a trailing one. SplitOutputPath cuts at the file name's dot even
 * under the dotted folder out.d, and PartGifPath appends "-N.gif" to the base.
 */
#include <gtest/gtest.h>

#include "join/job_paths.h"
#include "join/join_job.h"
#include "platform/platform.h"

namespace {

// Paths are written here with "/" and tested in the platform's own form.
QString N(const char* path) {
    return platform::NativePath(QString::fromUtf8(path));
}

TEST(JobPaths, FileNameOf) {
    EXPECT_EQ(join::FileNameOf(N("/a/b/c.gif")), "c.gif");
    EXPECT_EQ(join::FileNameOf("c.gif"), "c.gif");
    EXPECT_EQ(join::FileNameOf(N("/a/b/")), "");
}

TEST(JobPaths, OutputBaseAndExtension) {
    const join::OutputName name = join::SplitOutputPath(N("/out.d/x/joined.bmp"));
    EXPECT_EQ(name.base, N("/out.d/x/joined"));
    EXPECT_EQ(name.extension, "bmp");
    EXPECT_EQ(join::PartGifPath(name, 12), N("/out.d/x/joined-12.gif"));
}

}  // namespace
