// Fuzz body of the DXF reader: untrusted bytes through the tag layer and into a host drawing,
// which is changed as the palette changes drawings and saved.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dxf/document.h"
#include "dxf/error.h"
#include "dxf/handles.h"
#include "entries.h"
#include "host/dxf_mapping/drawing_file.h"
#include "host/model/drawing.h"

namespace fuzz {

namespace {

// The first live model space entity that the model interprets, 0 when there is none.
host::ObjectId FirstInterpreted(const host::Drawing& drawing) {
    for (host::ObjectId id = 1; id <= drawing.MaxId(); ++id) {
        const host::Entity* entity = drawing.Find(id);
        if (entity != nullptr && !entity->erased && entity->owner == drawing.ModelSpace() &&
            !std::holds_alternative<host::OtherData>(entity->geometry)) {
            return id;
        }
    }
    return 0;
}

// What an annotation leaves in a drawing: a changed entity on a new layer, a side line and a
// number text with its record, each written into the file's own version and code page.
void Annotate(host::Drawing& drawing) {
    if (const host::ObjectId first = FirstInterpreted(drawing)) {
        drawing.Modify(first, [](host::Entity& entity) { entity.layer = "H_HEN"; });
    }
    host::Entity line;
    line.layer = "H_HEN";
    line.geometry = host::LineData{{0, 0, 0}, {3, 4, 0}};
    drawing.AddEntity(drawing.ModelSpace(), std::move(line));
    host::Entity number;
    number.layer = "H_TEXT";
    host::TextData text;
    text.text = "① 面積";
    text.insertion = {1, 1, 0};
    text.height = 0.4;
    number.geometry = text;
    const host::ObjectId id = drawing.AddEntity(drawing.ModelSpace(), std::move(number));
    drawing.SetXData(id, cad::GroupData{{1001, 1000, 1040},
                                        {std::string("LT_KORVO"), std::string("3,4,5"), 6.0}});
}

// How often each handle is some record's own handle.
std::map<std::uint64_t, int> HandleCounts(const dxf::Document& document) {
    std::map<std::uint64_t, int> count;
    const auto see = [&](const dxf::TagGroup& group) {
        if (const auto handle = dxf::ParseHandle(group.Handle())) {
            ++count[*handle];
        }
    };
    const auto seeEntity = [&](const dxf::Entity& entity) {
        see(entity.group);
        for (const dxf::TagGroup& sub : entity.attached) {
            see(sub);
        }
    };
    for (const dxf::Section& section : document.sections) {
        for (const dxf::TagGroup& record : section.records) {
            see(record);
        }
        for (const dxf::Table& table : section.tables) {
            see(table.head);
            for (const dxf::TagGroup& entry : table.entries) {
                see(entry);
            }
        }
        for (const dxf::Block& block : section.blocks) {
            see(block.begin);
            see(block.end);
            for (const dxf::Entity& entity : block.entities) {
                seeEntity(entity);
            }
        }
        for (const dxf::Entity& entity : section.entities) {
            seeEntity(entity);
        }
    }
    return count;
}

// New records take handles no record had, whatever handles the file used (up to the last one,
// FFFFFFFFFFFFFFFF); a handle the file repeated may stay repeated, no more often.
void CheckNewHandles(const std::map<std::uint64_t, int>& had, std::string_view saved) {
    for (const auto& [handle, times] : HandleCounts(dxf::Document::Parse(saved))) {
        const auto it = had.find(handle);
        if (times > (it == had.end() ? 1 : std::max(it->second, 1))) {
            Violated("handle " + dxf::FormatHandle(handle) + " is given to a new record again");
        }
    }
}

}  // namespace

int DxfReader(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<dxf::Document> document;
    try {
        document.emplace(dxf::Document::Parse(bytes));
    } catch (const dxf::Error&) {
        return 0;  // refused with a message: what a bad file should get
    }
    // Lossless: an untouched document writes back the very bytes it was read from.
    if (document->Serialize() != bytes) {
        Violated("an unchanged document does not serialize to its input");
    }

    const std::map<std::uint64_t, int> handles = HandleCounts(*document);
    std::optional<dxf_mapping::DrawingFile> file;
    try {
        file.emplace(dxf_mapping::DrawingFile::FromDocument(std::move(*document)));
    } catch (const dxf::Error&) {
        return 0;
    }
    if (file->Serialize() != bytes) {
        Violated("an unchanged drawing does not save as the file it was read from");
    }

    // A changed drawing saves as a file that reads back, with the change in it.
    Annotate(file->drawing());
    const std::string saved = file->Serialize();
    std::optional<dxf_mapping::DrawingFile> again;
    try {
        again.emplace(dxf_mapping::DrawingFile::Parse(saved));
    } catch (const dxf::Error& error) {
        Violated(std::string("a saved drawing does not read back: ") + error.what());
    }
    CheckNewHandles(handles, saved);
    const host::Drawing& reread = again->drawing();
    bool found = false;
    for (host::ObjectId id = 1; id <= reread.MaxId() && !found; ++id) {
        const host::Entity* entity = reread.Find(id);
        const auto* text = entity != nullptr && !entity->erased
                               ? std::get_if<host::TextData>(&entity->geometry)
                               : nullptr;
        found =
            text != nullptr && text->text == "① 面積" && !reread.GetXData(id, "LT_KORVO").empty();
    }
    if (!found) {
        Violated("the number text added before saving is not in the saved drawing");
    }
    return 0;
}

}  // namespace fuzz
