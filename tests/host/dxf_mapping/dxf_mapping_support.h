// Helpers of the mapping tests: entities by handle and the independent checkers (ezdxf, ogrinfo).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "host/dxf_mapping/drawing_file.h"
#include "support/embedded_host.h"
#include "support/run_command.h"

namespace dxf_mapping::test {

// The entity with this handle; nullptr when none.
inline const host::Entity* ByHandle(const host::Drawing& drawing, std::string_view handle) {
    for (host::ObjectId id = 1; id <= drawing.MaxId(); ++id) {
        const host::Entity* entity = drawing.Find(id);
        if (!entity->erased && entity->handle == handle) {
            return entity;
        }
    }
    return nullptr;
}

inline bool HaveEzdxf() {
    return korvo::testing::RunCommand("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null").first == 0;
}

inline bool HaveOgrinfo() {
    return korvo::testing::RunCommand("command -v ogrinfo >/dev/null 2>&1").first == 0;
}

// tests/dxf_check.py with these arguments; exit status and output.
inline std::pair<int, std::string> DxfCheck(const std::string& arguments) {
    return korvo::testing::RunCommand("PYTHONIOENCODING=utf-8 /usr/bin/python3 " +
                                      korvo::testing::Quoted(KORVO_DXF_CHECK) + " " + arguments +
                                      " 2>&1");
}

}  // namespace dxf_mapping::test
