// Name rules of the drawing's tables.
#include "host/model/names.h"

#include <string>

#include "cad/automation.h"

namespace host {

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

}  // namespace host
