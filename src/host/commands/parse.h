// Command-line values: numbers, points and angles as typed, with the drawing's angle settings.
#pragma once

#include <optional>
#include <string_view>

#include "host/model/drawing.h"

namespace host {

// A decimal number with a full stop as separator ("12", "-0.5", "1e3"); nullopt otherwise.
std::optional<double> ParseReal(std::string_view word);
std::optional<int> ParseInteger(std::string_view word);

// An angle as typed, counted from ANGBASE in the ANGDIR direction: a bare number in the drawing's
// unit (AUNITS 2 grads, 3 radians, otherwise degrees), or with its unit whatever AUNITS says:
// 30d15'10" (degrees, minutes, seconds), 50g, 0.5r; or a surveyor's bearing (N45d0'E, S30W, N),
// which names a plan direction whatever ANGBASE and ANGDIR say. Radians counter-clockwise from +x.
std::optional<double> ParseAngle(std::string_view word, const Drawing& drawing);

// A point as typed: "x,y" or "x,y,z"; "d<angle" polar; a leading "@" makes either relative to
// LASTPOINT, "@" alone is LASTPOINT; a leading "#" says absolute. nullopt when the word is not a
// point or its coordinates overflow.
std::optional<Point3> ParsePoint(std::string_view word, const Drawing& drawing);

}  // namespace host
