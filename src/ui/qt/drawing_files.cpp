// The placeholder for drawing files.
#include "ui/qt/drawing_files.h"

#include <string>

#include "ui/qt/ui_texts.h"

namespace qt {

std::shared_ptr<host::Drawing> UnavailableDrawingFiles::Read(const std::filesystem::path&) {
    throw FileError(std::string(kDxfNotAvailable));
}

void UnavailableDrawingFiles::Write(const host::Drawing&, const std::filesystem::path&) {
    throw FileError(std::string(kDxfNotAvailable));
}

}  // namespace qt
