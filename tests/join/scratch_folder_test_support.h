#pragma once
// Shared by the scratch folder tests of both platforms.

#include <gtest/gtest.h>

#include <QString>

#include "platform/runtime_error.h"
#include "platform/scratch_folder.h"

// Expects EnsurePrivateFolder to refuse `path` with "permission denied" for `reason`.
inline void ExpectRefused(const QString& path, const QString& reason) {
    try {
        platform::EnsurePrivateFolder(path);
        ADD_FAILURE() << "accepted " << path.toStdString();
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 70);
        EXPECT_EQ(e.description(), "Permission denied: " + path + " (" + reason + ")");
    }
}
