// The area-table tests' host: the recording host with the palette as the table tests start it
// (尺度 1000), the number texts the region commands leave and the table's blocks and columns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/recording_host.h"
#include "table/handlers.h"

namespace table::testing {

struct TableHost : korvo::testing::HostFixture {
    TableHost() { palette.fields["Edit8"] = "1000"; }

    void Press(const char* button) { cad::FindHandler(Handlers(), button)(session, palette); }

    // A number text with the record the number marks write.
    std::shared_ptr<cad::Text> Number(const std::string& number, cad::Point3 at, cad::Point3 sides,
                                      double height = 400) {
        auto text = AddText(number, at, height, cad::acAlignmentMiddleCenter);
        text->SetXData({{1001, 1010}, {std::string("LT_KORVO"), sides}});
        return text;
    }

    // The drawing's named blocks (not the *Model_Space kind), in table order.
    std::vector<std::string> BlockNames() {
        std::vector<std::string> names;
        const auto blocks = document->Blocks();
        for (int i = 0; i < blocks->Count(); ++i) {
            const std::string name = blocks->Item(i)->Name();
            if (name.front() != '*') {
                names.push_back(name);
            }
        }
        return names;
    }
    std::vector<std::string> LayerNames() {
        std::vector<std::string> names;
        const auto layers = document->Layers();
        for (int i = 0; i < layers->Count(); ++i) {
            names.push_back(layers->Item(i)->Name());
        }
        return names;
    }
    int SelectionSetCount() { return document->SelectionSets()->Count(); }
    int References() { return static_cast<int>(All<cad::Entity>("AcDbBlockReference").size()); }

    // The texts on the table's layer whose alignment point has this x, top to bottom.
    std::vector<std::string> Column(double x) {
        std::vector<std::string> column;
        for (const auto& text : Texts()) {
            if (text->TextAlignmentPoint().x == x && text->Layer() == "H_TEXT") {
                column.push_back(text->TextString());
            }
        }
        return column;
    }
};

}  // namespace table::testing
