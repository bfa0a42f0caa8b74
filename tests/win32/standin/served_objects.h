// The automation objects of any cad::Application served over IDispatch with the names and
// argument forms a CAD program's automation model uses.
#pragma once

#include <memory>

#include "cad/automation.h"
#include "server_object.h"

namespace standin {

// The application; it also answers QueryInterface for the application interface.
ComPtr<IDispatch> ServeApplication(std::shared_ptr<cad::Application> application);

}  // namespace standin
