// Drawing, placing and exploding the area table.
#include "table/area_table.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "cad/document_helpers.h"
#include "cad/wait.h"
#include "table/table_layout.h"
#include "table/table_texts.h"

namespace table {

namespace {

// Deletes the temporary block on a way out by error; the normal way deletes it in the open.
class TemporaryBlock {
  public:
    TemporaryBlock(cad::Document& document, std::string name)
        : document_(document), name_(std::move(name)) {}
    TemporaryBlock(const TemporaryBlock&) = delete;
    TemporaryBlock& operator=(const TemporaryBlock&) = delete;
    ~TemporaryBlock() {
        if (!deleted_) {
            try {
                cad::DeleteBlockByName(document_, name_);
            } catch (const std::exception&) {
                // Another error is on its way; it is the one the user must see.
            }
        }
    }
    void Delete() {
        deleted_ = true;
        cad::DeleteBlockByName(document_, name_);
    }

  private:
    cad::Document& document_;
    std::string name_;
    bool deleted_ = false;
};

// The new object, held: the interface hands out references that may be its only owners.
template <class T>
std::shared_ptr<T> Made(std::shared_ptr<T> object) {
    if (!object) {
        throw cad::AutomationError("the table block did not take a new entity");
    }
    return object;
}

void DrawLayout(cad::Block& block, const TableLayout& layout, const TableSettings& settings) {
    for (const TableLine& line : layout.lines) {
        Made(block.AddLine(line.start, line.end))->Layer(settings.layer);
    }
    for (const TableText& text : layout.texts) {
        const auto added = Made(block.AddText(text.text, text.point, settings.textHeight));
        added->Layer(settings.layer);
        added->Rotation(0.0);
        added->Alignment(text.alignment);
        added->TextAlignmentPoint(text.point);
    }
}

}  // namespace

std::string InsertCommandLine(std::string_view blockName) {
    for (const char c : blockName) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || byte < 0x20 || byte == 0x7f) {
            throw TableError("the table block's name cannot be sent on a command line: \"" +
                             std::string(blockName) + "\"");
        }
    }
    std::string line = "(command \"_-INSERT\" \"";
    line += blockName;
    line += "\" \"S\" 1 \"R\" 0)(princ)\r";
    return line;
}

std::optional<TableCells> DrawAreaTable(cad::Application& application, cad::Document& document,
                                        cad::Palette& palette,
                                        const std::vector<std::string>& lines) {
    const TableSettings settings = ReadTableSettings(palette);
    TableLayout layout = LayOutAreaTable(lines, settings);

    const cad::NumberedBlock made = cad::AddNumberedBlock(document, kTableBlockPrefix);
    TemporaryBlock temporary(document, made.name);
    const std::string insert = InsertCommandLine(made.name);
    cad::EnsureLayer(document, settings.layer, false);
    DrawLayout(*Made(made.block), layout, settings);

    const cad::ObjectId before = cad::LastEntityId(document);
    document.SendCommand(insert);
    cad::WaitForQuiescent(application, palette, kInsertPollMs);
    // A cancelled placement adds nothing; then there is nothing to explode.
    const bool placed = cad::LastEntityId(document) != before;
    if (placed) {
        cad::LastBlockReference(document, made.name);
    }
    temporary.Delete();
    if (!placed) {
        return std::nullopt;
    }
    return std::move(layout.cells);
}

}  // namespace table
