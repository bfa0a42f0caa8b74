// The QApplication of the widget tests: one for the whole program, made before the first test.
#include <QApplication>

#include "gui_environment.h"

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new korvo::testing::QtEnvironment<QApplication>);

}  // namespace
