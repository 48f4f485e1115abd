#pragma once

#include <gtest/gtest.h>
#include <QGuiApplication>

namespace tarvex {

// Fonts and QPainter text need a QGuiApplication: one for the whole test
// program, on the offscreen platform unless one is already running.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QGuiApplication::instance() == nullptr) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app_ = new QGuiApplication(argc_, argv_);
        }
    }
    void TearDown() override { delete app_; }

private:
    int argc_ = 1;
    char name_[16] = "report_test";
    char* argv_[2] = {name_, nullptr};
    QGuiApplication* app_ = nullptr;
};

[[maybe_unused]] inline ::testing::Environment* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace tarvex
