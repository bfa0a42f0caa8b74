// Reading and writing drawing files for the File menu, behind one small interface so the menu
// works the same whichever reader and writer stand behind it.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "host/drawing.h"

namespace qt {

// A drawing that could not be read or written; the message is for the user.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class DrawingFiles {
  public:
    virtual ~DrawingFiles() = default;
    // The drawing in the file, whole; FileError when it cannot be read.
    virtual std::shared_ptr<host::Drawing> Read(const std::filesystem::path& file) = 0;
    // Writes the drawing; an existing file is replaced only by a complete one. FileError.
    virtual void Write(const host::Drawing& drawing, const std::filesystem::path& file) = 0;
};

// While the program has no DXF reader and writer: every call says so.
class UnavailableDrawingFiles final : public DrawingFiles {
  public:
    std::shared_ptr<host::Drawing> Read(const std::filesystem::path& file) override;
    void Write(const host::Drawing& drawing, const std::filesystem::path& file) override;
};

}  // namespace qt
