// New entity records, and patches of changed ones.
#include "host/dxf_mapping/entity_to_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "dxf/group_code.h"
#include "dxf/handles.h"
#include "dxf/tag_writer.h"
#include "host/dxf_mapping/record_edit.h"
#include "host/dxf_mapping/xdata_tags.h"
#include "host/model/geometry.h"
#include "host/model/text_extents.h"
#include "text/ascii_case.h"

namespace dxf_mapping::detail {
namespace {

// The normal that Normal() leaves out; any other normal is written as 210, 220 and 230.
constexpr cad::Point3 kDefaultNormal{0.0, 0.0, 1.0};

// A record being built, values in the document's encoding. As tags, the values gather in one
// string and the tags, made at the end, refer into one block of them: a tag of its own per real
// took a heap block each, most of the time of writing new records. Bound for an ASCII file
// written ahead, the tags go straight on at the end of `direct` as new tags of `style` are laid
// out, and no tag is made at all.
class RecordBuilder {
  public:
    // A release of 1012 or later counts as modern: subclass markers (100) and the owner (330) are
    // written only then. When `direct` is set, nothing is buffered and `style` must not be null.
    RecordBuilder(const dxf::Document& document, int release, std::string_view type,
                  dxf::ByteRun* direct = nullptr, const dxf::AsciiStyle* style = nullptr)
        : document_(document), modern_(release >= 1012), direct_(direct), style_(style) {
        // Room is reserved only when tags are buffered.
        if (direct_ == nullptr) {
            bytes_.reserve(256);
            pending_.reserve(24);
        }
        // Every record starts with its type under code 0. The patching code relies on this first
        // tag and erases it.
        Add(0, type);
    }
    // Values are checked as a new dxf::Tag checks them, and refused with its dxf::Error.
    void Add(int code, std::string_view value) {
        // The value is checked before it is put, so a value that is refused leaves nothing of
        // itself in the record.
        dxf::CheckValue(code, value);
        Put(code, value);
    }
    void Real(int code, double value) {
        // Turns -0.0 into 0.0, so a negative zero is formatted as zero.
        value = value == 0.0 ? 0.0 : value;  // as RealText
        char buffer[64];
        // FormatDouble writes into the buffer and returns the length of the text.
        const std::string_view text(buffer, dxf::FormatDouble(value, buffer));
        // As dxf::Tag::Real: a finite real for a real's code needs no check.
        if (!std::isfinite(value) || !dxf::IsValidCode(code) ||
            dxf::KindOf(code) != dxf::ValueKind::Double) {
            dxf::CheckValue(code, text);
        }
        Put(code, text);
    }
    // As AngleText, without a string of its own.
    void Angle(int code, double radians) { Real(code, radians / kDegree); }
    // Add checks the handle under code 5 first; the copy kept is what HandleText returns.
    void Handle(std::string handle) {
        Add(5, handle);
        handle_ = std::move(handle);
    }
    // The record's handle; "" without one.
    const std::string& HandleText() const { return handle_; }
    void Int(int code, long long value) {
        char buffer[24];
        // 24 bytes cover any long long; the longest, the minimum value, takes 20 characters.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        // Digits pass every code's check; only the code itself can be refused.
        if (!dxf::IsValidCode(code)) {
            dxf::CheckValue(code, text);
        }
        Put(code, text);
    }
    void Text(int code, const std::string& utf8) {
        // ASCII on one line is its own encoding in every code page, and most texts are.
        const bool plain = std::all_of(utf8.begin(), utf8.end(), [](char c) {
            return c != '\0' && c != '\r' && c != '\n' && static_cast<unsigned char>(c) < 0x80;
        });
        if (plain) {
            // Such a text passes every check of a text's code.
            if (dxf::IsValidCode(code) && dxf::KindOf(code) == dxf::ValueKind::String) {
                Put(code, utf8);
            } else {
                Add(code, utf8);
            }
            return;
        }
        // Other text is made single-line, encoded in the document's code page and then checked.
        Add(code, document_.Encode(SingleLine(utf8)));
    }
    void Point(int code, const cad::Point3& p) {
        // The y and z parts go at code+10 and code+20, so Point(10, p) writes codes 10, 20 and 30.
        Real(code, p.x);
        Real(code + 10, p.y);
        Real(code + 20, p.z);
    }
    void Subclass(const char* name) {
        // Records before modern releases carry no subclass markers.
        if (modern_) {
            Add(100, name);
        }
    }
    void Normal(const cad::Point3& normal) {
        // Written only when the normal differs from kDefaultNormal.
        if (!(normal == kDefaultNormal)) {
            Point(210, normal);
        }
    }
    // One application's extended data, as XDataTags gives it.
    void XData(const host::AppData& app) { PutXData(document_, app, *this); }
    bool Modern() const { return modern_; }
    // Useful only while buffering. With `direct`, pending_ stays empty and an empty group comes
    // back.
    dxf::TagGroup Take() {
        dxf::TagGroup group;
        group.tags.reserve(pending_.size());
        // Long values of every new record share blocks, not one allocation each.
        thread_local dxf::TagBuffer buffer;
        for (const Pending& tag : pending_) {
            group.tags.emplace_back(tag.code,
                                    std::string_view(bytes_.data() + tag.offset, tag.size),
                                    dxf::TagLayout{}, &buffer);
        }
        // Clearing both leaves the builder empty for further tags.
        pending_.clear();
        bytes_.clear();
        return group;
    }

