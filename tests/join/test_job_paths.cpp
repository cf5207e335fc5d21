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
    EXPECT_EQ(join::PartGifPath(name, 12), "/out.d/x/joined-12.gif");
}

}  // namespace
