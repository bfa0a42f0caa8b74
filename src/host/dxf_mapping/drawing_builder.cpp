// The model built from a document: tables, blocks, entities, variables and view.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dxf/group_code.h"
#include "dxf/handles.h"
#include "host/dxf_mapping/origin.h"
#include "host/dxf_mapping/record_edit.h"
#include "host/model/names.h"
#include "text/ascii_case.h"

namespace dxf_mapping::detail {
namespace {

// Model sources share the origin's lifetime and point at its records.
template <class T>
std::shared_ptr<void> SourcePointer(const std::shared_ptr<Origin>& origin, const T* record) {
    // The aliasing constructor gives a pointer that shares ownership of `origin` but points at
    // `record`. A model object holding such a source therefore keeps the whole document alive. The
    // const_cast exists only so the pointer fits the void type.
    return std::shared_ptr<void>(origin, const_cast<T*>(record));
}

// Observes the group's own handle and the value of every tag whose code is a pointer code. Handles
// that are only referenced, and carried by no record, are reserved too.
void ObserveGroup(dxf::HandleAllocator& handles, const dxf::TagGroup& group) {
    handles.Observe(group.Handle());
    for (const dxf::Tag& tag : group.tags) {
        if (dxf::IsPointerCode(tag.Code())) {
            handles.Observe(tag.Value());
        }
    }
}

// Each entity's attached records are observed along with it, so the handles of records that follow
// an entity count as well.
void ObserveEntities(dxf::HandleAllocator& handles, const std::vector<dxf::Entity>& entities) {
    for (const dxf::Entity& entity : entities) {
        ObserveGroup(handles, entity.group);
        for (const dxf::TagGroup& sub : entity.attached) {
            ObserveGroup(handles, sub);
        }
    }
}

// Every handle and handle reference of the file and its $HANDSEED - 1: handles the model gives
// out afterwards collide with none ($HANDSEED alone cannot be trusted). The largest of them.
std::uint64_t ReserveFileHandles(const dxf::Document& document, host::Drawing& drawing) {
    dxf::HandleAllocator handles;
    // Walks plain records, table heads and entries, and block begin records, block entities and
    // end records, then the section's own entities. A section with none of a kind contributes
    // nothing for it.
    for (const dxf::Section& section : document.sections) {
        for (const dxf::TagGroup& record : section.records) {
            ObserveGroup(handles, record);
        }
        for (const dxf::Table& table : section.tables) {
            ObserveGroup(handles, table.head);
            for (const dxf::TagGroup& entry : table.entries) {
                ObserveGroup(handles, entry);
            }
        }
        for (const dxf::Block& block : section.blocks) {
            ObserveGroup(handles, block.begin);
            ObserveEntities(handles, block.entities);
            ObserveGroup(handles, block.end);
        }
        ObserveEntities(handles, section.entities);
    }
    // A $HANDSEED of "2A" parses to 42, and 41 is observed, so Largest() is never below the seed
    // minus one. A seed of zero or one that does not parse is skipped, which also keeps the
    // subtraction from wrapping.
    if (const dxf::HeaderVars* header = document.FindHeader()) {
        if (const auto seed = header->Get("$HANDSEED")) {
            if (const auto value = dxf::ParseHandle(*seed); value && *value > 0) {
                handles.Observe(*value - 1);
            }
        }
    }
    handles.Compact();  // references repeat handles many times over
    // Runs in LoadInto before any layer, block or entity is added, so everything added afterwards
    // meets the reserved set.
    drawing.ReserveHandles(handles);
    return handles.Largest();
}

// Lists are added as their entities are loaded and kept in order of address.
void AddRecordList(Origin& origin, const std::vector<dxf::Entity>& records, int block) {
    // An empty vector has no addresses to order and adds no list.
    if (records.empty()) {
        return;
    }
    // The list holds raw pointers into `records`, which lives in origin->document. It stays valid
    // only as long as that vector is not reallocated.
    const RecordList list{records.data(), records.data() + records.size(), block};
    const std::less<const dxf::Entity*> before;
    // upper_bound on begin addresses keeps recordLists sorted whatever order lists arrive in.
    // std::less gives a total order even for pointers into different vectors, which the built-in <
    // does not promise. A list with an equal begin goes after the existing one.
    const auto at = std::upper_bound(
        origin.recordLists.begin(), origin.recordLists.end(), list,
        [&](const RecordList& a, const RecordList& b) { return before(a.begin, b.begin); });
    origin.recordLists.insert(at, list);
}

// Either spelling in any ASCII case, e.g. "*MODEL_SPACE" or "$model_space".
bool IsModelSpaceName(std::string_view name) {
    return text::EqualsIgnoringAsciiCase(name, "*Model_Space") ||
           text::EqualsIgnoringAsciiCase(name, "$MODEL_SPACE");
}

// Same two spellings as model space, in any ASCII case.
bool IsPaperSpaceName(std::string_view name) {
    return text::EqualsIgnoringAsciiCase(name, "*Paper_Space") ||
           text::EqualsIgnoringAsciiCase(name, "$PAPER_SPACE");
}

void LoadLayers(const std::shared_ptr<Origin>& origin, host::Drawing& drawing) {
    const dxf::Document& document = origin->document;
    // Without a LAYER table the drawing keeps only the layers it already has.
    const dxf::Table* table = document.FindTable("LAYER");
    if (table == nullptr) {
        return;
    }
    for (const dxf::TagGroup& entry : table->entries) {
        host::LayerDef layer = ReadLayer(document, entry);
        // Unnamed entries are dropped and get no layer.
        if (layer.name.empty()) {
            continue;
        }
        layer.handle = ModelHandle(entry.Handle());
        layer.source = SourcePointer(origin, &entry);
        // When a layer of this name already has a source, this entry is a later duplicate and is
        // skipped, so the first entry of a name wins.
        const host::LayerDef* existing = drawing.FindLayer(layer.name);
        if (existing == nullptr) {
            drawing.AddLayer(std::move(layer));
        } else if (!existing->source) {
            // The new drawing's own layer 0 takes the file's entry.
            drawing.ModifyLayer(layer.name, [&](host::LayerDef& def) {
                const std::string handle = def.handle;
                def = layer;
                // If the file's entry has no handle, the drawing's own handle is kept, so the
                // layer is never left without one.
                if (def.handle.empty()) {
                    def.handle = handle;
                }
            });
        }
    }
}

void LoadApps(const std::shared_ptr<Origin>& origin, host::Drawing& drawing) {
    const dxf::Document& document = origin->document;
    const dxf::Table* table = document.FindTable("APPID");
    if (table == nullptr) {
        return;
    }
    // Unlike layers, nothing is replaced: an empty name, or any name already registered (the
    // drawing's own or an earlier entry), is skipped.
    for (const dxf::TagGroup& entry : table->entries) {
        host::AppIdDef app;
        app.name = EntryName(document, entry);
        if (app.name.empty() || drawing.FindApp(app.name) != nullptr) {
            continue;
        }
        app.handle = ModelHandle(entry.Handle());
        // Read from the file, so it does not count as a change.
        app.modified = false;
        app.source = SourcePointer(origin, &entry);
        drawing.RegisterApp(std::move(app));
    }
}

// A table's entries by name, found as dxf::Table::FindEntry finds them: a file of thousands of
// blocks (each dimension's picture is one) took a scan of BLOCK_RECORD for each.
class EntryIndex {
  public:
    // Row i of names_ is entry i of the table, so a row that NameIndex returns indexes the entries
    // directly. Only the table's pointer is kept, so the table must outlive the index.
    explicit EntryIndex(const dxf::Table* table) : table_(table) {
        if (table_ != nullptr) {
            for (const dxf::TagGroup& entry : table_->entries) {
                names_.push_back({std::string(dxf::NameOf(entry))});
            }
            index_.Rebuild(names_);
        }
    }
    const dxf::TagGroup* Find(std::string_view name) const {
        // A null table finds nothing.
        const auto row = table_ != nullptr ? index_.Find(names_, name) : std::nullopt;
        return row ? &table_->entries[*row] : nullptr;
    }

