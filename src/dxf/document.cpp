// Document lookups, codec, handles, loading and saving.
#include "dxf/document.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "dxf/error.h"
#include "dxf/group_code.h"
#include "files/files.h"
#include "text/ascii_case.h"

namespace dxf {

namespace {

// Positions are 32-bit; no drawing comes near this.
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;

// The order AutoCAD writes sections in; a section added to a document goes in its place.
constexpr std::array<std::string_view, 8> kSectionOrder = {
    "HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS", "ACDSDATA", "THUMBNAILIMAGE"};

// A name missing from kSectionOrder makes find return end(), so it ranks 8, after every known
// section; "ACDSDATA" ranks 6.
std::size_t Rank(std::string_view name) {
    const auto it = std::find(kSectionOrder.begin(), kSectionOrder.end(), name);
    return static_cast<std::size_t>(it - kSectionOrder.begin());
}

// Marks the group's own handle and every value under a pointer code (320–369, 390–399, 480–481,
// 1005) as in use, so NewHandle never hands them out again.
void ObserveGroup(HandleAllocator& handles, const TagGroup& group) {
    handles.Observe(group.Handle());
    for (const Tag& tag : group.tags) {
        if (IsPointerCode(tag.Code())) {
            handles.Observe(tag.Value());
        }
    }
}

void ObserveEntities(HandleAllocator& handles, const std::vector<Entity>& entities) {
    for (const Entity& entity : entities) {
        ObserveGroup(handles, entity.group);
        for (const TagGroup& sub : entity.attached) {
            ObserveGroup(handles, sub);
        }
    }
}

// Every handle and handle reference outside the HEADER.
void ObserveDocument(HandleAllocator& handles, const Document& document) {
    // Only the parsed records, tables, blocks and entities are visited: the HEADER variables sit
    // in section.header and are skipped, as are each section's SECTION/ENDSEC groups.
    for (const Section& section : document.sections) {
        for (const TagGroup& record : section.records) {
            ObserveGroup(handles, record);
        }
        for (const Table& table : section.tables) {
            ObserveGroup(handles, table.head);
            for (const TagGroup& entry : table.entries) {
                ObserveGroup(handles, entry);
            }
        }
        for (const Block& block : section.blocks) {
            ObserveGroup(handles, block.begin);
            ObserveEntities(handles, block.entities);
            ObserveGroup(handles, block.end);
        }
        ObserveEntities(handles, section.entities);
    }
}

}  // namespace

// Read failures are rethrown as dxf::Error carrying the path; a dxf::Error from Parse passes
// through unchanged.
Document Document::Load(const std::filesystem::path& path) {
    std::string bytes;
    try {
        bytes = files::ReadWholeFile(path, {.regularOnly = true, .maxSize = kMaxFileSize});
    } catch (const files::Error& e) {
        throw Error("cannot read '" + path.string() + "': " + e.what());
    }
    return Parse(bytes);
}

// Write streams straight into the sink, so the document is never held as one string; a
// files::Error is rewrapped with the path.
void Document::Save(const std::filesystem::path& path, const EntityReplacement* replacement) const {
    try {
        files::ReplaceFileStreamed(path, [&](files::ByteSink& sink) {
            Write([&sink](std::string_view bytes) { sink.Write(bytes); }, replacement);
        });
    } catch (const files::Error& e) {
        throw Error("cannot save '" + path.string() + "': " + e.what());
    }
}

// Exact, case-sensitive match; when names repeat, the first section wins.
const Section* Document::FindSection(std::string_view name) const {
    for (const Section& section : sections) {
        if (section.Name() == name) {
            return &section;
        }
    }
    return nullptr;
}

// The const_cast is sound here because this object is itself non-const.
Section* Document::FindSection(std::string_view name) {
    return const_cast<Section*>(static_cast<const Document*>(this)->FindSection(name));
}

Section& Document::EnsureSection(std::string_view name) {
    if (Section* section = FindSection(name)) {
        return *section;
    }
    // The new section holds only (0, SECTION)(2, name) and (0, ENDSEC); its header, records and
    // other lists stay empty.
    Section section;
    section.begin.tags = {Tag(0, "SECTION"), Tag(2, std::string(name))};
    section.end.tags = {Tag(0, "ENDSEC")};
    // Inserted before the first section of higher rank: adding "TABLES" (2) to HEADER, ENTITIES
    // puts it before ENTITIES (4); an unknown name (8) goes last.
    const auto at = std::find_if(sections.begin(), sections.end(), [&](const Section& other) {
        return Rank(other.Name()) > Rank(name);
    });
    return *sections.insert(at, std::move(section));
}

// Unlike Header(), never adds a HEADER section.
const HeaderVars* Document::FindHeader() const {
    const Section* section = FindSection("HEADER");
    return section != nullptr ? &section->header : nullptr;
}

// Table names are compared exactly, unlike block names in FindBlock.
const Table* Document::FindTable(std::string_view name) const {
    const Section* section = FindSection("TABLES");
    if (section == nullptr) {
        return nullptr;
    }
    for (const Table& table : section->tables) {
        if (table.Name() == name) {
            return &table;
        }
    }
    return nullptr;
}

Table* Document::FindTable(std::string_view name) {
    return const_cast<Table*>(static_cast<const Document*>(this)->FindTable(name));
}

// Block names compare ignoring ASCII case; the first match is returned.
Block* Document::FindBlock(std::string_view name) {
    Section* section = FindSection("BLOCKS");
    if (section == nullptr) {
        return nullptr;
    }
    for (Block& block : section->blocks) {
        if (text::EqualsIgnoringAsciiCase(block.Name(), name)) {
            return &block;
        }
    }
    return nullptr;
}

std::string Document::Version() const {
    const HeaderVars* header = FindHeader();
    const auto version = header != nullptr ? header->Get("$ACADVER") : std::nullopt;
    // Spaces and tabs around the value are trimmed; a missing HEADER or $ACADVER gives "AC1009".
    return version ? std::string(Trim(*version)) : "AC1009";
}

int Document::Release() const {
    const std::string version = Version();
    // "AC1015" has six characters, so substr(2) = "1015" parses to 1015; any other length or
    // non-numeric tail falls back to 1009.
    const auto number = version.size() == 6 ? ParseInt(version.substr(2)) : std::nullopt;
    return number ? static_cast<int>(*number) : 1009;
}

const TextCodec& Document::Codec() const {
    const HeaderVars* header = FindHeader();
    const std::uint64_t stamp = header != nullptr ? header->Stamp() : 0;
    // Fast path: the header's Stamp() is unchanged since the codec was last checked. With no
    // header the stamp is 0.
    if (codec_ && stamp == codecStamp_) {
        return *codec_;
    }
    // Most header edits ($HANDSEED with every new handle) leave the codec as it is.
    const auto codePage = header != nullptr ? header->Get("$DWGCODEPAGE") : std::nullopt;
    // Key such as "AC1018|ANSI_1252": the codec is rebuilt only when the version or the trimmed
    // code page really changed.
    std::string key = Version() + '|' + std::string(Trim(codePage.value_or("")));
    if (!codec_ || key != codecKey_) {
        codec_.emplace(Version(), codePage.value_or(""));
        codecKey_ = std::move(key);
    }
    // Recorded even when the key matched, so the next call takes the fast path.
    codecStamp_ = stamp;
    return *codec_;
}

HandleAllocator& Document::Handles() {
    // Built lazily and scanned once; later calls reuse the same allocator.
    if (!handles_) {
        handles_.emplace();
        ObserveDocument(*handles_, *this);
    }
    return *handles_;
}

void Document::ReserveHandles(const HandleAllocator& used) {
    // Handles() runs the initial scan first, so reserved handles add to the document's rather than
    // replacing them.
    Handles().Observe(used);
}

std::string Document::NewHandle() {
    // Scans before Header() below can add a HEADER section, so the scan sees the document as it
    // stands.
    Handles();
    HeaderVars& header = Header();
    if (const auto seed = header.Get("$HANDSEED")) {
        // $HANDSEED is the next free handle, so seed − 1 is marked used: "2A" observes 0x29. A
        // seed of 0 or one that does not parse is ignored.
        if (const auto value = ParseHandle(*seed); value && *value > 0) {
            handles_->Observe(*value - 1);
        }
    }
    const std::string handle = FormatHandle(handles_->Next());
    // Stored under group code 5 so the file's seed keeps pace with the allocator.
    header.Set("$HANDSEED", 5, FormatHandle(handles_->Seed()));
    return handle;
}

}  // namespace dxf
