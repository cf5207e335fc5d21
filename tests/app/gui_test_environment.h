#pragma once
// The QApplication of a widget test program: made before the first test, removed after the last.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace gui_test {

class Environment : public testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

  private:
    int argc_ = 1;
    char name_[6] = "tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

inline testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new Environment);

}  // namespace gui_test
