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
    EXPECT_EQ(join::PartBitmapPath(name, 1), N("/out.d/x/joined-1.bmp"));
    EXPECT_EQ(join::PartGifPath(name, 12), N("/out.d/x/joined-12.gif"));
}

TEST(JobPaths, SourceCopyAndConvertedBitmap) {
    EXPECT_EQ(join::SourceCopyPath(N("/tmp/s"), N("/pics/one/x.y.gif")), N("/tmp/s/x.y.gif"));
    EXPECT_EQ(join::SourceCopyPath(N("/tmp/s"), N("/pics/two/x.y.gif")), N("/tmp/s/x.y.gif"));
    EXPECT_EQ(join::ConvertedBitmapPath(N("/tmp/s/x.y.gif")), N("/tmp/s/x.y.bmp"));
    EXPECT_EQ(join::ConvertedBitmapPath(N("/tmp/s/a.GIF")), N("/tmp/s/a.bmp"));
}

TEST(JobPaths, ReducedBitmapNamesRepeatEveryThousandEntries) {
    const struct {
        int entry;
        const char* path;
    } cases[] = {
        {1, "/s/001.bmp"},    {7, "/s/007.bmp"},    {999, "/s/999.bmp"},
        {1000, "/s/000.bmp"}, {1001, "/s/001.bmp"}, {12345, "/s/345.bmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join::ReducedBitmapPath(N("/s"), c.entry, N("/s/x.y.bmp")), N(c.path)) << c.entry;
    }
}

}  // namespace
