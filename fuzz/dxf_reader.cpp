// Fuzz body of the DXF reader: untrusted bytes through the tag layer.
#include <string>
#include <string_view>

#include "entries.h"
#include "host/dxf/document.h"
#include "host/dxf/error.h"

namespace fuzz {

int DxfReader(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<dxf::Document> document;
    try {
        document.emplace(dxf::Document::Parse(bytes));
    } catch (const dxf::Error&) {
        return 0;  // refused with a message: what a bad file should get
    }
    // Lossless: an untouched document writes back the very bytes it was read from.
    if (document->Serialize() != bytes)
        Violated("an unchanged document does not serialize to its input");
    return 0;
}

}  // namespace fuzz
