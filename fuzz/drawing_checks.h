// What must hold of a host drawing whatever input went into it.
#pragma once

#include <string_view>

#include "host/model/drawing.h"

namespace fuzz {

// Every coordinate, size and angle of every live entity the model interprets is a finite number;
// `cause` names what changed the drawing in the report.
void CheckFiniteGeometry(const host::Drawing& drawing, std::string_view cause);

}  // namespace fuzz
