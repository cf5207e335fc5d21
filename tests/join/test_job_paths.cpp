#include <gtest/gtest.h>

#include "join/job_paths.h"
#include "join/join_job.h"

namespace {

TEST(JobPaths, FileNameOf) {
    EXPECT_EQ(join::FileNameOf("/a/b/c.gif"), "c.gif");
    EXPECT_EQ(join::FileNameOf("c.gif"), "c.gif");
    EXPECT_EQ(join::FileNameOf("/a/b/"), "");
}

TEST(JobPaths, OutputBaseAndExtension) {
    const join::OutputName name = join::SplitOutputPath("/out.d/x/joined.bmp");
    EXPECT_EQ(name.base, "/out.d/x/joined");
    EXPECT_EQ(name.extension, "bmp");
    EXPECT_EQ(join::PartBitmapPath(name, 1), "/out.d/x/joined-1.bmp");
    EXPECT_EQ(join::PartGifPath(name, 12), "/out.d/x/joined-12.gif");
}

TEST(JobPaths, SourceCopyAndConvertedBitmap) {
    EXPECT_EQ(join::SourceCopyPath("/tmp/s", "/pics/one/x.y.gif"), "/tmp/s/x.y.gif");
    EXPECT_EQ(join::SourceCopyPath("/tmp/s", "/pics/two/x.y.gif"), "/tmp/s/x.y.gif");
    EXPECT_EQ(join::ConvertedBitmapPath("/tmp/s/x.y.gif"), "/tmp/s/x.y.bmp");
    EXPECT_EQ(join::ConvertedBitmapPath("/tmp/s/a.GIF"), "/tmp/s/a.bmp");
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
        EXPECT_EQ(join::ReducedBitmapPath("/s", c.entry, "/s/x.y.bmp"), c.path) << c.entry;
    }
}

}  // namespace
