// Document::Parse: tags -> tag groups -> sections, checking the file's structure as it goes.
#include <iterator>
#include <memory>

#include "dxf/document.h"
#include "dxf/error.h"
#include "dxf/group_code.h"
#include "dxf/tagger.h"

namespace dxf {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Splits the tag stream at every code-0 tag, with one group of look-ahead.
class GroupReader {
  public:
    // Primes one tag of look-ahead; Read starts each group from it.
    explicit GroupReader(TagReader& tags) : tags_(tags) { hasPending_ = tags_.Next(pending_); }

    // The next group, or nullptr at the end of the tags.
    const TagGroup* Peek() {
        // Reads at most once per group: repeated Peeks return the same group until Take.
        if (!peeked_) {
            peeked_ = Read();
        }
        return peeked_ ? &*peeked_ : nullptr;
    }
    TagGroup Take() {
        // Callers only Take after Peek or Expect has returned a group; the optional is never empty
        // here.
        Peek();
        TagGroup group = std::move(*peeked_);
        peeked_.reset();
        return group;
    }
    // The next group; fails naming `what` was expected when the tags end.
    const TagGroup& Expect(const std::string& what) {
        const TagGroup* group = Peek();
        if (group == nullptr) {
            tags_.FailAtEnd("unexpected end of file, " + what + " expected");
        }
        return *group;
    }
    [[noreturn]] void Fail(const TagGroup& at, const std::string& what) const {
        // Groups from Read always hold at least one tag, so front() is valid.
        tags_.Fail(at.tags.front().Position(), what);
    }

  private:
    // Each group starts with the pending tag, a code 0 except for a prologue at the very start of
    // the file.
    std::optional<TagGroup> Read() {
        if (!hasPending_) {
            return std::nullopt;
        }
        // Gathered in a reused vector and moved into one of the exact size: tags are most of a
        // document's memory, so no record keeps spare room.
        scratch_.clear();
        scratch_.push_back(std::move(pending_));
        // Stops at the next code-0 tag, leaving it pending as the start of the following group.
        while ((hasPending_ = tags_.Next(pending_)) && pending_.Code() != 0) {
            scratch_.push_back(std::move(pending_));
        }
        TagGroup group;
        group.tags.reserve(scratch_.size());
        std::move(scratch_.begin(), scratch_.end(), std::back_inserter(group.tags));
        return group;
    }

