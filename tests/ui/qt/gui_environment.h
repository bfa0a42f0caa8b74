// One Qt application for a whole test program, made before the first test and kept to the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>

namespace korvo::testing {

// App is QGuiApplication for drawing tests, QApplication for widget tests; register it in one
// file of a test program only (a second application would break the first). The platform comes
// from QT_QPA_PLATFORM (the tests' CMake sets "offscreen").
template <class App>
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { app_ = std::make_unique<App>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[12] = "korvo-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<App> app_;
};

}  // namespace korvo::testing
