// Document-level helpers over the automation interface.
#include "cad/document_helpers.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "text/ascii_case.h"

namespace cad {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// The decimal value of text when all of it is an optional sign and digits fitting 32 bits; else 0.
std::int64_t IntegerOrZero(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return 0;
    }
    return value;
}

// The largest number following prefix (ignoring case) among names, 0 when there is none.
template <class Collection>
std::int64_t HighestNumberAfter(const Collection& collection, std::string_view prefix) {
    std::int64_t highest = 0;
    const int count = collection.Count();
    for (int i = 0; i < count; ++i) {
        const std::string name = collection.Item(i)->Name();
        if (text::StartsWithIgnoringAsciiCase(name, prefix)) {
            // ASCII folding keeps byte lengths, so the prefix's length in bytes cuts the name.
            highest =
                std::max(highest, IntegerOrZero(std::string_view(name).substr(prefix.size())));
        }
    }
    return highest;
}

// Returns the owning pointer: a host may hand out a fresh collection object on every call, so a
// bare reference to the temporary would dangle.
template <class T>
std::shared_ptr<T> Required(std::shared_ptr<T> object, const char* what) {
    if (!object) {
        throw AutomationError(std::string("the document has no ") + what);
    }
    return object;
}

}  // namespace

AngleSettings ReadAngleSettings(Document& document) {
    SystemVariableGuard decimalDegrees(document, "AUNITS", 0);
    AngleSettings settings;
    settings.angleBase = VariantToDouble(document.GetVariable("ANGBASE")) * kDegreesToRadians;
    settings.angleDirection = VariantToInt(document.GetVariable("ANGDIR"));
    decimalDegrees.Restore();
    return settings;
}

bool EnsureLayer(Document& document, const std::string& layerName, bool makeCurrent) {
    const auto layersOwner = Required(document.Layers(), "layer collection");
    Layers& layers = *layersOwner;
    const bool found = layers.Contains(layerName);
    if (!found) {
        layers.Add(layerName);
    }
    if (makeCurrent) {
        document.SetVariable("CLAYER", layerName);
    }
    return found;
}

NumberedBlock AddNumberedBlock(Document& document, const std::string& prefix) {
    const auto blocksOwner = Required(document.Blocks(), "block collection");
    Blocks& blocks = *blocksOwner;
    const std::int64_t next = HighestNumberAfter(blocks, text::AsciiUpper(prefix)) + 1;
    NumberedBlock added;
    added.block = blocks.Add(Point3{}, prefix + std::to_string(next));
    added.name = Required(added.block, "new block")->Name();
    return added;
}

bool DeleteBlockByName(Document& document, std::string_view blockName) {
    const auto blocksOwner = Required(document.Blocks(), "block collection");
    Blocks& blocks = *blocksOwner;
    const int count = blocks.Count();
    for (int i = 0; i < count; ++i) {
        const std::shared_ptr<Block> block = blocks.Item(i);
        if (text::EqualsIgnoringAsciiCase(block->Name(), blockName)) {
            try {
                block->Delete();
                return true;
            } catch (const std::exception&) {
                return false;  // a block still referenced cannot go; the caller carries on
            }
        }
    }
    return false;
}

SelectionSetGuard NewTempSelectionSet(Document& document) {
    static constexpr std::string_view kStem = "SSTEMP_";  // "ssTemp_" upper-cased
    const auto setsOwner = Required(document.SelectionSets(), "selection set collection");
    SelectionSets& sets = *setsOwner;
    const std::int64_t next = HighestNumberAfter(sets, kStem) + 1;
    return SelectionSetGuard(sets.Add(std::string(kStem) + std::to_string(next)));
}

std::optional<Point3> LastBlockReference(Document& document, std::string_view blockName) {
    try {
        SelectionSetGuard set = NewTempSelectionSet(document);
        set->Clear();
        set->Select(SelectMode::Last, Point3{}, Point3{}, GroupData{});
        if (set->Count() < 1) {
            return std::nullopt;
        }
        const std::shared_ptr<Entity> last = set->Item(0);
        if (last->EntityName() != "AcDbBlockReference") {
            return std::nullopt;
        }
        const std::shared_ptr<BlockReference> reference = As<BlockReference>(last);
        if (reference->Name() != blockName) {
            return std::nullopt;
        }
        const Point3 insertion = reference->InsertionPoint();
        reference->Explode();
        reference->Delete();
        return insertion;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

ObjectId LastEntityId(Document& document) {
    SelectionSetGuard set = NewTempSelectionSet(document);
    set->Clear();
    try {
        set->Select(SelectMode::Last, std::nullopt, std::nullopt, GroupData{});
        if (set->Count() >= 1) {
            return set->Item(0)->ObjectID();
        }
    } catch (const std::exception&) {
        // An empty drawing may refuse the selection instead of leaving the set empty.
    }
    return 0;
}

}  // namespace cad
