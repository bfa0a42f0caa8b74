// Document-level helpers shared by the operations: angle settings, layers, numbered blocks,
// temporary selection sets and the drawing's last entity. Names compared "ignoring case" fold
// the ASCII letters only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cad/automation.h"
#include "cad/guards.h"

namespace cad {

struct AngleSettings {
    double angleBase = 0.0;           // ANGBASE in radians
    std::int32_t angleDirection = 0;  // ANGDIR: 1 clockwise, otherwise counter-clockwise
};

// ANGBASE read while AUNITS is 0 (times pi/180) and ANGDIR. AUNITS is set back on every way
// out; a failing read propagates.
AngleSettings ReadAngleSettings(Document& document);

// Makes sure a layer of that name exists (an existing one matches ignoring case; a new one is
// spelled as passed) and, with makeCurrent, sets CLAYER to the name as passed. True when the
// layer existed.
bool EnsureLayer(Document& document, const std::string& layerName, bool makeCurrent);

struct NumberedBlock {
    std::shared_ptr<Block> block;
    std::string name;  // as read back from the new block
};

// Adds a block definition at (0,0,0) named prefix + (the highest number that follows the prefix,
// ignoring case, in the existing block names, or 0) + 1. A suffix that is not a decimal integer
// counts as 0.
NumberedBlock AddNumberedBlock(Document& document, const std::string& prefix);

// Deletes the first block definition named blockName ignoring case. False when none matched or
// its deletion failed (that failure is swallowed).
bool DeleteBlockByName(Document& document, std::string_view blockName);

// A new, empty selection set named SSTEMP_ + (the highest number of the existing SSTEMP_ sets,
// ignoring case, or 0) + 1, deleted when the guard goes.
SelectionSetGuard NewTempSelectionSet(Document& document);

// When the drawing's last entity is a reference of blockName (case matters), explodes it into
// the drawing, deletes the reference and returns its insertion point. Any failure ends the
// attempt silently with none.
std::optional<Point3> LastBlockReference(Document& document, std::string_view blockName);

// The object id of the drawing's last entity; 0 when the drawing has none or reading it fails.
// Failing to make the temporary selection set propagates.
ObjectId LastEntityId(Document& document);

}  // namespace cad
