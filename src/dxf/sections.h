// The records of a DXF file as sections hold them: entities, tables, blocks, sections.
#pragma once

#include <string_view>
#include <vector>

#include "dxf/header_vars.h"
#include "dxf/tag_group.h"

namespace dxf {

// An entity with the sub-entities that belong to it: a POLYLINE's VERTEXes and SEQEND, an
// INSERT's ATTRIBs and SEQEND. They are one unit: moved, copied and deleted together.
struct Entity {
    TagGroup group;
    std::vector<TagGroup> attached;
    std::string_view Type() const { return group.Type(); }
};

// The name (2) of a table entry, a table, a block or a section, without its padding.
std::string_view NameOf(const TagGroup& group);

// A symbol table: its TABLE record, the entries (LAYER, LTYPE, ...), its ENDTAB record.
struct Table {
    TagGroup head;
    std::vector<TagGroup> entries;
    TagGroup end;
    std::string_view Name() const;
    // The entry whose name (2) matches, compared as DXF does (ASCII letters without case).
    const TagGroup* FindEntry(std::string_view name) const;
    TagGroup* FindEntry(std::string_view name);
};

// A block definition: BLOCK, the entities inside, ENDBLK.
struct Block {
    TagGroup begin;
    std::vector<Entity> entities;
    TagGroup end;
    std::string_view Name() const;
};

// One section. `begin` holds (0, SECTION), (2, name) and whatever else precedes the content;
// `end` holds (0, ENDSEC) and any comments after it. The content sits in the member that fits
// the section: `header` for HEADER, `tables`, `blocks`, `entities`, and `records` for CLASSES,
// OBJECTS, THUMBNAILIMAGE and sections this program does not know. They are written in the
// order declared here.
struct Section {
    TagGroup begin;
    HeaderVars header;
    std::vector<TagGroup> records;
    std::vector<Table> tables;
    std::vector<Block> blocks;
    std::vector<Entity> entities;
    TagGroup end;
    std::string_view Name() const;
};

}  // namespace dxf
