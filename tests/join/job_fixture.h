#pragma once
// The fixture of the join job tests: a job's own temporary, input and output folders, a host and
// an error sink that record, and solid pictures made with the real converter.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include "join/join_job.h"
#include "platform/error_report.h"
#include "platform/scratch_folder.h"
#include "test_support.h"

namespace jointest {

inline const QString kLocation = QStringLiteral("in Corvex2021/08/31.modJoinImages.JoinImages ");

class JoinJob : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(Temp()));
        ASSERT_TRUE(QDir().mkpath(Out()));
        ASSERT_TRUE(QDir().mkpath(In()));
        savedTemp_ = qgetenv("TEMP");
        qputenv("TEMP", Temp().toLocal8Bit());
        options_.outputFolder = Out() + QDir::separator();
    }
    void TearDown() override { qputenv("TEMP", savedTemp_); }

    // Paths in the platform's own form ("\\" on Windows), as the program always hands them over.
    QString Temp() const { return Native("temp"); }
    QString Scratch(const QString& name = {}) const {
        return platform::ScratchFolder() + (name.isEmpty() ? "" : QDir::separator() + name);
    }
    // What the scratch folder holds once a job has ended: never a job's folder of its own.
    QStringList ScratchLeft() const {
        return QDir(Scratch()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot);
    }
    QStringList OutNames() const {
        return QDir(Out()).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    QString Out(const QString& name = {}) const { return Native("out", name); }
    QString In(const QString& name = {}) const { return Native("in", name); }
    // `folder`/`name` below the test's folder; `name` may hold "/" too.
    QString Native(const QString& folder, const QString& name = {}) const {
        return QDir::toNativeSeparators(dir_.path() + "/" + folder +
                                        (name.isEmpty() ? "" : "/" + name));
    }

    // A solid GIF in the input folder; returns its path.
    QString Solid(const QString& name, int width, int height, const QColor& color) {
        const QString path = In(name);
        QDir().mkpath(QFileInfo(path).path());
        // The helper wants a name ending in ".gif"; other names are given afterwards.
        const QString made = name.endsWith(".gif") ? path : path + ".made.gif";
        EXPECT_TRUE(jointest::MakeSolidGif(width, height, color, made)) << name.toStdString();
        EXPECT_TRUE(made == path || QFile::rename(made, path));
        return path;
    }

    join::JoinResult Join(bool vertical) {
        options_.direction = vertical ? join::Direction::Vertical : join::Direction::Horizontal;
        return join::JoinImages(host_, sink_, options_);
    }

    static QImage Read(const QString& path) {
        QImageReader reader(path, "gif");
        return reader.read();
    }

    QString Report(const QString& description, int step) const {
        return platform::ErrorReportText(description, kLocation, step);
    }

    QTemporaryDir dir_;
    QByteArray savedTemp_;
    jointest::TestHost host_;
    join::JoinOptions options_;
    jointest::RecordingSink sink_;
    const QColor background_{240, 240, 240};
};

}  // namespace jointest
