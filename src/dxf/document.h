// A DXF document: every byte of the file, as sections of tag groups, ready to edit and write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/codec.h"
#include "dxf/handles.h"
#include "dxf/sections.h"
#include "dxf/tag_writer.h"

namespace dxf {

enum class Format { Ascii, Binary };

// Receives a document's bytes piece by piece as they are written.
using ByteOutput = std::function<void(std::string_view)>;

// A block written from records held elsewhere.
struct BlockRefs {
    const TagGroup* begin = nullptr;
    std::vector<const Entity*> entities;
    const TagGroup* end = nullptr;
};

// Records written in place of one section's entities and another's blocks, by reference, so that
// a save need not copy the records it keeps as read. A section not named here is written as it is.
struct EntityReplacement {
    const Section* entitiesSection = nullptr;
    std::vector<const Entity*> entities;
    // Records already written in the document's format, standing in turn for the null entries
    // of `entities`: new records need not be held as tags until the whole document is written.
    std::vector<std::string_view> written;
    const Section* blocksSection = nullptr;
    std::vector<BlockRefs> blocks;
};

// Written back unchanged, a document gives the bytes it was read from; a change touches only
// the tags changed. Load and Parse build a whole document or throw dxf::Error: nothing is ever
// half-loaded.
class Document {
  public:
    // Throws dxf::Error naming the line (ASCII) or byte (binary) of the first fault.
    static Document Parse(std::string_view bytes);
    static Document Load(const std::filesystem::path& path);
    std::string Serialize() const;
    // The bytes of Serialize, in pieces of some 64 KiB (the replacement's written records in the
    // runs they come in), with the replacement's records if given.
    void Write(const ByteOutput& output, const EntityReplacement* replacement = nullptr) const;
    // Atomic: a temporary file beside `path`, written as Write goes, then a rename; on failure
    // the old file stays.
    void Save(const std::filesystem::path& path,
              const EntityReplacement* replacement = nullptr) const;

    // The file as read, in order.
    Format format = Format::Ascii;
    AsciiStyle style;       // layout of new ASCII tags
    bool wideCodes = true;  // binary: two-byte group codes (R13 and later)
    std::string lead;       // a UTF-8 byte order mark, or the binary sentinel
    TagGroup prologue;      // tags before the first section (999 comments)
    std::vector<Section> sections;
    TagGroup eof;          // (0, EOF)
    std::string trailing;  // whatever followed EOF

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    // The section, added empty where AutoCAD puts it when the file has none.
    Section& EnsureSection(std::string_view name);

    HeaderVars& Header() { return EnsureSection("HEADER").header; }
    const HeaderVars* FindHeader() const;
    const Table* FindTable(std::string_view name) const;
    Table* FindTable(std::string_view name);
    std::vector<Entity>& Entities() { return EnsureSection("ENTITIES").entities; }
    std::vector<Block>& Blocks() { return EnsureSection("BLOCKS").blocks; }
    Block* FindBlock(std::string_view name);
    std::vector<TagGroup>& Objects() { return EnsureSection("OBJECTS").records; }

    // $ACADVER; "AC1009" (R12) when the file does not say.
    std::string Version() const;
    // Release number of the version: 1009 for R12, 1015 for R2000, 1032 for R2018.
    int Release() const;

    // String values to UTF-8 and back, per $ACADVER and $DWGCODEPAGE as they are now.
    const TextCodec& Codec() const;
    std::string Decode(std::string_view bytes) const { return Codec().Decode(bytes); }
    std::string Encode(std::string_view utf8) const { return Codec().Encode(utf8); }

    // A fresh handle above $HANDSEED and every handle and handle reference in the document
    // when first called, or the lowest free one once nothing is left above; $HANDSEED is moved
    // past it where it can be. Handles written into the document by hand after the first call
    // are not seen: take them from here.
    std::string NewHandle();
    // Handles NewHandle() must not give out although the document does not hold them (yet).
    void ReserveHandles(const HandleAllocator& used);

  private:
    HandleAllocator& Handles();

    std::size_t sourceSize_ = 0;  // bytes read; the output buffer is reserved from it
    mutable std::optional<TextCodec> codec_;
    mutable std::uint64_t codecStamp_ = 0;
    mutable std::string codecKey_;
    std::optional<HandleAllocator> handles_;
};

}  // namespace dxf
