// The automation interface over a CAD program's COM objects, bound late.
#pragma once

#include <memory>

#include "cad/automation.h"
#include "win32/dispatch.h"

namespace win32 {

// The application object of a running CAD program.
std::shared_ptr<cad::Application> WrapApplication(Dispatch application);

// An object as the interface type its class calls for (a line, a text, ...).
std::shared_ptr<cad::Object> WrapObject(Dispatch object);
std::shared_ptr<cad::Entity> WrapEntity(Dispatch entity);

}  // namespace win32
