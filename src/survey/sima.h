// SIMA survey files read into points and parcels: the coordinate (A01) and parcel (D00, B01, D99)
// records; every other record is skipped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/error.h"

namespace survey {

// A file that cannot be taken as a survey; the message names its line ("line 7: ..."). A
// dxf::Error, so that every drawing reader's caller reports it alike.
class SimaError : public dxf::Error {
  public:
    using dxf::Error::Error;
};

// Coordinates in metres as the file gives them: x the northing, y the easting.
struct SurveyPoint {
    std::string number;
    std::string name;
    double x = 0.0;
    double y = 0.0;
    std::optional<double> height;
};

// A parcel's vertices as indexes into Survey::points, in the file's order; a last point that
// repeats the first is not among them.
struct Parcel {
    std::string number;
    std::string name;
    std::vector<std::size_t> vertices;
};

struct Survey {
    std::vector<SurveyPoint> points;  // each point number once, in the order first defined
    std::vector<Parcel> parcels;
};

// The text of a SIMA file: UTF-8 when the bytes are valid UTF-8 (a byte order mark dropped),
// else Shift-JIS (CP932), with U+FFFD for bytes that are not text there.
std::string DecodeSimaText(std::string_view bytes);

// The survey of a file's bytes (any encoding DecodeSimaText takes; CRLF or LF). Throws SimaError
// at the first fault: a record with too few fields, a coordinate that is not a finite number, a
// point number defined twice with different coordinates, a parcel point no A01 defines, a parcel
// of fewer than three points, a parcel not closed by D99, a parcel record outside a parcel, or a
// number or name holding a control character.
Survey ParseSima(std::string_view bytes);

}  // namespace survey
