// The new-drawing template and additions of table entries and entities.
#include "dxf/new_drawing.h"

#include "dxf/error.h"
#include "dxf/group_code.h"
#include "text/ascii_case.h"

namespace dxf {

namespace {

// One tag of the template: its group code and its text exactly as written in the file.
struct TemplateTag {
    int code;
    const char* value;
};

// An R2000 drawing as AutoCAD writes an empty one, cut to what readers require. Handles are
// AutoCAD's usual ones; $HANDSEED lies above them all.
// clang-format off
constexpr TemplateTag kTemplate[] = {
    {0, "SECTION"}, {2, "HEADER"},
    {9, "$ACADVER"}, {1, "AC1015"},
    {9, "$ACADMAINTVER"}, {70, "6"},
    {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"},
    {9, "$INSBASE"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
    {9, "$EXTMIN"}, {10, "1e+20"}, {20, "1e+20"}, {30, "1e+20"},
    {9, "$EXTMAX"}, {10, "-1e+20"}, {20, "-1e+20"}, {30, "-1e+20"},
    {9, "$LIMMIN"}, {10, "0.0"}, {20, "0.0"},
    {9, "$LIMMAX"}, {10, "420.0"}, {20, "297.0"},
    {9, "$ORTHOMODE"}, {70, "0"},
    {9, "$REGENMODE"}, {70, "1"},
    {9, "$FILLMODE"}, {70, "1"},
    {9, "$QTEXTMODE"}, {70, "0"},
    {9, "$MIRRTEXT"}, {70, "1"},
    {9, "$LTSCALE"}, {40, "1.0"},
    {9, "$ATTMODE"}, {70, "1"},
    {9, "$TEXTSIZE"}, {40, "2.5"},
    {9, "$TRACEWID"}, {40, "1.0"},
    {9, "$TEXTSTYLE"}, {7, "Standard"},
    {9, "$CLAYER"}, {8, "0"},
    {9, "$CELTYPE"}, {6, "ByLayer"},
    {9, "$CECOLOR"}, {62, "256"},
    {9, "$CELTSCALE"}, {40, "1.0"},
    {9, "$DIMSCALE"}, {40, "1.0"},
    {9, "$DIMASZ"}, {40, "2.5"},
    {9, "$DIMTXT"}, {40, "2.5"},
    {9, "$DIMLDRBLK"}, {1, ""},
    {9, "$LUNITS"}, {70, "2"},
    {9, "$LUPREC"}, {70, "4"},
    {9, "$AUNITS"}, {70, "0"},
    {9, "$AUPREC"}, {70, "0"},
    {9, "$ANGBASE"}, {50, "0.0"},
    {9, "$ANGDIR"}, {70, "0"},
    {9, "$PDMODE"}, {70, "0"},
    {9, "$PDSIZE"}, {40, "0.0"},
    {9, "$PLINEWID"}, {40, "0.0"},
    {9, "$SNAPMODE"}, {70, "0"},
    {9, "$HANDSEED"}, {5, "30"},
    {9, "$DIMSTYLE"}, {2, "Standard"},
    {9, "$MEASUREMENT"}, {70, "1"},
    {9, "$INSUNITS"}, {70, "0"},
    {0, "ENDSEC"},
    {0, "SECTION"}, {2, "CLASSES"},
    {0, "ENDSEC"},
    {0, "SECTION"}, {2, "TABLES"},
    {0, "TABLE"}, {2, "VPORT"}, {5, "8"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"},
    {0, "VPORT"}, {5, "29"}, {330, "8"}, {100, "AcDbSymbolTableRecord"},
    {100, "AcDbViewportTableRecord"}, {2, "*Active"}, {70, "0"}, {10, "0.0"}, {20, "0.0"},
    {11, "1.0"}, {21, "1.0"}, {12, "210.0"}, {22, "148.5"}, {13, "0.0"}, {23, "0.0"},
    {14, "10.0"}, {24, "10.0"}, {15, "10.0"}, {25, "10.0"}, {16, "0.0"}, {26, "0.0"},
    {36, "1.0"}, {17, "0.0"}, {27, "0.0"}, {37, "0.0"}, {40, "297.0"}, {41, "1.414"},
    {42, "50.0"}, {43, "0.0"}, {44, "0.0"}, {50, "0.0"}, {51, "0.0"}, {71, "0"}, {72, "1000"},
    {73, "1"}, {74, "3"}, {75, "0"}, {76, "0"}, {77, "0"}, {78, "0"},
    {0, "ENDTAB"},
    {0, "TABLE"}, {2, "LTYPE"}, {5, "5"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "3"},
    {0, "LTYPE"}, {5, "14"}, {330, "5"}, {100, "AcDbSymbolTableRecord"},
    {100, "AcDbLinetypeTableRecord"}, {2, "ByBlock"}, {70, "0"}, {3, ""}, {72, "65"}, {73, "0"},
    {40, "0.0"},
    {0, "LTYPE"}, {5, "15"}, {330, "5"}, {100, "AcDbSymbolTableRecord"},
    {100, "AcDbLinetypeTableRecord"}, {2, "ByLayer"}, {70, "0"}, {3, ""}, {72, "65"}, {73, "0"},
    {40, "0.0"},
    {0, "LTYPE"}, {5, "16"}, {330, "5"}, {100, "AcDbSymbolTableRecord"},
    {100, "AcDbLinetypeTableRecord"}, {2, "Continuous"}, {70, "0"}, {3, "Solid line"},
    {72, "65"}, {73, "0"}, {40, "0.0"},
    {0, "ENDTAB"},
    {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"},
    {0, "LAYER"}, {5, "10"}, {330, "2"}, {100, "AcDbSymbolTableRecord"},
    {100, "AcDbLayerTableRecord"}, {2, "0"}, {70, "0"}, {62, "7"}, {6, "Continuous"},
    {370, "-3"}, {390, "F"},
    {0, "ENDTAB"},
    {0, "TABLE"}, {2, "STYLE"}, {5, "3"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"},
    {0, "STYLE"}, {5, "11"}, {330, "3"}, {100, "AcDbSymbolTableRecord"},
    {100, "AcDbTextStyleTableRecord"}, {2, "Standard"}, {70, "0"}, {40, "0.0"}, {41, "1.0"},
    {50, "0.0"}, {71, "0"}, {42, "2.5"}, {3, "txt"}, {4, ""},
    {0, "ENDTAB"},
    {0, "TABLE"}, {2, "VIEW"}, {5, "6"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "0"},
    {0, "ENDTAB"},
    {0, "TABLE"}, {2, "UCS"}, {5, "7"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "0"},
    {0, "ENDTAB"},
    {0, "TABLE"}, {2, "APPID"}, {5, "9"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"},
    {0, "APPID"}, {5, "12"}, {330, "9"}, {100, "AcDbSymbolTableRecord"},
    {100, "AcDbRegAppTableRecord"}, {2, "ACAD"}, {70, "0"},
    {0, "ENDTAB"},
    {0, "TABLE"}, {2, "DIMSTYLE"}, {5, "A"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"},
    {100, "AcDbDimStyleTable"}, {71, "1"}, {340, "27"},
    {0, "DIMSTYLE"}, {105, "27"}, {330, "A"}, {100, "AcDbSymbolTableRecord"},
    {100, "AcDbDimStyleTableRecord"}, {2, "Standard"}, {70, "0"}, {340, "11"},
    {0, "ENDTAB"},
    {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {330, "0"}, {100, "AcDbSymbolTable"},
    {70, "2"},
    {0, "BLOCK_RECORD"}, {5, "1F"}, {330, "1"}, {100, "AcDbSymbolTableRecord"},
    {100, "AcDbBlockTableRecord"}, {2, "*Model_Space"}, {340, "22"},
    {0, "BLOCK_RECORD"}, {5, "1B"}, {330, "1"}, {100, "AcDbSymbolTableRecord"},
    {100, "AcDbBlockTableRecord"}, {2, "*Paper_Space"}, {340, "1E"},
    {0, "ENDTAB"},
    {0, "ENDSEC"},
    {0, "SECTION"}, {2, "BLOCKS"},
    {0, "BLOCK"}, {5, "20"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"},
    {100, "AcDbBlockBegin"}, {2, "*Model_Space"}, {70, "0"}, {10, "0.0"}, {20, "0.0"},
    {30, "0.0"}, {3, "*Model_Space"}, {1, ""},
    {0, "ENDBLK"}, {5, "21"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"},
    {0, "BLOCK"}, {5, "1C"}, {330, "1B"}, {100, "AcDbEntity"}, {67, "1"}, {8, "0"},
    {100, "AcDbBlockBegin"}, {2, "*Paper_Space"}, {70, "0"}, {10, "0.0"}, {20, "0.0"},
    {30, "0.0"}, {3, "*Paper_Space"}, {1, ""},
    {0, "ENDBLK"}, {5, "1D"}, {330, "1B"}, {100, "AcDbEntity"}, {67, "1"}, {8, "0"},
    {100, "AcDbBlockEnd"},
    {0, "ENDSEC"},
    {0, "SECTION"}, {2, "ENTITIES"},
    {0, "ENDSEC"},
    {0, "SECTION"}, {2, "OBJECTS"},
    {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {281, "1"},
    {3, "ACAD_GROUP"}, {350, "D"}, {3, "ACAD_LAYOUT"}, {350, "1A"}, {3, "ACAD_PLOTSTYLENAME"},
    {350, "E"},
    {0, "DICTIONARY"}, {5, "D"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"}, {330, "C"},
    {100, "AcDbDictionary"}, {281, "1"},
    {0, "DICTIONARY"}, {5, "1A"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"}, {330, "C"},
    {100, "AcDbDictionary"}, {281, "1"}, {3, "Layout1"}, {350, "1E"}, {3, "Model"}, {350, "22"},
    {0, "ACDBDICTIONARYWDFLT"}, {5, "E"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"},
    {330, "C"}, {100, "AcDbDictionary"}, {281, "1"}, {3, "Normal"}, {350, "F"},
    {100, "AcDbDictionaryWithDefault"}, {340, "F"},
    {0, "ACDBPLACEHOLDER"}, {5, "F"}, {102, "{ACAD_REACTORS"}, {330, "E"}, {102, "}"},
    {330, "E"},
    {0, "LAYOUT"}, {5, "22"}, {102, "{ACAD_REACTORS"}, {330, "1A"}, {102, "}"}, {330, "1A"},
    {100, "AcDbPlotSettings"}, {1, ""}, {2, "none_device"}, {4, ""}, {6, ""}, {40, "0.0"},
    {41, "0.0"}, {42, "0.0"}, {43, "0.0"}, {44, "0.0"}, {45, "0.0"}, {46, "0.0"}, {47, "0.0"},
    {48, "0.0"}, {49, "0.0"}, {140, "0.0"}, {141, "0.0"}, {142, "1.0"}, {143, "1.0"},
    {70, "1712"}, {72, "0"}, {73, "0"}, {74, "0"}, {7, ""}, {75, "0"}, {147, "1.0"},
    {148, "0.0"}, {149, "0.0"}, {100, "AcDbLayout"}, {1, "Model"}, {70, "1"}, {71, "0"},
    {10, "0.0"}, {20, "0.0"}, {11, "420.0"}, {21, "297.0"}, {12, "0.0"}, {22, "0.0"},
    {32, "0.0"}, {14, "1e+20"}, {24, "1e+20"}, {34, "1e+20"}, {15, "-1e+20"}, {25, "-1e+20"},
    {35, "-1e+20"}, {146, "0.0"}, {13, "0.0"}, {23, "0.0"}, {33, "0.0"}, {16, "1.0"},
    {26, "0.0"}, {36, "0.0"}, {17, "0.0"}, {27, "1.0"}, {37, "0.0"}, {76, "0"}, {330, "1F"},
    {0, "LAYOUT"}, {5, "1E"}, {102, "{ACAD_REACTORS"}, {330, "1A"}, {102, "}"}, {330, "1A"},
    {100, "AcDbPlotSettings"}, {1, ""}, {2, "none_device"}, {4, ""}, {6, ""}, {40, "0.0"},
    {41, "0.0"}, {42, "0.0"}, {43, "0.0"}, {44, "0.0"}, {45, "0.0"}, {46, "0.0"}, {47, "0.0"},
    {48, "0.0"}, {49, "0.0"}, {140, "0.0"}, {141, "0.0"}, {142, "1.0"}, {143, "1.0"},
    {70, "688"}, {72, "0"}, {73, "0"}, {74, "5"}, {7, ""}, {75, "16"}, {147, "1.0"},
    {148, "0.0"}, {149, "0.0"}, {100, "AcDbLayout"}, {1, "Layout1"}, {70, "1"}, {71, "1"},
    {10, "0.0"}, {20, "0.0"}, {11, "420.0"}, {21, "297.0"}, {12, "0.0"}, {22, "0.0"},
    {32, "0.0"}, {14, "1e+20"}, {24, "1e+20"}, {34, "1e+20"}, {15, "-1e+20"}, {25, "-1e+20"},
    {35, "-1e+20"}, {146, "0.0"}, {13, "0.0"}, {23, "0.0"}, {33, "0.0"}, {16, "1.0"},
    {26, "0.0"}, {36, "0.0"}, {17, "0.0"}, {27, "1.0"}, {37, "0.0"}, {76, "0"}, {330, "1B"},
    {0, "ENDSEC"},
    {0, "EOF"},
};
// clang-format on

// Characters AutoCAD refuses in symbol table names.
void CheckName(std::string_view name) {
    // Trim may change nothing, so a name like " Walls" is refused along with "A|B"; Shown(name)
    // puts the name into the message.
    if (name.empty() || Trim(name) != name ||
        name.find_first_of("<>/\\\":;?*|=`") != std::string_view::npos) {
        throw Error("invalid symbol table name '" + Shown(name) + "'");
    }
}

// Returns an existing table unchanged. Otherwise it builds a new one and appends it to the TABLES
// section, which is created if missing. The returned reference points into that section's vector,
// so adding another table invalidates it.
Table& EnsureTable(Document& document, std::string_view name) {
    if (Table* table = document.FindTable(name)) {
        return *table;
    }
    Table table;
    table.head.tags = {Tag(0, "TABLE"), Tag(2, std::string(name))};
    // From release 1012 the head carries a fresh handle, an owner of "0" and the symbol table
    // marker; older releases get only the name and the count.
    if (document.Release() >= 1012) {
        table.head.tags.emplace_back(5, document.NewHandle());
        table.head.tags.emplace_back(330, "0");
        table.head.tags.emplace_back(100, "AcDbSymbolTable");
    }
    // The count starts at 0; Append raises it as entries are added.
    table.head.tags.emplace_back(70, "0");
    table.end.tags = {Tag(0, "ENDTAB")};
    Section& tables = document.EnsureSection("TABLES");
    tables.tables.push_back(std::move(table));
    return tables.tables.back();
}

// A new entry: type, handle and owner where the file uses them, the subclass markers.
TagGroup NewEntry(Document& document, Table& table, std::string_view type,
                  std::string_view subclass) {
    // Builds the entry's leading tags only; callers add the name and the remaining tags.
    TagGroup entry;
    entry.tags.emplace_back(0, std::string(type));
    const bool modern = document.Release() >= 1012;
    // Before release 1012, a handle is given only where the table already uses them, through its
    // head or its first entry, so a file without handles gets none.
    const bool handles = modern || !table.head.Handle().empty() ||
                         (!table.entries.empty() && !table.entries.front().Handle().empty());
    if (handles) {
        entry.SetHandle(document.NewHandle());
    }
    if (modern) {
        // The owner is the table head's handle, which is empty when the head has none.
        entry.tags.emplace_back(330, std::string(table.head.Handle()));
        entry.tags.emplace_back(100, "AcDbSymbolTableRecord");
        entry.tags.emplace_back(100, std::string(subclass));
    }
    return entry;
}

// Adds the entry and keeps the table's entry count (70) at least the number of entries.
std::string Append(Table& table, TagGroup entry) {
    // Copied before the move, since the entry is moved into the vector.
    std::string handle(entry.Handle());
    table.entries.push_back(std::move(entry));
    const Tag* count = table.head.Find(70);
    const auto entries = static_cast<std::int64_t>(table.entries.size());
    // A missing or non-numeric count counts as 0. The count is only raised, never lowered. With a
    // count of 1 and a second entry it becomes "2"; with a count of 5 and two entries it stays 5.
    if (count == nullptr || count->Int().value_or(0) < entries) {
        table.head.Set(70, std::to_string(entries));
    }
    return handle;
}

}  // namespace

Document NewDrawing(std::string_view codePage) {
    // The template is written out as ASCII pairs, for example {9, "$ACADVER"} as "9\n$ACADVER\n".
    // It is then read by the same parser as files, so a new drawing has the same structure as a
    // loaded one.
    std::string text;
    for (const TemplateTag& tag : kTemplate) {
        text += std::to_string(tag.code);
        text += '\n';
        text += tag.value;
        text += '\n';
    }
    Document document = Document::Parse(text);
    document.style = AsciiStyle{};
    // $DWGCODEPAGE is already in the template with code 3, so Set replaces its value in place
    // rather than appending a new variable.
    document.Header().Set("$DWGCODEPAGE", 3, std::string(codePage));
    return document;
}

// A linear scan returning the first match. Entries without a 2 tag are skipped. Names are decoded
// from the file encoding and compared ignoring ASCII case, so "walls" finds "WALLS", while other
// letters must match exactly.
TagGroup* FindEntry(Document& document, std::string_view table, std::string_view nameUtf8) {
    Table* symbols = document.FindTable(table);
    if (symbols == nullptr) {
        return nullptr;
    }
    for (TagGroup& entry : symbols->entries) {
        const auto name = entry.Get(2);
        if (name && text::EqualsIgnoringAsciiCase(document.Decode(Trim(*name)), nameUtf8)) {
            return &entry;
        }
    }
    return nullptr;
}

std::string AddAppId(Document& document, std::string_view nameUtf8) {
    // The name is checked even when the entry exists, so a bad name throws rather than being
    // looked up.
    CheckName(nameUtf8);
    if (const TagGroup* entry = FindEntry(document, "APPID", nameUtf8)) {
        // An existing entry's handle is returned, which is empty in a file whose entries have
        // none.
        return std::string(entry->Handle());
    }
    Table& table = EnsureTable(document, "APPID");
    TagGroup entry = NewEntry(document, table, "APPID", "AcDbRegAppTableRecord");
    entry.tags.emplace_back(2, document.Encode(nameUtf8));
    entry.tags.emplace_back(70, "0");
    return Append(table, std::move(entry));
}

std::string AddLayer(Document& document, std::string_view nameUtf8,
                     const LayerProperties& properties) {
    // Checked before the lookup, as in AddAppId, so an existing layer with a bad name also throws.
    CheckName(nameUtf8);
    if (const TagGroup* entry = FindEntry(document, "LAYER", nameUtf8)) {
        return std::string(entry->Handle());
    }
    Table& table = EnsureTable(document, "LAYER");
    TagGroup entry = NewEntry(document, table, "LAYER", "AcDbLayerTableRecord");
    entry.tags.emplace_back(2, document.Encode(nameUtf8));
    entry.tags.emplace_back(70, "0");
    entry.tags.emplace_back(62, std::to_string(properties.color));
    // The linetype name is encoded and written as given.
    entry.tags.emplace_back(6, document.Encode(properties.linetype));
    // Lineweight and plot style are written only from release 1015; earlier files get neither.
    if (document.Release() >= 1015) {
        entry.tags.emplace_back(370, "-3");
        // AutoCAD gives every layer the plot style layer 0 has.
        const TagGroup* zero = table.FindEntry("0");
        // The plot style is copied, trimmed, only when layer 0 exists and has a 390 tag; otherwise
        // the layer gets none.
        if (const auto plotStyle = zero != nullptr ? zero->Get(390) : std::nullopt) {
            entry.tags.emplace_back(390, std::string(Trim(*plotStyle)));
        }
    }
    return Append(table, std::move(entry));
}

Entity NewEntity(Document& document, std::string_view type, std::string_view layerUtf8) {
    // The entity is only built and returned here; nothing places it in a section.
    Entity entity;
    TagGroup& group = entity.group;
    group.tags.emplace_back(0, std::string(type));
    const bool modern = document.Release() >= 1012;
    const HeaderVars* header = document.FindHeader();
    // Before release 1012 a handle is given only when the header has $HANDSEED, so files without
    // handles stay without them.
    if (modern || (header != nullptr && header->Find("$HANDSEED") != nullptr)) {
        group.SetHandle(document.NewHandle());
    }
    if (modern) {
        // The owner is the model space block record's handle; without that record no 330 tag is
        // written.
        if (const TagGroup* space = FindEntry(document, "BLOCK_RECORD", "*Model_Space")) {
            group.tags.emplace_back(330, std::string(space->Handle()));
        }
        group.tags.emplace_back(100, "AcDbEntity");
    }
    // The layer name is encoded and written as given; nothing here checks for or adds a LAYER
    // entry.
    group.tags.emplace_back(8, document.Encode(layerUtf8));
    return entity;
}

}  // namespace dxf