  private:
    struct Pending {
        int code;
        std::uint32_t offset;
        std::uint32_t size;
    };
    void Put(int code, std::string_view value) {
        // With `direct` set, each tag is laid out at once and nothing is kept.
        if (direct_ != nullptr) {
            dxf::WriteNewAsciiTag(*direct_, code, value, *style_);
            return;
        }
        pending_.push_back({code, static_cast<std::uint32_t>(bytes_.size()),
                            static_cast<std::uint32_t>(value.size())});
        bytes_ += value;
    }

    const dxf::Document& document_;
    bool modern_;
    dxf::ByteRun* direct_;
    const dxf::AsciiStyle* style_;
    std::string handle_;
    std::string bytes_;
    std::vector<Pending> pending_;
};

// Where the records of a new entity go: tags to keep, or bytes of an ASCII file written ahead.
class RecordSink {
  public:
    // The default sink keeps records. The other writes straight into `bytes` in `style`, and
    // TakeRecords then has nothing.
    RecordSink() = default;
    RecordSink(dxf::ByteRun& bytes, const dxf::AsciiStyle& style)
        : direct_(&bytes), style_(&style) {}

    RecordBuilder Start(WriterServices& services, std::string_view type) const {
        return RecordBuilder(services.Target(), services.Release(), type, direct_, style_);
    }
    // A record of its own, and one attached to the last of them (a VERTEX, a SEQEND).
    void Add(RecordBuilder& record) {
        // Every record's handle counts toward LargestHandle, whether it is kept or written
        // directly.
        Note(record);
        if (direct_ == nullptr) {
            records_.emplace_back().group = record.Take();
        }
    }
    void Attach(RecordBuilder& record) {
        Note(record);
        if (direct_ == nullptr) {
            // Needs an earlier Add in this sink, because back() on an empty records_ is undefined.
            records_.back().attached.push_back(record.Take());
        }
    }
    // The records are moved out, which leaves the sink empty.
    std::vector<dxf::Entity> TakeRecords() { return std::move(records_); }
    std::uint64_t LargestHandle() const { return largestHandle_; }

  private:
    void Note(const RecordBuilder& record) {
        // A record without a handle parses as none and counts as 0.
        largestHandle_ =
            std::max(largestHandle_, dxf::ParseHandle(record.HandleText()).value_or(0));
    }

