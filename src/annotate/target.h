// What the annotation routines write into and read from: the drawing, the palette's settings and
// counter, and the session's last-triangle record; with the point conversions at the cad boundary.
#pragma once

#include "cad/automation.h"
#include "cad/document_helpers.h"
#include "cad/palette.h"
#include "cad/session.h"
#include "geom/acad_types.h"

namespace annotate {

struct Target {
    cad::Document& document;
    cad::Palette& palette;
    cad::CadSession& session;

    // Appends the entity's id to the last-triangle record while recording is on.
    void Record(const cad::Object& made) const;
};

inline cad::Point3 ToPoint3(const geom::TAcadPoint& p) {
    return {static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)};
}

inline geom::TAcadPoint ToAcadPoint(const cad::Point3& p) {
    return {p.x, p.y, p.z};
}

}  // namespace annotate
