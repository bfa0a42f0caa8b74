// Document::Write: every group in document order, each tag as read or in the file's style.
#include "dxf/document.h"
#include "dxf/tag_writer.h"

namespace dxf {

namespace {

// Bytes are gathered up to about this much before they are handed on.
constexpr std::size_t kPiece = std::size_t{1} << 16;

// Gathers bytes in out_ and hands them on once 64 KiB or more have built up. A whole tag list is
// appended before the check, so the buffer can pass kPiece by one group: hence the 2 × kPiece
// reserve.
class Writer {
  public:
    Writer(const Document& document, const ByteOutput& output)
        : document_(document), output_(output) {
        out_.reserve(2 * kPiece);
    }

    // Flushes what is buffered first, so a large run is not written ahead of earlier bytes.
    void Bytes(std::string_view bytes) {
        // Runs of records written ahead are handed on as they are rather than copied once more.
        if (bytes.size() >= kPiece) {
            Finish();
            output_(bytes);
            return;
        }
        out_ += bytes;
        Pass();
    }
    void Tags(const std::vector<Tag>& tags) {
        for (const Tag& tag : tags) {
            if (document_.format == Format::Binary) {
                WriteBinaryTag(out_, tag, document_.wideCodes);
            } else {
                WriteAsciiTag(out_, tag, document_.style);
            }
        }
        Pass();
    }
    void Group(const TagGroup& group) { Tags(group.tags); }
    // A closing record a program left out when building a document; files always have one.
    void Closing(const TagGroup& group, const char* type) {
        if (group.tags.empty()) {
            Tags({Tag(0, type)});
        } else {
            Group(group);
        }
    }
    void Entity(const dxf::Entity& entity) {
        Group(entity.group);
        for (const TagGroup& sub : entity.attached) {
            Group(sub);
        }
    }
    void Section(const dxf::Section& section, const EntityReplacement* replacement) {
        Group(section.begin);
        for (const HeaderVar& var : section.header.Vars()) {
            Tags(var.tags);
        }
        for (const TagGroup& record : section.records) {
            Group(record);
        }
        for (const Table& table : section.tables) {
            Group(table.head);
            for (const TagGroup& entry : table.entries) {
                Group(entry);
            }
            Closing(table.end, "ENDTAB");
        }
        // Replacement blocks replace section.blocks; begin and end are dereferenced, so every
        // BlockRefs must set both.
        if (replacement != nullptr && replacement->blocksSection == &section) {
            for (const BlockRefs& block : replacement->blocks) {
                Group(*block.begin);
                for (const dxf::Entity* entity : block.entities) {
                    Entity(*entity);
                }
                Closing(*block.end, "ENDBLK");
            }
        } else {
            for (const Block& block : section.blocks) {
                Group(block.begin);
                for (const dxf::Entity& entity : block.entities) {
                    Entity(entity);
                }
                Closing(block.end, "ENDBLK");
            }
        }
        // Null entries take the written records in turn: entities {A, null, B, null} with written
        // {w0, w1} give A, w0, B, w1; nulls past the end of written emit nothing.
        if (replacement != nullptr && replacement->entitiesSection == &section) {
            std::size_t written = 0;
            for (const dxf::Entity* entity : replacement->entities) {
                if (entity != nullptr) {
                    Entity(*entity);
                } else if (written < replacement->written.size()) {
                    Bytes(replacement->written[written++]);
                }
            }
        } else {
            for (const dxf::Entity& entity : section.entities) {
                Entity(entity);
            }
        }
        Closing(section.end, "ENDSEC");
    }
    // Hands on the last, possibly short, piece; Write calls it once at the end.
    void Finish() {
        if (!out_.empty()) {
            output_(out_);
            out_.clear();
        }
    }

  private:
    void Pass() {
        if (out_.size() >= kPiece) {
            output_(out_);
            out_.clear();
        }
    }

    const Document& document_;
    const ByteOutput& output_;
    std::string out_;
};

}  // namespace

void Document::Write(const ByteOutput& output, const EntityReplacement* replacement) const {
    Writer writer(*this, output);
    // Order mirrors Parse: lead, prologue, sections, EOF, trailing.
    writer.Bytes(lead);
    writer.Group(prologue);
    for (const dxf::Section& section : sections) {
        writer.Section(section, replacement);
    }
    writer.Closing(eof, "EOF");
    writer.Bytes(trailing);
    writer.Finish();
}

std::string Document::Serialize() const {
    std::string out;
    // Growing a buffer of many megabytes by doubling costs more than the writing itself.
    out.reserve(sourceSize_ + sourceSize_ / 8 + 4096);
    Write([&out](std::string_view bytes) { out += bytes; });
    return out;
}

}  // namespace dxf
