// The tools' dispatch list: every tool button reaches its own handler.
#include "tools/handlers.h"

#include <gtest/gtest.h>

#include "tools/base_line.h"
#include "tools/length_writing.h"
#include "tools/number_move.h"
#include "tools/text_rotation.h"
#include "tools/two_sides.h"

namespace {

TEST(Handlers, EachToolButtonFindsItsHandler) {
    // Pairs each tool button name with the handler it must map to.
    const std::pair<const char*, cad::Handler> expected[] = {
        {"Button11", &tools::Button11Click}, {"Button1", &tools::Button1Click},
        {"Button9", &tools::Button9Click},   {"Button8", &tools::Button8Click},
        {"Button2", &tools::Button2Click},   {"Button5", &tools::Button5Click},
    };
    // The size check rules out entries beyond these six.
    EXPECT_EQ(tools::Handlers().size(), std::size(expected));
    for (const auto& [button, handler] : expected) {
        EXPECT_EQ(cad::FindHandler(tools::Handlers(), button), handler) << button;
    }
    // A button with no handler gives nullptr rather than a neighbouring entry.
    EXPECT_EQ(cad::FindHandler(tools::Handlers(), "Button10"), nullptr);
}

}  // namespace
