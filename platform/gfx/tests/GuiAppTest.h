#pragma once
#include <gtest/gtest.h>

#include <QGuiApplication>

namespace gfxtest {

// A test that draws: it needs the process's one Qt application, made on first use.
class GuiAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "gfx_tests";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }
};

}  // namespace gfxtest
