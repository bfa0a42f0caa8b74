// The drawable pieces of an entity in world plan coordinates: what selection tests, extents and
// views work on. Block references contribute their block's pieces, transformed.
#pragma once

#include <vector>

#include "host/model/entities.h"
#include "host/model/geometry.h"

namespace host {

class Drawing;

// Appends the entity's pieces. Polyline bulges become arcs; a text becomes its box (see
// text_extents.h); a leader its segments and arrow head; a kept entity its drawn pieces.
// Arcs under a non-uniform reference scale or a tilted normal become chords. References nest at
// most kMaxNesting deep, which also stops a block that holds a reference to itself.
void AppendPrimitives(const Drawing& drawing, const Entity& entity, std::vector<Primitive>& out);
std::vector<Primitive> PrimitivesOf(const Drawing& drawing, const Entity& entity);

// A box holding the entity: exact for plain entities, a box of the transformed block box for
// references.
Box2 EntityBounds(const Drawing& drawing, const Entity& entity);

// The transform from a reference's block coordinates to world coordinates.
Xform ReferenceXform(const Drawing& drawing, const Entity& reference);

constexpr int kMaxNesting = 16;

}  // namespace host