    dxf::ByteRun* direct_ = nullptr;
    const dxf::AsciiStyle* style_ = nullptr;
    std::vector<dxf::Entity> records_;
    std::uint64_t largestHandle_ = 0;
};

// An entity's layer and a text's style as written, without a copy per record.
const std::string& LayerOf(const host::Entity& entity) {
    // The static strings let the returned reference outlive the call; an empty layer is written as
    // "0".
    static const std::string kDefault = "0";
    return entity.layer.empty() ? kDefault : entity.layer;
}

const std::string& StyleOf(const host::TextData& text) {
    static const std::string kDefault = "Standard";
    return text.style.empty() ? kDefault : text.style;
}

// An empty name or "." means the style's default arrow.
bool IsDefaultArrow(std::string_view block) {
    return block.empty() || block == ".";
}

// Type, handle, owner and the common entity data.
RecordBuilder Head(WriterServices& services, const RecordSink& sink, const host::Entity& entity,
                   std::string_view type, const std::string& handle, const Placement& placement) {
    RecordBuilder record = sink.Start(services, type);
    // Only when the target uses handles: the entity's own handle, or a fresh one when it has none.
    if (services.UsesHandles()) {
        record.Handle(handle.empty() ? services.FreshHandle() : handle);
    }
    const std::string& layer = LayerOf(entity);
    // The layer is required even when the record is not modern.
    services.RequireLayer(layer);
    if (record.Modern()) {
        // The owner (330) is written only when the placement has one, followed by the AcDbEntity
        // marker.
        if (!placement.owner.empty()) {
            record.Add(330, placement.owner);
        }
        record.Add(100, "AcDbEntity");
    }
    if (placement.paperSpace) {
        // Only paper space writes 67=1; model space leaves the tag out.
        record.Int(67, 1);
    }
    record.Text(8, layer);
    // The linetype is left out when it is empty or ByLayer in any case.
    if (!entity.linetype.empty() && !text::EqualsIgnoringAsciiCase(entity.linetype, "ByLayer")) {
        record.Text(6, entity.linetype);
    }
    // Defaults are left out: colour 256, lineweight -1 and linetype scale 1.0. Releases below 1015
    // never get 370.
    if (entity.color != 256) {
        record.Int(62, entity.color);
    }
    if (entity.lineweight != -1 && services.Release() >= 1015) {
        record.Int(370, entity.lineweight);
    }
    if (entity.linetypeScale != 1.0) {
        record.Real(48, entity.linetypeScale);
    }
    return record;
}

void Thickness(RecordBuilder& record, const host::Entity& entity) {
    if (entity.thickness != 0.0) {
        record.Real(39, entity.thickness);
    }
}

void AppendXData(WriterServices& services, RecordBuilder& record,
                 const std::vector<host::AppData>& xdata) {
    for (const host::AppData& app : xdata) {
        // An application with no items is left out and needs no APPID entry.
        if (app.items.codes.empty()) {
            continue;
        }
        // The application is required before its data is written.
        services.RequireApp(app.app);
        record.XData(app);
    }
}

void Finish(WriterServices& services, RecordSink& sink, RecordBuilder& record,
            const std::vector<host::AppData>& xdata) {
    AppendXData(services, record, xdata);
    sink.Add(record);
}

// The AcDbText marker is written twice, once before the main data and once before 73, so valign
// follows the second marker.
void TextBody(RecordBuilder& record, const host::Entity& entity, const host::TextData& text) {
    record.Subclass("AcDbText");
    Thickness(record, entity);
    record.Point(10, text.insertion);
    record.Real(40, text.height);
    record.Text(1, text.text);
    if (text.rotation != 0.0) {
        record.Angle(50, text.rotation);
    }
    if (text.widthFactor != 1.0) {
        record.Real(41, text.widthFactor);
    }
    if (text.oblique != 0.0) {
        record.Angle(51, text.oblique);
    }
    record.Text(7, StyleOf(text));
    if (text.generation != 0) {
        record.Int(71, text.generation);
    }
    if (text.halign != 0) {
        record.Int(72, text.halign);
    }
    // The alignment point 11 is written only for justified text.
    if (host::IsJustified(text)) {
        record.Point(11, text.alignment);
    }
    record.Normal(entity.normal);
    record.Subclass("AcDbText");
    if (text.valign != 0) {
        record.Int(73, text.valign);
    }
}

// Widths are written as a pair whenever either is nonzero, and a bulge only when it is nonzero. No
// per-vertex z is written; the elevation goes in 38.
void LwVertices(RecordBuilder& record, const host::LwPolylineData& polyline) {
    for (const host::LwVertex& v : polyline.vertices) {
        record.Real(10, v.x);
        record.Real(20, v.y);
        if (v.startWidth != 0.0 || v.endWidth != 0.0) {
            record.Real(40, v.startWidth);
            record.Real(41, v.endWidth);
        }
        if (v.bulge != 0.0) {
            record.Real(42, v.bulge);
        }
    }
}

// Bit 1 is closed and bit 128 is plinegen; a closed polyline with plinegen gives 129.
int PolylineFlags(const host::LwPolylineData& polyline) {
    return (polyline.closed ? 1 : 0) | (polyline.plinegen ? 128 : 0);
}

// Files before R14 have no LWPOLYLINE: the same polyline as a 2D POLYLINE.
void HeavyPolyline(WriterServices& services, RecordSink& sink, const host::Entity& entity,
                   const host::LwPolylineData& polyline, const Placement& placement) {
    // The head record keeps the entity's own handle.
    RecordBuilder head = Head(services, sink, entity, "POLYLINE", entity.handle, placement);
    head.Subclass("AcDb2dPolyline");
    // 66=1 says that vertex records follow.
    head.Int(66, 1);
    // The elevation travels as the z of 10, with x and y zero.
    head.Point(10, {0.0, 0.0, polyline.elevation});
    Thickness(head, entity);
    head.Int(70, PolylineFlags(polyline));
    if (polyline.constantWidth != 0.0) {
        head.Real(40, polyline.constantWidth);
        head.Real(41, polyline.constantWidth);
    }
    head.Normal(entity.normal);
    // The head is added before its vertices, so Attach finds it as the last record.
    Finish(services, sink, head, entity.xdata);

    // The vertices and SEQEND are owned by the head, and its trimmed handle becomes their 330.
    // Without handles the owner is empty and Head writes no 330.
    const Placement child{std::string(dxf::Trim(head.HandleText())), placement.paperSpace};
    for (const host::LwVertex& v : polyline.vertices) {
        RecordBuilder vertex =
            Head(services, sink, entity, "VERTEX", services.FreshHandle(), child);
        vertex.Subclass("AcDbVertex");
        vertex.Subclass("AcDb2dVertex");
        vertex.Point(10, {v.x, v.y, polyline.elevation});
        if (v.startWidth != 0.0 || v.endWidth != 0.0) {
            vertex.Real(40, v.startWidth);
            vertex.Real(41, v.endWidth);
        }
        if (v.bulge != 0.0) {
            vertex.Real(42, v.bulge);
        }
        // 70=0 for every vertex.
        vertex.Int(70, 0);
        sink.Attach(vertex);
    }
    // SEQEND ends the vertex run and is attached like the vertices.
    RecordBuilder end = Head(services, sink, entity, "SEQEND", services.FreshHandle(), child);
    sink.Attach(end);
}

// R12 has no LEADER: its segments as lines and its arrow as a SOLID, as the host draws them.
void ExplodedLeader(WriterServices& services, RecordSink& sink, const host::Entity& entity,
                    const host::LeaderData& leader, const Placement& placement) {
    const auto& v = leader.vertices;
    // One LINE per segment, so n vertices give n-1 lines. The first line keeps the entity's handle
    // and xdata; the others get fresh handles and no xdata. One vertex or none writes no line.
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const std::string handle = i == 0 ? entity.handle : services.FreshHandle();
        RecordBuilder line = Head(services, sink, entity, "LINE", handle, placement);
        line.Point(10, v[i]);
        line.Point(11, v[i + 1]);
        Finish(services, sink, line, i == 0 ? entity.xdata : std::vector<host::AppData>{});
    }
    // The arrow length is the arrow size scaled by dimScale: 2.5 at a scale of 100 is 250 drawing
    // units.
    const double size = leader.arrowSize * leader.dimScale;
    // No arrow when it is off, when the size is zero or less, with fewer than two vertices, or
    // when the arrow block is exactly "_NONE" or "_None".
    if (leader.arrowHead && size > 0.0 && v.size() >= 2 && leader.arrowBlock != "_NONE" &&
        leader.arrowBlock != "_None") {
        const host::Vec2 tip = host::Plan(v[0]);
        const host::Vec2 back = tip - host::Plan(v[1]);
        const double length = host::Length(back);
        // When the first two vertices coincide in plan the direction is undefined, and no SOLID is
        // written.
        if (length > 0.0) {
            // Tip (0,0) with the next vertex at (10,0) gives back (-10,0), length 10 and direction
            // (-1,0). With size 6 the base is (6,0) and side is (0,-1), so the corners are (0,0),
            // (6,-1) and (6,1).
            const host::Vec2 direction = back * (1.0 / length);
            const host::Vec2 base = tip - direction * size;
            const host::Vec2 side = host::Vec2{-direction.y, direction.x} * (size / 6.0);
            RecordBuilder solid =
                Head(services, sink, entity, "SOLID", services.FreshHandle(), placement);
            const double z = v[0].z;
            solid.Point(10, {tip.x, tip.y, z});
            solid.Point(11, {base.x + side.x, base.y + side.y, z});
            solid.Point(12, {base.x - side.x, base.y - side.y, z});
            // 13 repeats 12, so the SOLID is a triangle whose base is size/3 wide.
            solid.Point(13, {base.x - side.x, base.y - side.y, z});
            Finish(services, sink, solid, {});
        }
    }
}

// ---- leader overrides

// Index of the value of variable `code` in the ACAD DSTYLE list of items, if overridden.
struct DimStyleList {
    std::size_t open = 0;   // index of "{"
    std::size_t close = 0;  // index of "}"
};

// Takes only the first 1000 "DSTYLE". If the next item is not 1002 "{", or no 1002 "}" follows,
// there is no list, and later DSTYLE strings are not looked at.
std::optional<DimStyleList> FindDimStyleList(const cad::GroupData& items) {
    const auto& codes = items.codes;
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
        const auto* word = std::get_if<std::string>(&items.values[i]);
        if (codes[i] != 1000 || word == nullptr || *word != "DSTYLE") {
            continue;
        }
        const auto* brace = std::get_if<std::string>(&items.values[i + 1]);
        if (codes[i + 1] != 1002 || brace == nullptr || *brace != "{") {
            return std::nullopt;
        }
        for (std::size_t j = i + 2; j < codes.size(); ++j) {
            const auto* close = std::get_if<std::string>(&items.values[j]);
            if (codes[j] == 1002 && close != nullptr && *close == "}") {
                return DimStyleList{i + 1, j};
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::size_t> OverrideValue(const cad::GroupData& items, const DimStyleList& list,
                                         int variable) {
    // Walks pairs after "{": a 1070 variable number, then its value. The index of the value is
    // returned. For codes {1000,1002,1070,1040,1002} with 41 at index 2, variable 41 gives 3.
    for (std::size_t i = list.open + 1; i + 1 < list.close; i += 2) {
        const cad::Variant& name = items.values[i];
        const auto* small = std::get_if<std::int16_t>(&name);
        const auto* wide = std::get_if<std::int32_t>(&name);
        // The variable number may be stored in 16 or 32 bits. Any other type gives -1, which
        // matches no variable passed here.
        const int value = small != nullptr ? *small : wide != nullptr ? *wide : -1;
        if (items.codes[i] == 1070 && value == variable) {
            return i + 1;
        }
    }
    return std::nullopt;
}

// On empty items, SetOverride(items, 41, 1040, 0.18) leaves codes {1000,1002,1070,1040,1002} and
// values {"DSTYLE","{",41,0.18,"}"}.
void SetOverride(cad::GroupData& items, int variable, std::int16_t code, cad::Variant value) {
    auto list = FindDimStyleList(items);
    if (!list) {
        // A missing list is appended at the end of the items as an empty DSTYLE { }.
        items.codes.insert(items.codes.end(), {1000, 1002, 1002});
        items.values.insert(items.values.end(),
                            {std::string("DSTYLE"), std::string("{"), std::string("}")});
        list = FindDimStyleList(items);
    }
    // A value already present is replaced in place, together with its code.
    if (const auto at = OverrideValue(items, *list, variable)) {
        items.codes[*at] = code;
        items.values[*at] = std::move(value);
        return;
    }
    // A new pair goes just before the "}".
    const auto at = static_cast<std::ptrdiff_t>(list->close);
    items.codes.insert(items.codes.begin() + at, {1070, code});
    items.values.insert(items.values.begin() + at,
                        {cad::Variant(static_cast<std::int16_t>(variable)), std::move(value)});
}

// Without a list, or with the variable absent from it, the items stay as they are.
void RemoveOverride(cad::GroupData& items, int variable) {
    const auto list = FindDimStyleList(items);
    if (!list) {
        return;
    }
    if (const auto at = OverrideValue(items, *list, variable)) {
        // at-1 is the 1070 variable number, so the number and its value are erased together.
        const auto from = static_cast<std::ptrdiff_t>(*at - 1);
        items.codes.erase(items.codes.begin() + from, items.codes.begin() + from + 2);
        items.values.erase(items.values.begin() + from, items.values.begin() + from + 2);
    }
}

// Applications must come in the same order. Their names are compared ignoring ASCII case, and
// their items exactly.
bool SameXData(const std::vector<host::AppData>& a, const std::vector<host::AppData>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!text::EqualsIgnoringAsciiCase(a[i].app, b[i].app) ||
            a[i].items.codes != b[i].items.codes || a[i].items.values != b[i].items.values) {
            return false;
        }
    }
    return true;
}

// ---- patching

// Replaces the run of vertex tags (codes in `codes`, from the first 10 on) with `fresh`, and
// sets the vertex count.
void ReplaceVertices(dxf::TagGroup& group, std::initializer_list<int> codes,
                     std::vector<dxf::Tag> fresh) {
    const RecordSpans spans(group);
    auto& tags = group.tags;
    std::size_t first = spans.dataStart;
    // The run starts at the first code 10 of the data span, before the extended data.
    while (first < spans.xdataStart && tags[first].Code() != 10) {
        ++first;
    }
    // With no vertex at all, the fresh vertices go in at spans.firstEnd.
    if (first == spans.xdataStart) {
        first = spans.firstEnd;
    }
    std::size_t last = first;
    // The run extends over consecutive tags whose codes are listed. The first tag of any other
    // code ends it, and everything after stays. Callers set the vertex count themselves
    // afterwards.
    while (last < spans.xdataStart &&
           std::find(codes.begin(), codes.end(), tags[last].Code()) != codes.end()) {
        ++last;
    }
    tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(first),
               tags.begin() + static_cast<std::ptrdiff_t>(last));
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(first),
                std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
}

void PatchCommon(RecordPatcher& patch, const host::Entity& now, const host::Entity& before,
                 int release) {
    // Each common value is patched only when it changed, with the default for its code beside it.
    // Lineweight is patched only from release 1015.
    if (now.layer != before.layer) {
        patch.Text(8, now.layer, "0", Place::Common);
    }
    if (now.color != before.color) {
        patch.Int(62, now.color, 256, Place::Common);
    }
    if (now.linetype != before.linetype) {
        patch.Text(6, now.linetype, "ByLayer", Place::Common);
    }
    if (now.linetypeScale != before.linetypeScale) {
        patch.Real(48, now.linetypeScale, 1.0, Place::Common);
    }
    if (now.lineweight != before.lineweight && release >= 1015) {
        patch.Int(370, now.lineweight, -1, Place::Common);
    }
    if (now.thickness != before.thickness) {
        patch.Real(39, now.thickness, 0.0, Place::Data);
    }
    if (!(now.normal == before.normal)) {
        patch.Point(210, now.normal, true, Place::Data);
    }
}

// Visited with the current geometry; Before<T> takes the same alternative from `before`.
// PatchRecord has already checked that both are of the same kind, since std::get would throw
// otherwise.
struct GeometryPatcher {
    const dxf::Document& document;
    RecordPatcher& patch;
    const host::Geometry& before;

