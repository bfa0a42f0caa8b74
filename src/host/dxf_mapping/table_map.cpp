// Symbol table entries.
#include "host/dxf_mapping/table_map.h"

#include <cmath>

#include "dxf/group_code.h"
#include "dxf/handles.h"
#include "host/dxf_mapping/record_edit.h"
#include "text/ascii_case.h"

namespace dxf_mapping::detail {
namespace {

// Table entries are read leniently: a value that does not parse takes its default, as the
// model only shows them.
std::int64_t IntIn(const dxf::TagGroup& entry, int code, std::int64_t fallback) {
    // The search runs from index 1, past the type tag, and stops before the extended data, so
    // codes inside the extended data never match. A value that does not parse gives the fallback.
    const RecordSpans spans(entry);
    const dxf::Tag* tag = FindIn(entry, code, 1, spans.xdataStart);
    return tag != nullptr ? tag->Int().value_or(fallback) : fallback;
}

double RealIn(const dxf::TagGroup& entry, int code, double fallback) {
    const RecordSpans spans(entry);
    const dxf::Tag* tag = FindIn(entry, code, 1, spans.xdataStart);
    const auto value = tag != nullptr ? tag->Double() : std::nullopt;
    // Non-finite numbers also give the fallback, like those that do not parse.
    return value && std::isfinite(*value) ? *value : fallback;
}

std::string TextIn(const dxf::Document& document, const dxf::TagGroup& entry, int code,
                   std::string_view fallback) {
    const RecordSpans spans(entry);
    const dxf::Tag* tag = FindIn(entry, code, 1, spans.xdataStart);
    // The value is trimmed before the document decodes it.
    return tag != nullptr ? document.Decode(dxf::Trim(tag->Value())) : std::string(fallback);
}

// Returns the existing table of that name. Otherwise it builds a head of TABLE, name, optional
// handle, then for release 1012 and later an owner of "0" and the symbol-table marker, then a
// count of 0. It appends the head to the TABLES section, which is created when missing. The
// returned reference points into the section's table list, so it stays valid only until that list
// grows.
dxf::Table& EnsureTable(dxf::Document& document, std::string_view name, bool handles,
                        const std::function<std::string()>& newHandle) {
    if (dxf::Table* table = document.FindTable(name)) {
        return *table;
    }
    dxf::Table table;
    table.head.tags = {dxf::Tag(0, "TABLE"), dxf::Tag(2, std::string(name))};
    if (handles) {
        table.head.tags.emplace_back(5, newHandle());
    }
    if (document.Release() >= 1012) {
        table.head.tags.emplace_back(330, "0");
        table.head.tags.emplace_back(100, "AcDbSymbolTable");
    }
    table.head.tags.emplace_back(70, "0");
    table.end.tags = {dxf::Tag(0, "ENDTAB")};
    dxf::Section& tables = document.EnsureSection("TABLES");
    tables.tables.push_back(std::move(table));
    return tables.tables.back();
}

// A real-valued tag written with the shared RealText formatting.
dxf::Tag Real(int code, double value) {
    return dxf::Tag(code, RealText(value));
}

}  // namespace

std::string EntryName(const dxf::Document& document, const dxf::TagGroup& entry) {
    const auto name = entry.Get(2);
    // An entry with no 2 tag gives "".
    return name ? document.Decode(dxf::Trim(*name)) : std::string();
}

host::LayerDef ReadLayer(const dxf::Document& document, const dxf::TagGroup& entry) {
    host::LayerDef layer;
    layer.name = EntryName(document, entry);
    // The defaults for tags not present are colour 7, "Continuous", flags 0, lineweight -3 and
    // plotting on.
    layer.color = static_cast<int>(IntIn(entry, 62, 7));
    layer.linetype = TextIn(document, entry, 6, "Continuous");
    layer.flags = static_cast<int>(IntIn(entry, 70, 0));
    layer.lineweight = static_cast<int>(IntIn(entry, 370, -3));
    layer.plot = IntIn(entry, 290, 1) != 0;
    layer.modified = false;
    return layer;
}

// Writes only the fields that differ from `before`, so unchanged values keep their source text.
// Lineweight and plot are written only for release 1015 and later.
void PatchLayer(const dxf::Document& document, dxf::TagGroup& entry, const host::LayerDef& now,
                const host::LayerDef& before) {
    RecordPatcher patch(document, entry);
    if (now.color != before.color) {
        patch.Int(62, now.color, 7, Place::DataEnd);
    }
    if (now.linetype != before.linetype) {
        patch.Text(6, now.linetype, "Continuous", Place::DataEnd);
    }
    if (now.flags != before.flags) {
        patch.Int(70, now.flags, 0, Place::DataEnd);
    }
    if (now.lineweight != before.lineweight && document.Release() >= 1015) {
        patch.Int(370, now.lineweight, -3, Place::DataEnd);
    }
    if (now.plot != before.plot && document.Release() >= 1015) {
        patch.Int(290, now.plot ? 1 : 0, 1, Place::DataEnd);
    }
}

// Block names are read first because the DIMSTYLE 341 lookup below uses them. The header's $DIMASZ
// and $DIMSCALE are read before the styles because a style missing 41 or 40 inherits the default.
void ReadStyles(const dxf::Document& document, ReadContext& context) {
    if (const dxf::Table* records = document.FindTable("BLOCK_RECORD")) {
        for (const dxf::TagGroup& entry : records->entries) {
            // Handles are keyed in ModelHandle form, so they match the lookups in LeaderStyleOf
            // and below.
            context.blockNames[ModelHandle(entry.Handle())] = EntryName(document, entry);
        }
    }
    if (const dxf::HeaderVars* header = document.FindHeader()) {
        const auto size = header->GetDouble("$DIMASZ");
        const auto scale = header->GetDouble("$DIMSCALE");
        if (size && std::isfinite(*size)) {
            context.defaultStyle.arrowSize = *size;
        }
        if (scale && std::isfinite(*scale)) {
            context.defaultStyle.dimScale = *scale;
        }
    }
    const dxf::Table* styles = document.FindTable("DIMSTYLE");
    if (styles == nullptr) {
        return;
    }
    for (const dxf::TagGroup& entry : styles->entries) {
        LeaderStyle style;
        style.arrowSize = RealIn(entry, 41, context.defaultStyle.arrowSize);
        style.dimScale = RealIn(entry, 40, context.defaultStyle.dimScale);
        const RecordSpans spans(entry);
        // A 341 handle not found among the block records leaves the arrow block empty.
        if (const dxf::Tag* block = FindIn(entry, 341, 1, spans.xdataStart)) {
            const auto name = context.blockNames.find(ModelHandle(block->Value()));
            if (name != context.blockNames.end()) {
                style.arrowBlock = name->second;
            }
        }
        // emplace does not overwrite, so when two names differ only in case, for example
        // "Standard" and "STANDARD", the first one read is kept.
        context.dimStyles.emplace(text::AsciiUpper(EntryName(document, entry)), style);
    }
}

std::optional<View> ReadActiveView(const dxf::Document& document) {
    const dxf::Table* viewports = document.FindTable("VPORT");
    if (viewports == nullptr) {
        return std::nullopt;
    }
    // Only the first entry named *Active, in any case, is considered; later ones are never
    // examined.
    for (const dxf::TagGroup& entry : viewports->entries) {
        if (!text::EqualsIgnoringAsciiCase(EntryName(document, entry), "*Active")) {
            continue;
        }
        View view;
        view.center = {RealIn(entry, 12, 0.0), RealIn(entry, 22, 0.0), 0.0};
        view.height = RealIn(entry, 40, 0.0);
        // A missing 40 reads as 0, so it also yields no view; a non-finite value was already
        // turned into 0 by RealIn.
        if (!(view.height > 0.0)) {
            return std::nullopt;
        }
        return view;
    }
    return std::nullopt;
}

// Does nothing when there is no VPORT table or no *Active entry; only the first match is patched.
void WriteActiveView(dxf::Document& document, const View& view) {
    dxf::Table* viewports = document.FindTable("VPORT");
    if (viewports == nullptr) {
        return;
    }
    for (dxf::TagGroup& entry : viewports->entries) {
        if (text::EqualsIgnoringAsciiCase(EntryName(document, entry), "*Active")) {
            RecordPatcher patch(document, entry);
            patch.Real(12, view.center.x, 0.0, Place::DataEnd);
            patch.Real(22, view.center.y, 0.0, Place::DataEnd);
            patch.Real(40, view.height, 0.0, Place::DataEnd);
            return;
        }
    }
}

std::string AddEntry(dxf::Document& document, std::string_view table, std::string_view subclass,
                     std::vector<dxf::Tag> body, bool handles,
                     const std::function<std::string()>& newHandle) {
    dxf::Table& symbols = EnsureTable(document, table, handles, newHandle);
    dxf::TagGroup entry;
    entry.tags.emplace_back(0, std::string(table));
    if (handles) {
        entry.SetHandle(newHandle());
    }
    if (document.Release() >= 1012) {
        // The owner tag is written only when the table head has a handle that can be referred to.
        if (std::string owner = ReferableHandle(symbols.head); !owner.empty()) {
            entry.tags.emplace_back(330, std::move(owner));
        }
        entry.tags.emplace_back(100, "AcDbSymbolTableRecord");
        entry.tags.emplace_back(100, std::string(subclass));
    }
    entry.tags.insert(entry.tags.end(), std::make_move_iterator(body.begin()),
                      std::make_move_iterator(body.end()));
    // Read back from the entry, so it is "" when `handles` is false.
    std::string handle(entry.Handle());
    symbols.entries.push_back(std::move(entry));
    // The count in 70 is only ever raised, never lowered. A stored 5 with 3 entries stays 5; a
    // stored 2 with 3 entries becomes "3"; a missing or unparsable count becomes the entry count.
    const dxf::Tag* count = symbols.head.Find(70);
    const auto entries = static_cast<std::int64_t>(symbols.entries.size());
    if (count == nullptr || count->Int().value_or(0) < entries) {
        symbols.head.Set(70, std::to_string(entries));
    }
    return handle;
}

// A 290 tag is written only to turn plotting off, since plotting on needs no tag. 290, 370 and 390
// exist only for release 1015 and later.
std::vector<dxf::Tag> LayerBody(const dxf::Document& document, const host::LayerDef& layer) {
    std::vector<dxf::Tag> body;
    body.emplace_back(2, document.Encode(SingleLine(layer.name)));
    body.emplace_back(70, std::to_string(layer.flags));
    body.emplace_back(62, std::to_string(layer.color));
    body.emplace_back(6, document.Encode(SingleLine(layer.linetype)));
    if (document.Release() >= 1015) {
        if (!layer.plot) {
            body.emplace_back(290, "0");
        }
        body.emplace_back(370, std::to_string(layer.lineweight));
        // AutoCAD gives every layer the plot style layer 0 has.
        if (const dxf::Table* layers = document.FindTable("LAYER")) {
            const dxf::TagGroup* zero = layers->FindEntry("0");
            const auto plotStyle = zero != nullptr ? zero->Get(390) : std::nullopt;
            // Only a reference that is a handle can be copied into a new record.
            if (plotStyle && dxf::ParseHandle(*plotStyle)) {
                // The copied handle is written trimmed.
                body.emplace_back(390, std::string(dxf::Trim(*plotStyle)));
            }
        }
    }
    return body;
}

std::vector<dxf::Tag> AppIdBody(const dxf::Document& document, const std::string& name) {
    std::vector<dxf::Tag> body;
    body.emplace_back(2, document.Encode(SingleLine(name)));
    body.emplace_back(70, "0");
    return body;
}

// A fixed set of values: height 0, width factor 1, oblique 0, generation flags 0, last height 2.5,
// font "txt" and an empty big font.
std::vector<dxf::Tag> TextStyleBody(const dxf::Document& document, const std::string& name) {
    std::vector<dxf::Tag> body;
    body.emplace_back(2, document.Encode(SingleLine(name)));
    body.emplace_back(70, "0");
    body.push_back(Real(40, 0.0));
    body.push_back(Real(41, 1.0));
    body.push_back(Real(50, 0.0));
    body.emplace_back(71, "0");
    body.push_back(Real(42, 2.5));
    body.emplace_back(3, "txt");
    body.emplace_back(4, "");
    return body;
}

// The 40 and 41 written here are the codes ReadStyles reads back as scale and arrow size, so a
// written style reads back unchanged.
std::vector<dxf::Tag> DimStyleBody(const dxf::Document& document, const std::string& name,
                                   const LeaderStyle& style) {
    std::vector<dxf::Tag> body;
    body.emplace_back(2, document.Encode(SingleLine(name)));
    body.emplace_back(70, "0");
    body.push_back(Real(40, style.dimScale));
    body.push_back(Real(41, style.arrowSize));
    return body;
}

std::vector<dxf::Tag> BlockRecordBody(const dxf::Document& document, const std::string& name) {
    std::vector<dxf::Tag> body;
    body.emplace_back(2, document.Encode(SingleLine(name)));
    body.emplace_back(340, "0");
    return body;
}

}  // namespace dxf_mapping::detail