  private:
    struct Named {
        std::string name;
    };
    const dxf::Table* table_;
    std::vector<Named> names_;
    host::NameIndex index_;
};

host::BlockDef ReadBlock(const std::shared_ptr<Origin>& origin, const dxf::Block& block,
                         const EntryIndex& records) {
    const dxf::Document& document = origin->document;
    const RecordReader reader(document, block.begin);
    host::BlockDef def;
    def.name = EntryName(document, block.begin);
    def.base = reader.Point(10, {});
    def.flags = static_cast<int>(reader.Int(70, 0));
    def.description = reader.Text(4, "");
    // The block's identity is its BLOCK_RECORD where the version has one.
    const dxf::TagGroup* record = records.Find(block.Name());
    // Without a BLOCK_RECORD of that name, the handle of the block's own begin record is used.
    def.handle = ModelHandle(record != nullptr ? record->Handle() : block.begin.Handle());
    def.modified = false;
    // The source is the whole dxf::Block, not just its begin record.
    def.source = SourcePointer(origin, &block);
    return def;
}

// Blocks first (references in entities find them), then their entities.
void LoadBlocks(const std::shared_ptr<Origin>& origin, host::Drawing& drawing,
                const ReadContext& context) {
    const dxf::Section* section = origin->document.FindSection("BLOCKS");
    if (section == nullptr) {
        return;
    }
    // Only the first block of each layout fills that layout; any later block with the same layout
    // name gets key 0.
    std::set<host::BlockKey> layoutsTaken;
    const EntryIndex records(origin->document.FindTable("BLOCK_RECORD"));
    for (const dxf::Block& block : section->blocks) {
        host::BlockDef def = ReadBlock(origin, block, records);
        // Key 0 marks a block that is not loaded: an unnamed block, a repeated layout block, or a
        // name the drawing already has. The entities of such blocks are skipped below.
        host::BlockKey key = 0;
        if (def.name.empty()) {
            key = 0;
        } else if (IsModelSpaceName(def.name) || IsPaperSpaceName(def.name)) {
            // Layout blocks already exist in the drawing, so the file's block updates the existing
            // one instead of being added.
            key = IsModelSpaceName(def.name) ? drawing.ModelSpace() : drawing.PaperSpace();
            if (layoutsTaken.insert(key).second) {
                drawing.ModifyBlock(key, [&](host::BlockDef& layout) {
                    // When the file's block has no handle, the layout keeps the drawing's handle.
                    layout.handle = def.handle.empty() ? layout.handle : def.handle;
                    layout.base = def.base;
                    layout.flags = def.flags;
                    layout.description = def.description;
                    layout.source = def.source;
                });
            } else {
                key = 0;
            }
        } else if (drawing.FindBlock(def.name) == nullptr) {
            key = drawing.AddBlock(std::move(def));
        }
        // One key is pushed per block, so index i of blockKeys matches section->blocks[i] in the
        // loop below. This pairing needs blockKeys to be empty before the loop.
        origin->blockKeys.push_back(key);
    }
    // This second pass starts only after every block is in the drawing, so an entity can find a
    // block defined after its own.
    for (std::size_t i = 0; i < section->blocks.size(); ++i) {
        const host::BlockKey key = origin->blockKeys[i];
        if (key == 0) {
            continue;
        }
        // The list is tagged with the block's index in the section.
        AddRecordList(*origin, section->blocks[i].entities, static_cast<int>(i));
        for (const dxf::Entity& record : section->blocks[i].entities) {
            host::Entity entity = ReadEntity(context, record);
            entity.source = SourcePointer(origin, &record);
            drawing.AddEntity(key, std::move(entity));
        }
    }
}

// The model reads and rewrites the first ENTITIES and BLOCKS sections only: the records of a
// second one would be dropped by the first save, so such a file is refused.
void RefuseRepeatedSections(const dxf::Document& document) {
    bool entities = false;
    bool blocks = false;
    for (const dxf::Section& section : document.sections) {
        const std::string_view name = section.Name();
        // Only ENTITIES and BLOCKS are tracked; sections of any other name pass.
        bool* seen = name == "ENTITIES" ? &entities : name == "BLOCKS" ? &blocks : nullptr;
        if (seen == nullptr) {
            continue;
        }
        // Fails at the section's second tag, its name, when there is one, and otherwise at its
        // first.
        if (*seen) {
            const auto& tags = section.begin.tags;
            FailAt(document, tags.size() > 1 ? tags[1] : tags.front(),
                   "a second " + std::string(name) + " section");
        }
        *seen = true;
    }
}

void LoadEntities(const std::shared_ptr<Origin>& origin, host::Drawing& drawing,
                  const ReadContext& context) {
    const dxf::Section* section = origin->document.FindSection("ENTITIES");
    if (section == nullptr) {
        return;
    }
    // -1 marks the ENTITIES list, apart from the block indices of 0 and up that LoadBlocks gives.
    AddRecordList(*origin, section->entities, -1);
    for (const dxf::Entity& record : section->entities) {
        const RecordReader reader(origin->document, record.group);
        // Only a common 67 of 1 means paper space. A missing tag, a 0 or a value that does not
        // parse puts the entity in model space.
        const dxf::Tag* space = reader.Common(67);
        const bool paper = space != nullptr && space->Int().value_or(0) == 1;
        host::Entity entity = ReadEntity(context, record);
        entity.source = SourcePointer(origin, &record);
        drawing.AddEntity(paper ? drawing.PaperSpace() : drawing.ModelSpace(), std::move(entity));
    }
}

}  // namespace

void LoadInto(const std::shared_ptr<Origin>& origin, host::Drawing& drawing) {
    const dxf::Document& document = origin->document;
    // The refusal comes first, so such a file fails before any model state is built.
    RefuseRepeatedSections(document);
    // Handles are reserved before any layer, app, block or entity is added to the drawing.
    origin->largestHandle = ReserveFileHandles(document, drawing);
    // ReadStyles fills the context that ReadEntity takes. Copies of its styles and block names are
    // kept in origin.
    ReadContext context{document, {}, {}, {}};
    ReadStyles(document, context);
    origin->dimStyles = context.dimStyles;
    origin->defaultStyle = context.defaultStyle;
    origin->blockNames = context.blockNames;

    LoadLayers(origin, drawing);
    LoadApps(origin, drawing);
    LoadBlocks(origin, drawing, context);
    LoadEntities(origin, drawing, context);

    // After loading, a layer without a source is one not taken from the file's LAYER table. Its
    // upper-cased name is noted.
    for (const host::LayerDef& layer : drawing.Layers()) {
        if (!layer.source) {
            origin->implicitLayers.insert(text::AsciiUpper(layer.name));
        }
    }
    for (const host::AppIdDef& app : drawing.Apps()) {
        if (!app.source) {
            origin->implicitApps.insert(text::AsciiUpper(app.name));
        }
    }
    // The header is read after layers are loaded, so the predicate can tell whether a layer named
    // by a variable exists.
    ReadHeader(document, drawing.Variables(),
               [&](const std::string& name) { return drawing.FindLayer(name) != nullptr; });
    // An active view found in the file replaces the drawing's view.
    if (const auto view = ReadActiveView(document)) {
        drawing.SetView(view->center, view->height);
    }
    // Snapshots of the variables and the view as loaded. The view is read back from VIEWCTR and
    // VIEWSIZE after any SetView.
    origin->variables = MappedValues(drawing.Variables());
    origin->view = View{host::ToPoint(drawing.Variables().Get("VIEWCTR").value),
                        host::ToReal(drawing.Variables().Get("VIEWSIZE").value)};
    // The drawing's geometry version as it stands right after loading.
    origin->geometryVersion = drawing.GeometryVersion();
}

}  // namespace dxf_mapping::detail