    TagReader& tags_;
    std::vector<Tag> scratch_;
    Tag pending_;
    bool hasPending_ = false;
    std::optional<TagGroup> peeked_;
};

std::string Found(const TagGroup& group) {
    return ", found '" + Shown(group.Type()) + "'";
}

// Entities up to (not including) a group of type `stop`: sub-entities join their parent.
std::vector<Entity> ReadEntities(GroupReader& groups, std::string_view stop) {
    std::vector<Entity> entities;
    for (;;) {
        // The message names the terminator sought, e.g. "0 ENDBLK".
        const TagGroup& next = groups.Expect("0 " + std::string(stop));
        const std::string_view type = next.Type();
        if (type == stop) {
            entities.shrink_to_fit();  // kept as long as the document: no spare room
            return entities;
        }
        // A missing ENDBLK or ENDSEC is reported at the structural record that follows instead of
        // swallowing it as an entity.
        if (type == "EOF" || type == "SECTION" || type == "ENDSEC" || type == "BLOCK") {
            groups.Fail(next, std::string(stop) + " expected" + Found(next));
        }
        Entity entity{groups.Take(), {}};
        const std::string_view kind = entity.Type();
        const bool polyline = kind == "POLYLINE";
        // POLYLINE gathers following VERTEX groups, INSERT following ATTRIB groups, into
        // `attached`.
        if (polyline || kind == "INSERT") {
            const std::string_view child = polyline ? "VERTEX" : "ATTRIB";
            while (groups.Peek() != nullptr && groups.Peek()->Type() == child) {
                entity.attached.push_back(groups.Take());
            }
            // An INSERT has a SEQEND only when it says it has attributes (66 = 1).
            const auto follows = entity.group.Get(66);
            // POLYLINE always takes a SEQEND; INSERT only with attributes or 66 ≠ 0. An INSERT
            // with neither, followed by SEQEND, leaves SEQEND as its own entity.
            const bool sequence = polyline || !entity.attached.empty() ||
                                  (follows && ParseInt(*follows).value_or(0) != 0);
            if (sequence && groups.Peek() != nullptr && groups.Peek()->Type() == "SEQEND") {
                entity.attached.push_back(groups.Take());
            }
        }
        entities.push_back(std::move(entity));
    }
}

// Header variables use code 9, not 0, so the whole HEADER section arrives as one group; tags
// before the first 9 (0 SECTION, 2 HEADER) stay in begin.
void ReadHeader(Section& section) {
    std::vector<Tag>& tags = section.begin.tags;
    std::size_t i = 0;
    while (i < tags.size() && tags[i].Code() != 9) {
        ++i;
    }
    const std::size_t headEnd = i;
    while (i < tags.size()) {
        HeaderVar var;
        // Each variable runs from one code-9 tag to just before the next.
        var.tags.push_back(std::move(tags[i++]));
        while (i < tags.size() && tags[i].Code() != 9) {
            var.tags.push_back(std::move(tags[i++]));
        }
        section.header.Append(std::move(var));
    }
    // Drops the moved-from tags, leaving begin as the SECTION/name pair.
    tags.resize(headEnd);
}

void ReadTables(GroupReader& groups, Section& section) {
    for (;;) {
        const TagGroup& next = groups.Expect("0 ENDSEC");
        if (next.Type() == "ENDSEC") {
            return;
        }
        if (next.Type() != "TABLE") {
            groups.Fail(next, "TABLE expected" + Found(next));
        }
        Table table;
        table.head = groups.Take();
        for (;;) {
            const TagGroup& entry = groups.Expect("0 ENDTAB");
            const std::string_view type = entry.Type();
            if (type == "ENDTAB") {
                break;
            }
            // A nested TABLE or a section marker means ENDTAB is missing; fail there rather than
            // absorb it as an entry.
            if (type == "TABLE" || type == "ENDSEC" || type == "SECTION" || type == "EOF") {
                groups.Fail(entry, "ENDTAB expected" + Found(entry));
            }
            table.entries.push_back(groups.Take());
        }
        // The ENDTAB group that stopped the inner loop.
        table.end = groups.Take();
        section.tables.push_back(std::move(table));
    }
}

void ReadBlocks(GroupReader& groups, Section& section) {
    for (;;) {
        const TagGroup& next = groups.Expect("0 ENDSEC");
        if (next.Type() == "ENDSEC") {
            return;
        }
        if (next.Type() != "BLOCK") {
            groups.Fail(next, "BLOCK expected" + Found(next));
        }
        Block block;
        block.begin = groups.Take();
        block.entities = ReadEntities(groups, "ENDBLK");
        // The ENDBLK group ReadEntities stopped before.
        block.end = groups.Take();
        section.blocks.push_back(std::move(block));
    }
}

// CLASSES, OBJECTS and unknown sections: every group up to ENDSEC kept as a plain record.
void ReadRecords(GroupReader& groups, Section& section) {
    for (;;) {
        const TagGroup& next = groups.Expect("0 ENDSEC");
        const std::string_view type = next.Type();
        if (type == "ENDSEC") {
            return;
        }
        if (type == "SECTION" || type == "EOF") {
            groups.Fail(next, "ENDSEC expected" + Found(next));
        }
        section.records.push_back(groups.Take());
    }
}

Section ReadSection(GroupReader& groups) {
    Section section;
    section.begin = groups.Take();
    const Tag* name = section.begin.tags.size() > 1 ? &section.begin.tags[1] : nullptr;
    // The name must be the second tag, with code 2.
    if (name == nullptr || name->Code() != 2) {
        groups.Fail(section.begin, "section name (group code 2) expected after SECTION");
    }
    const std::string_view kind = section.Name();
    if (kind == "HEADER") {
        ReadHeader(section);
        // ReadHeader consumed no groups, so ENDSEC must come right after the SECTION group.
        const TagGroup& next = groups.Expect("0 ENDSEC");
        if (next.Type() != "ENDSEC") {
            groups.Fail(next, "ENDSEC expected" + Found(next));
        }
    } else if (kind == "TABLES") {
        ReadTables(groups, section);
    } else if (kind == "BLOCKS") {
        ReadBlocks(groups, section);
    } else if (kind == "ENTITIES") {
        section.entities = ReadEntities(groups, "ENDSEC");
    } else {
        ReadRecords(groups, section);
    }
    // The ENDSEC group every reader above stops before.
    section.end = groups.Take();
    return section;
}

}  // namespace

Document Document::Parse(std::string_view bytes) {
    // Tags hold short values themselves and share blocks for the long ones: the file's bytes
    // are not kept.
    TagBuffer buffer;
    Document document;
    document.sourceSize_ = bytes.size();
    std::unique_ptr<TagReader> tags;
    if (IsBinaryDxf(bytes)) {
        auto binary = std::make_unique<BinaryTagger>(bytes, &buffer);
        document.format = Format::Binary;
        document.wideCodes = binary->WideCodes();
        // The sentinel is stored as lead so Write reproduces it before the first tag.
        document.lead = kBinarySentinel;
        tags = std::move(binary);
    } else {
        // The BOM is cut off before tagging and kept in lead for writing back.
        if (bytes.starts_with(kUtf8Bom)) {
            document.lead = kUtf8Bom;
        }
        tags = std::make_unique<AsciiTagger>(bytes.substr(document.lead.size()), &buffer);
    }

    GroupReader groups(*tags);
    // Read gathers every tag up to the first code 0, so all leading non-zero tags (999 comments)
    // form this one group.
    if (const TagGroup* first = groups.Peek();
        first != nullptr && first->tags.front().Code() != 0) {
        document.prologue = groups.Take();
    }
    // New ASCII tags copy the line ending and code padding of the first tag after the prologue.
    if (const TagGroup* first = groups.Peek(); first != nullptr && !first->tags.empty()) {
        const TagLayout layout = first->tags.front().Layout();
        document.style.crlf = layout.codeEnd == TagLayout::End::CrLf;
        document.style.padded = layout.code != TagLayout::Code::Plain;
    }
    for (;;) {
        const TagGroup& next = groups.Expect("0 EOF");
        if (next.Type() == "EOF") {
            break;
        }
        if (next.Type() != "SECTION") {
            groups.Fail(next, "SECTION expected" + Found(next));
        }
        document.sections.push_back(ReadSection(groups));
    }
    // The (0, EOF) group; anything after it is kept verbatim in trailing.
    document.eof = groups.Take();
    document.trailing = tags->Rest();
    return document;
}

}  // namespace dxf
