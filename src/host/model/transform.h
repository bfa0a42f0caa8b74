// Moving, rotating and exploding entities: the edits of MOVE, Rotate and Explode.
#pragma once

#include <vector>

#include "host/model/drawing.h"

namespace host {

// Applies a world transform to an entity's geometry. keepNormal keeps an entity drawn against
// the normal (0, 0, -1) in its own coordinate system; otherwise the result uses the normal
// (0, 0, 1). Throws cad::AutomationError, leaving the entity as it was, for what the model cannot
// transform exactly: kept entity types, entities in tilted planes, and circles, arcs, bulges,
// texts, references and leaders under a non-uniform scale.
void TransformEntity(Entity& entity, const Xform& world, bool keepNormal);

// Moves the entities by delta. Checks all of them first: nothing moves when one cannot.
void MoveEntities(Drawing& drawing, const std::vector<ObjectId>& ids, const Point3& delta);
// Turns the entity about base by angle (radians, counter-clockwise, in the plan).
void RotateEntity(Drawing& drawing, ObjectId id, const Point3& base, double angle);
// Adds the pieces of a block reference, transformed into the reference's space, and returns their
// ids; the reference stays. Pieces keep their layers and extended data. All or nothing.
std::vector<ObjectId> ExplodeReference(Drawing& drawing, ObjectId reference);

}  // namespace host
