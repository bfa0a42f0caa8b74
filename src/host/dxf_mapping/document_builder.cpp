// The document a drawing is saved as: the loaded document with the model's changes.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "dxf/group_code.h"
#include "dxf/handles.h"
#include "dxf/tag_writer.h"
#include "host/dxf_mapping/entity_to_record.h"
#include "host/dxf_mapping/origin.h"
#include "host/dxf_mapping/record_edit.h"
#include "text/ascii_case.h"

namespace dxf_mapping::detail {
namespace {

std::uint64_t HandleValue(std::string_view handle) {
    return dxf::ParseHandle(handle).value_or(0);
}

const dxf::TagGroup* FindNamed(const dxf::Document& document, std::string_view table,
                               std::string_view nameUtf8) {
    const dxf::Table* symbols = document.FindTable(table);
    if (symbols == nullptr) {
        return nullptr;
    }
    for (const dxf::TagGroup& entry : symbols->entries) {
        if (text::EqualsIgnoringAsciiCase(EntryName(document, entry), nameUtf8)) {
            return &entry;
        }
    }
    return nullptr;
}

// The index of `item` in `items`, if it is one of them.
template <class T>
std::optional<std::size_t> IndexIn(const std::vector<T>& items, const void* item) {
    const auto* typed = static_cast<const T*>(item);
    if (items.empty() || typed < items.data() || typed >= items.data() + items.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(typed - items.data());
}

// The document without the entities of its ENTITIES and BLOCKS sections, which the saver writes
// from the model by reference: copying them only to write them took a third of an unchanged save.
dxf::Document WithoutEntities(const dxf::Document& document) {
    dxf::Document copy;
    copy.format = document.format;
    copy.style = document.style;
    copy.wideCodes = document.wideCodes;
    copy.lead = document.lead;
    copy.prologue = document.prologue;
    copy.eof = document.eof;
    copy.trailing = document.trailing;
    copy.sections.reserve(document.sections.size());
    for (const dxf::Section& section : document.sections) {
        dxf::Section& into = copy.sections.emplace_back();
        into.begin = section.begin;
        into.header = section.header;
        into.records = section.records;
        into.tables = section.tables;
        into.end = section.end;
    }
    return copy;
}

class Saver final : public WriterServices {
  public:
    Saver(const Origin& origin, const host::Drawing& drawing, std::optional<View> unsavedView)
        : origin_(origin),
          drawing_(drawing),
          unsavedView_(std::move(unsavedView)),
          out_(WithoutEntities(origin.document)),
          context_(origin.Context(out_)) {}

    // New records bound for the ENTITIES section are written out as they are made, for a save
    // that goes straight to bytes (not for TakeWhole).
    void WriteNewRecordsAhead() { writeAhead_ = true; }
    void Run();
    const dxf::Document& Document() const { return out_; }
    const dxf::EntityReplacement& Replacement() const { return replacement_; }
    // The document with the replacement's records copied in.
    dxf::Document TakeWhole();

    const dxf::Document& Target() const override { return out_; }
    int Release() const override;
    bool UsesHandles() const override { return usesHandles_; }
    std::string FreshHandle() override;
    host::Entity ReadBack(const dxf::Entity& record) const override {
        return ReadEntity(context_, record);
    }
    LeaderStyle DimStyle(const std::string& name) const override;
    void RequireLayer(const std::string& name) override;
    void RequireTextStyle(const std::string& name) override;
    void RequireDimStyle(const host::LeaderData& leader) override;
    void RequireApp(const std::string& name) override;
    std::string BlockRecordHandle(const std::string& name) const override;

  private:
    using Records = std::vector<dxf::Entity>;
    using Refs = std::vector<const dxf::Entity*>;

    std::uint64_t MaxModelHandle() const;
    std::string AddTableEntry(std::string_view table, std::string_view subclass,
                              std::vector<dxf::Tag> body) {
        return AddEntry(out_, table, subclass, std::move(body), usesHandles_,
                        [this] { return FreshHandle(); });
    }
    void AddNewBlockRecords();
    void EntityRecords(const host::Entity& entity, Refs& into, bool inEntities);
    dxf::ByteRun& Piece();
    void NoteWritten(std::size_t from, Refs& into);
    void WriteAhead(const dxf::Entity& record);
    Placement PlacementOf(const host::Entity& entity) const;
    void NoteNewHandles(const Records& records);
    void WriteEntities();
    dxf::BlockRefs PatchedBlock(std::size_t index, Refs entities);
    dxf::BlockRefs NewBlock(const host::BlockDef& block, Refs entities);
    void WriteLayers();
    void WriteApps();
    void WriteViewAndHeader();
    void WriteHandleSeed();

    const Origin& origin_;
    const host::Drawing& drawing_;
    std::optional<View> unsavedView_;
    dxf::Document out_;
    ReadContext context_;
    bool usesHandles_ = false;
    bool seeded_ = false;
    std::uint64_t maxModelHandle_ = 0;
    std::uint64_t issuedMax_ = 0;
    std::map<host::BlockKey, std::size_t> originalBlock_;  // model key -> index in BLOCKS
    std::vector<host::BlockKey> newBlocks_;
    // Records kept as read are written from the origin's document; the others live here.
    std::deque<dxf::Entity> owned_;
    std::deque<dxf::TagGroup> ownedGroups_;
    dxf::EntityReplacement replacement_;
    bool writeAhead_ = false;
    // The bytes of records written ahead, in pieces of some MiB; a run of them that follow one
    // another in a piece is one span, seen once the pieces stop growing.
    std::deque<dxf::ByteRun> written_;
    struct Span {
        std::size_t piece, from, to;
    };
    std::vector<Span> spans_;
    mutable std::optional<std::pair<std::uint64_t, int>> release_;  // header stamp, release
    // Names each table was found to hold (the last one for styles and applications): new
    // records mostly name the same few, and a look-up scans the table. Forgotten when entries
    // may be renamed.
    struct Present {
        std::unordered_set<std::string> layers;
        std::string style, app;
    } present_;
    // The block record handle of each layout and block new records went into: a look-up scans
    // the block records, which change only before and after the entities are written.
    mutable std::map<host::BlockKey, std::string> owners_;
};

std::uint64_t Saver::MaxModelHandle() const {
    std::uint64_t max = 0;
    for (host::ObjectId id = 1; id <= drawing_.MaxId(); ++id) {
        max = std::max(max, HandleValue(drawing_.Find(id)->handle));
    }
    for (const host::LayerDef& layer : drawing_.Layers()) {
        max = std::max(max, HandleValue(layer.handle));
    }
    for (const host::BlockDef& block : drawing_.Blocks()) {
        max = std::max(max, HandleValue(block.handle));
    }
    for (const host::AppIdDef& app : drawing_.Apps()) {
        max = std::max(max, HandleValue(app.handle));
    }
    return max;
}

int Saver::Release() const {
    // Read again only when the header changed: finding $ACADVER per record took its share.
    const dxf::HeaderVars* header = out_.FindHeader();
    const std::uint64_t stamp = header != nullptr ? header->Stamp() : 0;
    if (!release_ || release_->first != stamp) {
        release_ = std::pair(stamp, out_.Release());
    }
    return release_->second;
}

// Handles the document hands out start above everything the model has given out, so that they
// collide neither with the file's handles nor with those of the model's new records.
std::string Saver::FreshHandle() {
    if (!usesHandles_) {
        return {};
    }
    if (!seeded_) {
        seeded_ = true;
        // The records left out of the copy (entities, block heads) are no longer there to
        // observe. Found on first need: a walk over every entity, which a save that hands out no
        // handle never takes.
        maxModelHandle_ = std::max(MaxModelHandle(), origin_.largestHandle);
        dxf::HeaderVars& header = out_.Header();
        const auto seed = header.Get("$HANDSEED");
        const std::uint64_t current = seed ? HandleValue(*seed) : 0;
        if (maxModelHandle_ < UINT64_MAX && maxModelHandle_ + 1 > current) {
            header.Set("$HANDSEED", 5, dxf::FormatHandle(maxModelHandle_ + 1));
        }
        // Below the largest handle (once nothing is left above it) the model's own handles and
        // those of the records left out of the copy are free only to the copy.
        out_.ReserveHandles(drawing_.Handles());
    }
    std::string handle = out_.NewHandle();
    issuedMax_ = std::max(issuedMax_, HandleValue(handle));
    return handle;
}

LeaderStyle Saver::DimStyle(const std::string& name) const {
    const auto it = context_.dimStyles.find(text::AsciiUpper(name));
    return it != context_.dimStyles.end() ? it->second : context_.defaultStyle;
}

void Saver::RequireLayer(const std::string& name) {
    if (!name.empty() && present_.layers.count(name) != 0) {
        return;
    }
    // Layer 0 exists in every drawing; a file without a layer table (R12 allows it) needs none.
    if (FindNamed(out_, "LAYER", name) != nullptr ||
        (name == "0" && out_.FindTable("LAYER") == nullptr)) {
        present_.layers.insert(name);
        return;
    }
    host::LayerDef layer;
    layer.name = name;
    if (const host::LayerDef* model = drawing_.FindLayer(name)) {
        layer = *model;
    }
    AddTableEntry("LAYER", "AcDbLayerTableRecord", LayerBody(out_, layer));
}

void Saver::RequireTextStyle(const std::string& name) {
    if (!name.empty() && name == present_.style) {
        return;
    }
    if (FindNamed(out_, "STYLE", name) == nullptr) {
        AddTableEntry("STYLE", "AcDbTextStyleTableRecord", TextStyleBody(out_, name));
    }
    present_.style = name;
}

void Saver::RequireDimStyle(const host::LeaderData& leader) {
    const std::string name = leader.dimStyle.empty() ? std::string("Standard") : leader.dimStyle;
    if (FindNamed(out_, "DIMSTYLE", name) != nullptr) {
        return;
    }
    // The style takes the leader's settings, so that the leader needs no overrides.
    const LeaderStyle style{leader.arrowSize, leader.dimScale, ""};
    AddTableEntry("DIMSTYLE", "AcDbDimStyleTableRecord", DimStyleBody(out_, name, style));
    context_.dimStyles[text::AsciiUpper(name)] = style;
}

void Saver::RequireApp(const std::string& name) {
    if (!name.empty() && name == present_.app) {
        return;
    }
    if (FindNamed(out_, "APPID", name) == nullptr) {
        AddTableEntry("APPID", "AcDbRegAppTableRecord", AppIdBody(out_, name));
    }
    present_.app = name;
}

std::string Saver::BlockRecordHandle(const std::string& name) const {
    const dxf::TagGroup* record = FindNamed(out_, "BLOCK_RECORD", name);
    return record != nullptr ? ReferableHandle(*record) : std::string();
}

Placement Saver::PlacementOf(const host::Entity& entity) const {
    Placement placement;
    placement.paperSpace = entity.owner == drawing_.PaperSpace();
    if (Release() < 1012) {
        return placement;
    }
    auto known = owners_.find(entity.owner);
    if (known == owners_.end()) {
        std::string owner;
        if (entity.owner == drawing_.ModelSpace()) {
            owner = BlockRecordHandle("*Model_Space");
        } else if (placement.paperSpace) {
            owner = BlockRecordHandle("*Paper_Space");
        } else if (const host::BlockDef* block = drawing_.FindBlock(entity.owner)) {
            owner = BlockRecordHandle(block->name);
        }
        known = owners_.emplace(entity.owner, std::move(owner)).first;
    }
    placement.owner = known->second;
    return placement;
}

void Saver::NoteNewHandles(const Records& records) {
    for (const dxf::Entity& record : records) {
        issuedMax_ = std::max(issuedMax_, HandleValue(record.group.Handle()));
        for (const dxf::TagGroup& sub : record.attached) {
            issuedMax_ = std::max(issuedMax_, HandleValue(sub.Handle()));
        }
    }
}

// The piece the next records are written on: records go straight on at its end, and one that
// outgrows its room only moves the piece (views into it are taken at the end).
dxf::ByteRun& Saver::Piece() {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    if (written_.empty() || written_.back().size() >= kPiece) {
        written_.emplace_back(kPiece + kPiece / 16);
    }
    return written_.back();
}

// Records written on the last piece from `from` on: one more null entry in `into`, or the span
// of the records written just before, grown.
void Saver::NoteWritten(std::size_t from, Refs& into) {
    const std::size_t piece = written_.size() - 1;
    const std::size_t to = written_.back().size();
    if (to == from) {
        return;
    }
    if (!into.empty() && into.back() == nullptr && !spans_.empty() &&
        spans_.back().piece == piece && spans_.back().to == from) {
        spans_.back().to = to;
        return;
    }
    spans_.push_back({piece, from, to});
    into.push_back(nullptr);
}

void Saver::WriteAhead(const dxf::Entity& record) {
    thread_local std::string bytes;
    bytes.clear();
    const auto group = [&](const dxf::TagGroup& tags) {
        for (const dxf::Tag& tag : tags.tags) {
            if (out_.format == dxf::Format::Binary) {
                dxf::WriteBinaryTag(bytes, tag, out_.wideCodes);
            } else {
                dxf::WriteAsciiTag(bytes, tag, out_.style);
            }
        }
    };
    group(record.group);
    for (const dxf::TagGroup& sub : record.attached) {
        group(sub);
    }
    written_.back().Append(bytes);
}

void Saver::EntityRecords(const host::Entity& entity, Refs& into, bool inEntities) {
    const std::optional<EntitySource> source = SourceOf(entity, origin_);
    if (source && !entity.modified) {
        into.push_back(source->record);
        return;
    }
    if (source) {
        dxf::Entity record = *source->record;
        if (PatchRecord(*this, entity, record)) {
            into.push_back(&owned_.emplace_back(std::move(record)));
            return;
        }
    }
    // Held as tags until the end, the new records took most of a save's memory; an ASCII
    // file's need no tags at all.
    if (writeAhead_ && inEntities && out_.format == dxf::Format::Ascii) {
        dxf::ByteRun& piece = Piece();
        const std::size_t from = piece.size();
        issuedMax_ = std::max(
            issuedMax_, WriteNewRecords(*this, entity, PlacementOf(entity), out_.style, piece));
        NoteWritten(from, into);
        return;
    }
    Records records = NewRecords(*this, entity, PlacementOf(entity));
    NoteNewHandles(records);
    if (writeAhead_ && inEntities) {
        for (const dxf::Entity& record : records) {
            const std::size_t from = Piece().size();
            WriteAhead(record);
            NoteWritten(from, into);
        }
        return;
    }
    for (dxf::Entity& record : records) {
        into.push_back(&owned_.emplace_back(std::move(record)));
    }
}

// New blocks need their BLOCK_RECORD before their entities, which name it as their owner.
void Saver::AddNewBlockRecords() {
    for (std::size_t i = 0; i < origin_.blockKeys.size(); ++i) {
        if (origin_.blockKeys[i] != 0) {
            originalBlock_.emplace(origin_.blockKeys[i], i);
        }
    }
    for (const host::BlockDef& block : drawing_.Blocks()) {
        if (block.key == drawing_.ModelSpace() || block.key == drawing_.PaperSpace() ||
            originalBlock_.count(block.key) != 0) {
            continue;
        }
        newBlocks_.push_back(block.key);
        if (out_.Release() >= 1012 && FindNamed(out_, "BLOCK_RECORD", block.name) == nullptr) {
            AddTableEntry("BLOCK_RECORD", "AcDbBlockTableRecord",
                          BlockRecordBody(out_, block.name));
        }
    }
}

dxf::BlockRefs Saver::PatchedBlock(std::size_t index, Refs entities) {
    const dxf::Block& original = origin_.document.FindSection("BLOCKS")->blocks[index];
    dxf::BlockRefs block{&original.begin, std::move(entities), &original.end};
    const host::BlockDef* now = drawing_.FindBlock(origin_.blockKeys[index]);
    if (now != nullptr && now->modified) {
        dxf::TagGroup& begin = ownedGroups_.emplace_back(original.begin);
        block.begin = &begin;
        const RecordReader before(origin_.document, original.begin);
        RecordPatcher patch(out_, begin);
        // Layouts keep the spelling of their file ($MODEL_SPACE in R12, *MODEL_SPACE, ...).
        const bool layout = now->key == drawing_.ModelSpace() || now->key == drawing_.PaperSpace();
        if (!layout && now->name != EntryName(origin_.document, original.begin)) {
            patch.Text(2, now->name, "", Place::Data);
            patch.Text(3, now->name, "", Place::Data);
        }
        if (!(now->base == before.Point(10, {}))) {
            patch.Point(10, now->base, true, Place::Data);
        }
        patch.Int(70, now->flags, before.Int(70, 0), Place::Data);
        if (now->description != before.Text(4, "")) {
            patch.Text(4, now->description, "", Place::Data);
        }
    }
    return block;
}

dxf::BlockRefs Saver::NewBlock(const host::BlockDef& def, Refs entities) {
    const bool modern = out_.Release() >= 1012;
    const std::string record = modern ? BlockRecordHandle(def.name) : std::string();
    const auto head = [&](std::string_view type) {
        dxf::TagGroup group;
        group.tags.emplace_back(0, std::string(type));
        if (usesHandles_) {
            group.tags.emplace_back(5, FreshHandle());
        }
        if (modern) {
            if (!record.empty()) {
                group.tags.emplace_back(330, record);
            }
            group.tags.emplace_back(100, "AcDbEntity");
        }
        group.tags.emplace_back(8, "0");
        return group;
    };
    dxf::TagGroup& begin = ownedGroups_.emplace_back(head("BLOCK"));
    if (modern) {
        begin.tags.emplace_back(100, "AcDbBlockBegin");
    }
    const std::string name = out_.Encode(SingleLine(def.name));
    begin.tags.emplace_back(2, name);
    begin.tags.emplace_back(70, std::to_string(def.flags));
    begin.tags.emplace_back(10, RealText(def.base.x));
    begin.tags.emplace_back(20, RealText(def.base.y));
    begin.tags.emplace_back(30, RealText(def.base.z));
    begin.tags.emplace_back(3, name);
    if (modern) {
        begin.tags.emplace_back(1, "");
    }
    if (!def.description.empty()) {
        begin.tags.emplace_back(4, out_.Encode(SingleLine(def.description)));
    }
    dxf::TagGroup& end = ownedGroups_.emplace_back(head("ENDBLK"));
    if (modern) {
        end.tags.emplace_back(100, "AcDbBlockEnd");
    }
    return dxf::BlockRefs{&begin, std::move(entities), &end};
}

void Saver::WriteEntities() {
    AddNewBlockRecords();
    const dxf::Section* originalBlocks = origin_.document.FindSection("BLOCKS");
    const std::size_t blockCount = originalBlocks != nullptr ? originalBlocks->blocks.size() : 0;
    Refs entities;
    std::vector<Refs> inBlocks(blockCount);
    std::map<host::BlockKey, Refs> inNewBlocks;

    for (host::ObjectId id = 1; id <= drawing_.MaxId(); ++id) {
        const host::Entity& entity = *drawing_.Find(id);
        if (entity.erased) {
            continue;
        }
        const std::optional<EntitySource> source = SourceOf(entity, origin_);
        Refs* into = &entities;
        if (source && source->block >= 0) {
            into = &inBlocks[static_cast<std::size_t>(source->block)];
        } else if (!source && !drawing_.InLayout(entity)) {
            const auto original = originalBlock_.find(entity.owner);
            into = original != originalBlock_.end() ? &inBlocks[original->second]
                                                    : &inNewBlocks[entity.owner];
        }
        EntityRecords(entity, *into, into == &entities);
    }

    // The sections are found again once written: adding one moves the others.
    if (out_.FindSection("ENTITIES") != nullptr || !entities.empty()) {
        out_.EnsureSection("ENTITIES");
        replacement_.entities = std::move(entities);
    }

    std::vector<dxf::BlockRefs> blocks;
    for (std::size_t i = 0; i < blockCount; ++i) {
        const host::BlockKey key = origin_.blockKeys[i];
        if (key == 0) {
            const dxf::Block& original = originalBlocks->blocks[i];
            Refs kept;
            kept.reserve(original.entities.size());
            for (const dxf::Entity& entity : original.entities) {
                kept.push_back(&entity);
            }
            blocks.push_back(dxf::BlockRefs{&original.begin, std::move(kept), &original.end});
        } else if (drawing_.FindBlock(key) != nullptr) {
            blocks.push_back(PatchedBlock(i, std::move(inBlocks[i])));
        } else if (dxf::Table* records = out_.FindTable("BLOCK_RECORD")) {
            // Deleted from the model: its record goes with it.
            const std::string name = EntryName(origin_.document, originalBlocks->blocks[i].begin);
            std::erase_if(records->entries, [&](const dxf::TagGroup& entry) {
                return text::EqualsIgnoringAsciiCase(EntryName(out_, entry), name);
            });
        }
    }
    for (const host::BlockKey key : newBlocks_) {
        if (const host::BlockDef* def = drawing_.FindBlock(key)) {
            blocks.push_back(NewBlock(*def, std::move(inNewBlocks[key])));
        }
    }
    if (out_.FindSection("BLOCKS") != nullptr || !blocks.empty()) {
        out_.EnsureSection("BLOCKS");
        replacement_.blocks = std::move(blocks);
    }
}

void Saver::WriteLayers() {
    present_ = {};
    dxf::Table* table = out_.FindTable("LAYER");
    for (const host::LayerDef& layer : drawing_.Layers()) {
        const auto* originalTable = origin_.document.FindTable("LAYER");
        const auto index = layer.source && originalTable != nullptr
                               ? IndexIn(originalTable->entries, layer.source.get())
                               : std::nullopt;
        if (index && table != nullptr && *index < table->entries.size()) {
            if (layer.modified) {
                const host::LayerDef before =
                    ReadLayer(origin_.document, originalTable->entries[*index]);
                PatchLayer(out_, table->entries[*index], layer, before);
            }
        } else if (origin_.implicitLayers.count(text::AsciiUpper(layer.name)) == 0) {
            RequireLayer(layer.name);
            table = out_.FindTable("LAYER");
        }
    }
}

void Saver::WriteApps() {
    for (const host::AppIdDef& app : drawing_.Apps()) {
        if (!app.source && origin_.implicitApps.count(text::AsciiUpper(app.name)) == 0) {
            RequireApp(app.name);
        }
    }
}

void Saver::WriteViewAndHeader() {
    const host::SysVars& variables = drawing_.Variables();
    const View now{host::ToPoint(variables.Get("VIEWCTR").value),
                   host::ToReal(variables.Get("VIEWSIZE").value)};
    const auto same = [&now](const std::optional<View>& view) {
        return view && now.center == view->center && now.height == view->height;
    };
    if (origin_.view && !same(origin_.view) && !same(unsavedView_)) {
        WriteActiveView(out_, now);
    }
    WriteHeader(out_, variables, origin_.variables);

    if (drawing_.GeometryVersion() == origin_.geometryVersion) {
        return;
    }
    dxf::HeaderVars* header = out_.FindSection("HEADER") != nullptr ? &out_.Header() : nullptr;
    host::Box2 box = drawing_.ModelExtents();
    if (box.IsEmpty() || header == nullptr) {
        return;
    }
    // The model cannot measure the records it keeps as they came (solids, hatches, ...): the
    // extents grow to take in the new ones and never shrink below what the file said.
    const auto min = header->GetPoint("$EXTMIN");
    const auto max = header->GetPoint("$EXTMAX");
    if (min && max && min->x <= max->x && min->y <= max->y && std::isfinite(min->x) &&
        std::isfinite(min->y) && std::isfinite(max->x) && std::isfinite(max->y)) {
        box.Add(host::Vec2{min->x, min->y});
        box.Add(host::Vec2{max->x, max->y});
    }
    const auto set = [&](const char* name, const std::optional<dxf::Point>& current, double x,
                         double y) {
        if (current && current->x == x && current->y == y) {
            return;
        }
        const dxf::HeaderVar* var = header->Find(name);
        const bool threeD = var == nullptr || var->tags.size() > 3;
        header->SetPoint(name, {x, y, current ? current->z : 0.0}, threeD);
    };
    set("$EXTMIN", min, box.min.x, box.min.y);
    set("$EXTMAX", max, box.max.x, box.max.y);
}

void Saver::WriteHandleSeed() {
    if (!usesHandles_ || issuedMax_ == 0) {
        return;
    }
    dxf::HeaderVars& header = out_.Header();
    const auto seed = header.Get("$HANDSEED");
    if (!seed || (HandleValue(*seed) <= issuedMax_ && HandleValue(*seed) < UINT64_MAX)) {
        // Nothing lies above FFFFFFFFFFFFFFFF: the seed stays there once reached.
        header.Set("$HANDSEED", 5, dxf::FormatHandle(std::min(issuedMax_, UINT64_MAX - 1) + 1));
    }
}

void Saver::Run() {
    const dxf::HeaderVars* header = out_.FindHeader();
    usesHandles_ =
        out_.Release() >= 1012 || (header != nullptr && header->Find("$HANDSEED") != nullptr);
    WriteEntities();
    WriteLayers();
    WriteApps();
    WriteViewAndHeader();
    WriteHandleSeed();
    replacement_.written.reserve(spans_.size());
    for (const Span& span : spans_) {
        replacement_.written.emplace_back(written_[span.piece].data() + span.from,
                                          span.to - span.from);
    }
    replacement_.entitiesSection = out_.FindSection("ENTITIES");
    replacement_.blocksSection = out_.FindSection("BLOCKS");
}

dxf::Document Saver::TakeWhole() {
    if (dxf::Section* section = out_.FindSection("ENTITIES")) {
        for (const dxf::Entity* entity : replacement_.entities) {
            section->entities.push_back(*entity);
        }
    }
    if (dxf::Section* section = out_.FindSection("BLOCKS")) {
        for (const dxf::BlockRefs& refs : replacement_.blocks) {
            dxf::Block& block = section->blocks.emplace_back();
            block.begin = *refs.begin;
            for (const dxf::Entity* entity : refs.entities) {
                block.entities.push_back(*entity);
            }
            block.end = *refs.end;
        }
    }
    replacement_ = {};
    return std::move(out_);
}

}  // namespace

dxf::Document SaveFrom(const Origin& origin, const host::Drawing& drawing,
                       const std::optional<View>& unsavedView) {
    Saver saver(origin, drawing, unsavedView);
    saver.Run();
    return saver.TakeWhole();
}

void WriteFrom(const Origin& origin, const host::Drawing& drawing,
               const std::optional<View>& unsavedView, const dxf::ByteOutput& output) {
    Saver saver(origin, drawing, unsavedView);
    saver.WriteNewRecordsAhead();
    saver.Run();
    saver.Document().Write(output, &saver.Replacement());
}

void SaveFileFrom(const Origin& origin, const host::Drawing& drawing,
                  const std::optional<View>& unsavedView, const std::filesystem::path& path) {
    Saver saver(origin, drawing, unsavedView);
    saver.WriteNewRecordsAhead();
    saver.Run();
    saver.Document().Save(path, &saver.Replacement());
}

}  // namespace dxf_mapping::detail
