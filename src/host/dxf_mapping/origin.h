// What a loaded drawing keeps of its file: the document as read and where each model record came
// from, so that saving writes back untouched what the model did not change.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dxf/document.h"
#include "host/dxf_mapping/header_map.h"
#include "host/dxf_mapping/record_to_entity.h"
#include "host/dxf_mapping/table_map.h"
#include "host/model/drawing.h"
#include "host/model/entities.h"

namespace dxf_mapping::detail {

// A loaded entity's record: in the ENTITIES section (block < 0) or in the block-th block.
struct EntitySource {
    const dxf::Entity* record = nullptr;
    int block = -1;
};

// One list of entity records of the document, by address.
struct RecordList {
    const dxf::Entity* begin = nullptr;
    const dxf::Entity* end = nullptr;
    int block = -1;
};

struct Origin {
    dxf::Document document;  // as read; never changed, the model's sources point into it
    // The document's lists of entity records by address: a loaded entity's source points at its
    // record, and the list it lies in tells where it came from.
    std::vector<RecordList> recordLists;
    // The model's key of each block of the BLOCKS section; 0 for a block kept verbatim (a second
    // definition of one name, or one without a name).
    std::vector<host::BlockKey> blockKeys;
    // Layers entities named that had no table entry (upper-cased): not added on saving unless a
    // new record needs them, so that an unchanged file stays as it was.
    std::set<std::string> implicitLayers;
    // Applications the model registers on its own (ACAD) that the file has no entry for: added
    // only when extended data written needs them.
    std::set<std::string> implicitApps;
    // The model's state right after loading, to tell what changed since.
    VariableValues variables;
    std::optional<View> view;
    std::uint64_t geometryVersion = 0;
    // The largest handle or handle reference of the file, or its $HANDSEED - 1 if larger.
    std::uint64_t largestHandle = 0;
    // Dimension styles and block names of the file, for leaders.
    std::map<std::string, LeaderStyle> dimStyles;
    LeaderStyle defaultStyle;
    std::map<std::string, std::string> blockNames;

    ReadContext Context(const dxf::Document& target) const {
        return ReadContext{target, dimStyles, defaultStyle, blockNames};
    }
};

// The source of an entity loaded from this origin; nullptr for a new entity (or another file's).
inline std::optional<EntitySource> SourceOf(const host::Entity& entity, const Origin& origin) {
    const auto* record = static_cast<const dxf::Entity*>(entity.source.get());
    if (record == nullptr) {
        return std::nullopt;
    }
    const std::less<const dxf::Entity*> before;
    const auto& lists = origin.recordLists;
    auto it = std::upper_bound(
        lists.begin(), lists.end(), record,
        [&](const dxf::Entity* at, const RecordList& list) { return before(at, list.begin); });
    if (it == lists.begin() || !before(record, (--it)->end)) {
        return std::nullopt;
    }
    return EntitySource{record, it->block};
}

// Builds the model from the document: `drawing` must be new. Throws dxf::Error.
void LoadInto(const std::shared_ptr<Origin>& origin, host::Drawing& drawing);

// The document the drawing would be saved as. While the drawing's view is still unsavedView (a
// program's own view), the file keeps the view it had.
dxf::Document SaveFrom(const Origin& origin, const host::Drawing& drawing,
                       const std::optional<View>& unsavedView = std::nullopt);
// That document's bytes without building it: the records kept as read are written from the
// origin's document, the others as they are made.
void WriteFrom(const Origin& origin, const host::Drawing& drawing,
               const std::optional<View>& unsavedView, const dxf::ByteOutput& output);
// Saves them as dxf::Document::Save does.
void SaveFileFrom(const Origin& origin, const host::Drawing& drawing,
                  const std::optional<View>& unsavedView, const std::filesystem::path& path);

}  // namespace dxf_mapping::detail