    template <class T>
    const T& Before() const {
        return std::get<T>(before);
    }

    void operator()(const host::LineData& now) const {
        const auto& old = Before<host::LineData>();
        if (!(now.start == old.start)) {
            patch.Point(10, now.start, true, Place::Data);
        }
        if (!(now.end == old.end)) {
            patch.Point(11, now.end, true, Place::Data);
        }
    }
    void operator()(const host::CircleData& now) const {
        const auto& old = Before<host::CircleData>();
        if (!(now.center == old.center)) {
            patch.Point(10, now.center, true, Place::Data);
        }
        // The radius goes to the patcher without a comparison here, with the old value in the
        // place of the default.
        patch.Real(40, now.radius, old.radius, Place::Data);
    }
    void operator()(const host::ArcData& now) const {
        const auto& old = Before<host::ArcData>();
        if (!(now.center == old.center)) {
            patch.Point(10, now.center, true, Place::Data);
        }
        patch.Real(40, now.radius, old.radius, Place::Data);
        if (now.startAngle != old.startAngle) {
            // Arc angles are placed at Place::DataEnd, unlike the other values.
            patch.Angle(50, now.startAngle, 0.0, Place::DataEnd);
        }
        if (now.endAngle != old.endAngle) {
            patch.Angle(51, now.endAngle, 0.0, Place::DataEnd);
        }
    }
    void operator()(const host::PointData& now) const {
        if (!(now.position == Before<host::PointData>().position)) {
            patch.Point(10, now.position, true, Place::Data);
        }
    }
    void operator()(const host::TextData& now) const {
        const auto& old = Before<host::TextData>();
        if (!(now.insertion == old.insertion)) {
            patch.Point(10, now.insertion, true, Place::Data);
        }
        if (now.height != old.height) {
            patch.Real(40, now.height, 1.0, Place::Data);
        }
        if (now.text != old.text) {
            patch.Text(1, now.text, "", Place::Data);
        }
        if (now.rotation != old.rotation) {
            patch.Angle(50, now.rotation, 0.0, Place::Data);
        }
        if (now.widthFactor != old.widthFactor) {
            patch.Real(41, now.widthFactor, 1.0, Place::Data);
        }
        if (now.oblique != old.oblique) {
            patch.Angle(51, now.oblique, 0.0, Place::Data);
        }
        if (now.style != old.style) {
            patch.Text(7, now.style, "Standard", Place::Data);
        }
        if (now.generation != old.generation) {
            patch.Int(71, now.generation, 0, Place::Data);
        }
        if (now.halign != old.halign) {
            patch.Int(72, now.halign, 0, Place::Data);
        }
        // The alignment is patched only when it changed and the text is justified now.
        if (!(now.alignment == old.alignment) && host::IsJustified(now)) {
            patch.Point(11, now.alignment, true, Place::Data);
        }
        if (now.valign != old.valign) {
            patch.Int(73, now.valign, 0, Place::DataEnd);
        }
    }
    void operator()(const host::InsertData& now) const {
        const auto& old = Before<host::InsertData>();
        if (now.block != old.block) {
            patch.Text(2, now.block, "", Place::Data);
        }
        if (!(now.insertion == old.insertion)) {
            patch.Point(10, now.insertion, true, Place::Data);
        }
        patch.Real(41, now.xScale, old.xScale, Place::Data);
        patch.Real(42, now.yScale, old.yScale, Place::Data);
        patch.Real(43, now.zScale, old.zScale, Place::Data);
        if (now.rotation != old.rotation) {
            patch.Angle(50, now.rotation, 0.0, Place::Data);
        }
    }
    void operator()(const host::LwPolylineData& now) const {
        const auto& old = Before<host::LwPolylineData>();
        // The flags are rewritten only when the closed or plinegen state changed.
        if (now.closed != old.closed || now.plinegen != old.plinegen) {
            // Other flag bits (linetype generation aside) stay as the file had them.
            const RecordSpans spans(patch.group());
            // 70 is looked for only in the data span, before the extended data.
            const dxf::Tag* flags = FindIn(patch.group(), 70, spans.dataStart, spans.xdataStart);
            // Bits other than 1 and 128 are kept. A file's 130 (128|2), now closed without
            // plinegen, becomes 2|1 = 3.
            const std::int64_t others = flags != nullptr ? flags->Int().value_or(0) & ~129 : 0;
            patch.Int(70, others | PolylineFlags(now), 0, Place::Data);
        }
        patch.Real(38, now.elevation, old.elevation, Place::Data);
        patch.Real(43, now.constantWidth, old.constantWidth, Place::Data);
        if (now.vertices != old.vertices) {
            // Built with the same LwVertices as a new record, in the document's own release, so
            // the patched run matches a freshly written one.
            RecordBuilder fresh(document, document.Release(), "LWPOLYLINE");
            LwVertices(fresh, now);
            dxf::TagGroup tags = fresh.Take();
            // The type tag from the builder's constructor is dropped, leaving only vertex tags.
            tags.tags.erase(tags.tags.begin());
            // The codes include 91, which LwVertices never writes, so vertex identifiers of the
            // file go with the old vertices.
            ReplaceVertices(patch.group(), {10, 20, 30, 40, 41, 42, 91}, std::move(tags.tags));
            // The count in 90 follows the new vertices.
            patch.Int(90, static_cast<std::int64_t>(now.vertices.size()), -1, Place::Data);
        }
    }
    void operator()(const host::LeaderData& now) const {
        const auto& old = Before<host::LeaderData>();
        if (now.dimStyle != old.dimStyle) {
            patch.Text(3, now.dimStyle, "", Place::Data);
        }
        if (now.arrowHead != old.arrowHead) {
            patch.Int(71, now.arrowHead ? 1 : 0, 1, Place::Data);
        }
        if (now.vertices != old.vertices) {
            RecordBuilder fresh(document, document.Release(), "LEADER");
            for (const cad::Point3& vertex : now.vertices) {
                fresh.Point(10, vertex);
            }
            dxf::TagGroup tags = fresh.Take();
            tags.tags.erase(tags.tags.begin());
            // Each leader vertex carries 10, 20 and 30, and the count in 76 follows.
            ReplaceVertices(patch.group(), {10, 20, 30}, std::move(tags.tags));
            patch.Int(76, static_cast<std::int64_t>(now.vertices.size()), -1, Place::Data);
        }
    }
    // Geometry kept as the file gave it has nothing to patch.
    void operator()(const host::OtherData&) const {}
};

// The records of a new entity, one kind of geometry each, as GeometryPatcher patches them.
struct RecordWriter {
    WriterServices& services;
    RecordSink& sink;
    const host::Entity& entity;
    const Placement& placement;

