// A drawing behind the automation interface with scripted answers, built in code for each test.
#pragma once

#include <memory>
#include <string>

#include "host/automation/automation_host.h"
#include "host/model/drawing.h"
#include "host/input/user_input.h"

namespace host::testing {

// Each test builds its own drawing, scripted input and host over them, so no state carries from
// one test to the next.
struct HostFixture {
    std::shared_ptr<Drawing> drawing = std::make_shared<Drawing>();
    std::shared_ptr<ScriptedInput> input = std::make_shared<ScriptedInput>();
    // Members initialise in declaration order, so drawing and input already exist when the host is
    // made from them; moving this member above them would hand the host empty pointers.
    std::shared_ptr<HostApplication> app = MakeEmbeddedHost(drawing, input);

    cad::Document& doc() { return *app->ActiveDocument(); }
    Editor& editor() { return app->Document()->editor(); }

    // Puts the entity into model space on the named layer and returns the id the drawing assigns
    // to it.
    ObjectId Add(Geometry geometry, std::string layer = "0") {
        Entity entity;
        entity.layer = std::move(layer);
        entity.geometry = std::move(geometry);
        return drawing->AddEntity(drawing->ModelSpace(), std::move(entity));
    }
    // The line lies in the z = 0 plane: AddLine(0, 0, 80, 0) runs from (0,0,0) to (80,0,0).
    ObjectId AddLine(double x1, double y1, double x2, double y2) {
        return Add(LineData{{x1, y1, 0.0}, {x2, y2, 0.0}});
    }
};

}  // namespace host::testing
