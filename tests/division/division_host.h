// The embedded host with the boundary finder installed, for the region commands and the group
// selection run through the palette's handlers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "division/handlers.h"
#include "support/recording_host.h"

namespace division::testing {

struct DivisionHost : korvo::testing::HostFixture {
    // A closed outline drawn as one line per side.
    void Outline(const std::vector<std::pair<double, double>>& corners) {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto& [x1, y1] = corners[i];
            const auto& [x2, y2] = corners[(i + 1) % corners.size()];
            AddLine({x1, y1, 0}, {x2, y2, 0});
        }
    }
    void Press(const char* button) { cad::FindHandler(Handlers(), button)(session, palette); }

    std::vector<std::shared_ptr<cad::Line>> LinesOn(const std::string& layer) {
        auto lines = Lines();
        std::erase_if(lines, [&](const auto& line) { return line->Layer() != layer; });
        return lines;
    }
    std::size_t Count(const std::string& className) { return All<cad::Entity>(className).size(); }
    // The number texts: those carrying the triangle record.
    std::vector<std::shared_ptr<cad::Text>> Numbers() {
        auto texts = Texts();
        std::erase_if(texts, [](const auto& text) { return text->GetXData("LT_KORVO").empty(); });
        return texts;
    }
};

}  // namespace division::testing