    // The entity's main record keeps its own handle; extra records of the exploded and heavy forms
    // take fresh ones in their helpers.
    RecordBuilder Start(std::string_view type) const {
        return Head(services, sink, entity, type, entity.handle, placement);
    }
    void Done(RecordBuilder& record) const { Finish(services, sink, record, entity.xdata); }
    int Release() const { return services.Release(); }

    void operator()(const host::LineData& line) const {
        RecordBuilder record = Start("LINE");
        record.Subclass("AcDbLine");
        Thickness(record, entity);
        record.Point(10, line.start);
        record.Point(11, line.end);
        record.Normal(entity.normal);
        Done(record);
    }
    void operator()(const host::CircleData& circle) const {
        RecordBuilder record = Start("CIRCLE");
        record.Subclass("AcDbCircle");
        Thickness(record, entity);
        record.Point(10, circle.center);
        record.Real(40, circle.radius);
        record.Normal(entity.normal);
        Done(record);
    }
    void operator()(const host::ArcData& arc) const {
        RecordBuilder record = Start("ARC");
        record.Subclass("AcDbCircle");
        Thickness(record, entity);
        record.Point(10, arc.center);
        record.Real(40, arc.radius);
        record.Normal(entity.normal);
        record.Subclass("AcDbArc");
        record.Angle(50, arc.startAngle);
        record.Angle(51, arc.endAngle);
        Done(record);
    }
    void operator()(const host::PointData& point) const {
        RecordBuilder record = Start("POINT");
        record.Subclass("AcDbPoint");
        record.Point(10, point.position);
        Thickness(record, entity);
        record.Normal(entity.normal);
        Done(record);
    }
    void operator()(const host::TextData& text) const {
        // The text style is required before the record is started.
        services.RequireTextStyle(StyleOf(text));
        RecordBuilder record = Start("TEXT");
        TextBody(record, entity, text);
        Done(record);
    }
    void operator()(const host::InsertData& insert) const {
        RecordBuilder record = Start("INSERT");
        record.Subclass("AcDbBlockReference");
        record.Text(2, insert.block);
        record.Point(10, insert.insertion);
        // Scales of 1 and a rotation of 0 are left out.
        if (insert.xScale != 1.0) {
            record.Real(41, insert.xScale);
        }
        if (insert.yScale != 1.0) {
            record.Real(42, insert.yScale);
        }
        if (insert.zScale != 1.0) {
            record.Real(43, insert.zScale);
        }
        if (insert.rotation != 0.0) {
            record.Angle(50, insert.rotation);
        }
        record.Normal(entity.normal);
        Done(record);
    }
    void operator()(const host::LwPolylineData& polyline) const {
        // Releases below 1014 get the heavy POLYLINE form.
        if (Release() < 1014) {
            HeavyPolyline(services, sink, entity, polyline, placement);
            return;
        }
        RecordBuilder record = Start("LWPOLYLINE");
        record.Subclass("AcDbPolyline");
        // The count goes in 90 before the flags. The constant width 43 is always written, even 0;
        // the elevation 38 only when nonzero.
        record.Int(90, static_cast<long long>(polyline.vertices.size()));
        record.Int(70, PolylineFlags(polyline));
        record.Real(43, polyline.constantWidth);
        if (polyline.elevation != 0.0) {
            record.Real(38, polyline.elevation);
        }
        Thickness(record, entity);
        LwVertices(record, polyline);
        record.Normal(entity.normal);
        Done(record);
    }
    void operator()(const host::LeaderData& leader) const {
        // Releases below 1012 get lines and a SOLID.
        if (Release() < 1012) {
            ExplodedLeader(services, sink, entity, leader, placement);
            return;
        }
        // The leader's dimension style is required before the record is started.
        services.RequireDimStyle(leader);
        RecordBuilder record = Start("LEADER");
        record.Subclass("AcDbLeader");
        record.Text(3, leader.dimStyle);
        record.Int(71, leader.arrowHead ? 1 : 0);
        record.Int(72, 0);
        record.Int(73, 3);  // created without annotation
        record.Int(74, 1);
        record.Int(75, 0);
        record.Real(40, 0.0);
        record.Real(41, 0.0);
        record.Int(76, static_cast<long long>(leader.vertices.size()));
        for (const cad::Point3& vertex : leader.vertices) {
            record.Point(10, vertex);  // with its 30, which some readers require
        }
        record.Normal(entity.normal);
        // The extended data comes from LeaderXData, not entity.xdata, so the arrow and scale
        // overrides are written.
        Finish(services, sink, record, LeaderXData(services, entity));
    }
    // Entities kept as a file gave them have no tags to write without their record.
    void operator()(const host::OtherData&) const {}
};

}  // namespace

