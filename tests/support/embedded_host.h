// The real embedded host over a drawing, prompts answered from a queue: the CAD program of the
// host's own tests and the DXF mapping's.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "host/automation/automation_host.h"
#include "host/input/user_input.h"
#include "host/model/drawing.h"

namespace korvo::testing {

struct EmbeddedHost {
    EmbeddedHost() = default;
    explicit EmbeddedHost(std::shared_ptr<host::Drawing> loaded) : drawing(std::move(loaded)) {}

    std::shared_ptr<host::Drawing> drawing = std::make_shared<host::Drawing>();
    std::shared_ptr<host::ScriptedInput> input = std::make_shared<host::ScriptedInput>();
    std::shared_ptr<host::HostApplication> hostApp = host::MakeEmbeddedHost(drawing, input);

    cad::Document& doc() { return *hostApp->ActiveDocument(); }
    host::Editor& editor() { return hostApp->Document()->editor(); }

    // An entity added to model space as a loaded drawing holds it.
    host::ObjectId Add(host::Geometry geometry, std::string layer = "0") {
        host::Entity entity;
        entity.layer = std::move(layer);
        entity.geometry = std::move(geometry);
        return drawing->AddEntity(drawing->ModelSpace(), std::move(entity));
    }
    host::ObjectId AddLine(double x1, double y1, double x2, double y2) {
        return Add(host::LineData{{x1, y1, 0.0}, {x2, y2, 0.0}});
    }
};

}  // namespace korvo::testing
