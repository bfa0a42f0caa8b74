// The test fault hook as the file routines ask it.
#pragma once

#include "files/files.h"

namespace files::detail {

// True, with errno set, when a test hook fails the step.
bool Faulted(SaveStep step);

}  // namespace files::detail
