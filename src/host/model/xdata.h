// Extended data as the automation interface passes it (parallel group codes and values), checked
// and split by application.
#pragma once

#include <vector>

#include "host/model/entities.h"

namespace host {

// Splits data into one entry per 1001 group. Each value must suit its code: 1000, 1003, 1005
// texts (1000 at most 255 bytes, 1005 a hexadecimal handle), 1002 "{" or "}" in balanced pairs,
// 1004 an even-length hexadecimal text, 1010-1013 points, 1040-1042 reals (integers accepted),
// 1070 16-bit and 1071 32-bit integers. Values are stored in the code's own kind. An application
// entry with no items means: remove that application's data. Throws cad::AutomationError.
std::vector<AppData> ParseXData(const cad::GroupData& data);

// The entry as the automation interface returns it: the 1001 group first.
void AppendXData(const AppData& app, cad::GroupData& out);

}  // namespace host