// Returns a copy of the entity's xdata. A non-leader entity gets it back unchanged.
std::vector<host::AppData> LeaderXData(const WriterServices& services, const host::Entity& entity) {
    std::vector<host::AppData> xdata = entity.xdata;
    const auto* leader = std::get_if<host::LeaderData>(&entity.geometry);
    if (leader == nullptr) {
        return xdata;
    }
    // The style's values are the fallback for any variable that has no override.
    const LeaderStyle base = services.DimStyle(leader->dimStyle);
    auto acad = std::find_if(xdata.begin(), xdata.end(), [](const host::AppData& app) {
        return text::EqualsIgnoringAsciiCase(app.app, "ACAD");
    });
    cad::GroupData scratch;
    // Without an ACAD entry, edits go to scratch, which is added only if something changed.
    cad::GroupData& items = acad != xdata.end() ? acad->items : scratch;
    const auto list = FindDimStyleList(items);
    const auto overridden = [&](int variable) -> const cad::Variant* {
        if (!list) {
            return nullptr;
        }
        const auto at = OverrideValue(items, *list, variable);
        return at ? &items.values[*at] : nullptr;
    };
    // An override counts only when it holds a double; otherwise the style's value is used.
    const auto real = [&](int variable, double fallback) {
        const cad::Variant* value = overridden(variable);
        const auto* d = value != nullptr ? std::get_if<double>(value) : nullptr;
        return d != nullptr ? *d : fallback;
    };
    bool changed = false;
    // With a style arrowSize of 2.5, a leader at 3.0 and no override, 41 is set to 3.0 under 1040.
    // An existing override of 3.0 leaves the items unchanged.
    if (real(41, base.arrowSize) != leader->arrowSize) {
        SetOverride(items, 41, 1040, leader->arrowSize);
        changed = true;
    }
    if (real(40, base.dimScale) != leader->dimScale) {
        SetOverride(items, 40, 1040, leader->dimScale);
        changed = true;
    }
    // An empty string stands for the default arrow; any other arrow is named by its block record
    // handle.
    const std::string wanted = IsDefaultArrow(leader->arrowBlock)
                                   ? std::string()
                                   : services.BlockRecordHandle(leader->arrowBlock);
    const cad::Variant* arrow = overridden(341);
    // The current arrow is an override holding a string if there is one, and otherwise the style's
    // arrow, as a handle or as empty for the default.
    const std::string current = arrow != nullptr && std::holds_alternative<std::string>(*arrow)
                                    ? std::get<std::string>(*arrow)
                                : IsDefaultArrow(base.arrowBlock)
                                    ? std::string()
                                    : services.BlockRecordHandle(base.arrowBlock);
    // Handles are compared ignoring ASCII case.
    if (!text::EqualsIgnoringAsciiCase(current, wanted)) {
        if (wanted.empty()) {
            // A wanted default removes the override rather than writing an empty handle.
            RemoveOverride(items, 341);
        } else {
            SetOverride(items, 341, 1005, wanted);
        }
        changed = true;
    }
    if (changed && acad == xdata.end()) {
        xdata.push_back({"ACAD", std::move(scratch)});
    }
    return xdata;
}

