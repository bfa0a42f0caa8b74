// Name rules of the drawing's tables: the characters a name may hold.
#pragma once

#include <string_view>

namespace host {

// Throws cad::AutomationError when name is not a valid layer, block or application name: empty,
// longer than 255 bytes, or holding one of < > / \ " : ; ? * | = ` or a control character.
void CheckSymbolName(std::string_view name, std::string_view what);

}  // namespace host
