// Document::Serialize: every group in document order, each tag as read or in the file's style.
#include "dxf/document.h"
#include "dxf/tag_writer.h"

namespace dxf {

namespace {

class Writer {
  public:
    Writer(const Document& document, std::string& out) : document_(document), out_(out) {}

    void Tags(const std::vector<Tag>& tags) {
        for (const Tag& tag : tags) {
            if (document_.format == Format::Binary) {
                WriteBinaryTag(out_, tag, document_.wideCodes);
            } else {
                WriteAsciiTag(out_, tag, document_.style);
            }
        }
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
    void Entities(const std::vector<Entity>& entities) {
        for (const Entity& entity : entities) {
            Group(entity.group);
            for (const TagGroup& sub : entity.attached) {
                Group(sub);
            }
        }
    }
    void Section(const dxf::Section& section) {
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
        for (const Block& block : section.blocks) {
            Group(block.begin);
            Entities(block.entities);
            Closing(block.end, "ENDBLK");
        }
        Entities(section.entities);
        Closing(section.end, "ENDSEC");
    }

  private:
    const Document& document_;
    std::string& out_;
};

}  // namespace

std::string Document::Serialize() const {
    std::string out;
    // Growing a buffer of many megabytes by doubling costs more than the writing itself.
    out.reserve(sourceSize_ + sourceSize_ / 8 + 4096);
    out += lead;
    Writer writer(*this, out);
    writer.Group(prologue);
    for (const dxf::Section& section : sections) {
        writer.Section(section);
    }
    writer.Closing(eof, "EOF");
    out += trailing;
    return out;
}

}  // namespace dxf
