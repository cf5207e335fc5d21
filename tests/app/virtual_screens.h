#pragma once
// The QApplication of a widget test program on virtual screens of given sizes at a given scale
// factor (Qt's offscreen platform with a screen configuration): made before the first test,
// removed after the last.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace gui_test {

class VirtualScreens : public testing::Environment {
  public:
    // `screens`: the JSON list of the offscreen platform's screen configuration.
    VirtualScreens(QByteArray screens, int scale) : screens_(std::move(screens)), scale_(scale) {}

    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        const QString config = folder_.filePath(QStringLiteral("screens.json"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"screens": )" + screens_ + "}");
        file.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale_));
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

  private:
    QByteArray screens_;
    int scale_;
    QTemporaryDir folder_;
    int argc_ = 1;
    char name_[6] = "tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

}  // namespace gui_test
