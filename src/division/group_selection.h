// 群選択: the triangles of an area already divided by lines, recovered from the segments the
// user selects, then annotated and numbered as a division is.
#pragma once

#include "cad/automation.h"
#include "cad/palette.h"
#include "cad/session.h"
#include "division/entity_store.h"

namespace division {

// The handler of Button13: the user selects; the selection's lines and lightweight polylines go
// into the store and their triangles are annotated. Neither SNAPMODE is touched nor any error
// swallowed; the selection set is deleted on every way out. The store only carries data within
// one command, so each call uses its own.
void Button13Click(cad::CadSession& session, cad::Palette& palette);
void Button13Click(cad::CadSession& session, cad::Palette& palette, EntityStore& store);

// Explodes the store's polylines, finds the triangles of its segments and annotates each,
// numbered from the counter. With no segment at all: message
// "線分またはポリラインではありません．." (caption "IJ_Korvo"); with fewer than three, or no
// triangle: nothing.
void TrianglesFromSegments(cad::CadSession& session, cad::Palette& palette, cad::Application& app,
                           EntityStore& store);

}  // namespace division
