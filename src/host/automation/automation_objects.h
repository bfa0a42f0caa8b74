// The automation adapter's objects: thin views of the drawing model by id or key. Internal to the
// embedded host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cad/automation.h"
#include "host/input/editor.h"

namespace host::automation {

// The object of an entity id, of the automation class its type has.
std::shared_ptr<cad::Entity> WrapEntity(const std::shared_ptr<Editor>& editor, ObjectId id);
// The same for an entity just added as a line, a text or a circle (T): its kind is known, so
// nothing is looked up or cast, once for each of the many a command may add.
template <class T>
std::shared_ptr<T> WrapAdded(const std::shared_ptr<Editor>& editor, ObjectId id);
template <>
std::shared_ptr<cad::Line> WrapAdded(const std::shared_ptr<Editor>& editor, ObjectId id);
template <>
std::shared_ptr<cad::Text> WrapAdded(const std::shared_ptr<Editor>& editor, ObjectId id);
template <>
std::shared_ptr<cad::Circle> WrapAdded(const std::shared_ptr<Editor>& editor, ObjectId id);

// A new entity in a block (model space or a definition) on the current layer.
ObjectId AddToBlock(Editor& editor, BlockKey block, Geometry geometry);

// What a text object's Rotation and TextAlignmentPoint (in object coordinates) do to its data.
void RotateText(TextData& t, double radians);
void HangText(TextData& t, const Point3& alignment);

std::shared_ptr<cad::ModelSpace> MakeModelSpace(const std::shared_ptr<Editor>& editor);
std::shared_ptr<cad::Blocks> MakeBlocks(const std::shared_ptr<Editor>& editor);
std::shared_ptr<cad::Layers> MakeLayers(const std::shared_ptr<Editor>& editor);
std::shared_ptr<cad::Utility> MakeUtility(const std::shared_ptr<Editor>& editor);

struct SelectionSetState {
    std::string name;
    std::vector<ObjectId> items;
    bool deleted = false;
};

// The document's named selection sets; names are unique ignoring case.
struct SelectionSetRegistry {
    std::vector<std::shared_ptr<SelectionSetState>> sets;
};

std::shared_ptr<cad::SelectionSets> MakeSelectionSets(
    const std::shared_ptr<Editor>& editor, const std::shared_ptr<SelectionSetRegistry>& registry);

}  // namespace host::automation