// Records are buffered and returned in order, with attached records under their head. OtherData
// gives an empty vector.
std::vector<dxf::Entity> NewRecords(WriterServices& services, const host::Entity& entity,
                                    const Placement& placement) {
    RecordSink sink;
    std::visit(RecordWriter{services, sink, entity, placement}, entity.geometry);
    return sink.TakeRecords();
}

// Writes directly and returns the largest handle written, or 0 when none had a handle.
std::uint64_t WriteNewRecords(WriterServices& services, const host::Entity& entity,
                              const Placement& placement, const dxf::AsciiStyle& style,
                              dxf::ByteRun& bytes) {
    RecordSink sink(bytes, style);
    std::visit(RecordWriter{services, sink, entity, placement}, entity.geometry);
    return sink.LargestHandle();
}

bool PatchRecord(WriterServices& services, const host::Entity& entity, dxf::Entity& record) {
    const dxf::Document& document = services.Target();
    // ReadBack gives the record as the model would read it, which is the base every change is
    // measured against.
    const host::Entity before = services.ReadBack(record);
    // Geometry of a different kind cannot be patched and gives false. When both are OtherData the
    // record stays untouched and the result is true. New OtherData over another kind gives false.
    if (before.geometry.index() != entity.geometry.index() ||
        std::holds_alternative<host::OtherData>(entity.geometry)) {
        return std::holds_alternative<host::OtherData>(entity.geometry) &&
               std::holds_alternative<host::OtherData>(before.geometry);
    }
    RecordPatcher patch(document, record.group);
    PatchCommon(patch, entity, before, document.Release());
    // The layer is required only when it changed; the text style and the dimension style are
    // required on every patch.
    if (entity.layer != before.layer) {
        services.RequireLayer(entity.layer);
    }
    if (const auto* text = std::get_if<host::TextData>(&entity.geometry)) {
        services.RequireTextStyle(text->style.empty() ? std::string("Standard") : text->style);
    }
    if (const auto* leader = std::get_if<host::LeaderData>(&entity.geometry)) {
        services.RequireDimStyle(*leader);
    }
    std::visit(GeometryPatcher{document, patch, before.geometry}, entity.geometry);
    const std::vector<host::AppData> xdata = LeaderXData(services, entity);
    // Extended data is rewritten only when it differs from what the record had. Every application
    // in it is required then.
    if (!SameXData(xdata, before.xdata)) {
        for (const host::AppData& app : xdata) {
            services.RequireApp(app.app);
        }
        PatchXData(document, record.group, xdata);
    }
    return true;
}

}  // namespace dxf_mapping::detail
