// Name rules of the drawing's tables.
#include "host/model/names.h"

#include <cstdint>
#include <string>

#include "cad/automation.h"

namespace host {

// Builds the message "<what> name "<name>" <why>". Bytes of 0x80 and above pass, so multi-byte
// UTF-8 names are accepted.
void CheckSymbolName(std::string_view name, std::string_view what) {
    const auto fail = [&](const char* why) {
        throw cad::AutomationError(std::string(what) + " name \"" + std::string(name) + "\" " +
                                   why);
    };
    if (name.empty()) {
        throw cad::AutomationError(std::string(what) + " name is empty");
    }
    if (name.size() > 255) {
        fail("is longer than 255 bytes");
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos) {
            fail("holds a character that names may not hold");
        }
    }
}

// FNV-1a over the ASCII-lowercased bytes, so names that differ only in ASCII case hash alike, as
// FoldedEqual needs.
std::size_t NameIndex::FoldedHash::operator()(std::string_view name) const noexcept {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(text::AsciiLower(c))) * 0x100000001B3ULL;
    }
    return static_cast<std::size_t>(hash);
}

}  // namespace host
