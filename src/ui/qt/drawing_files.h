// Reading and writing drawing files for the File menu, behind one small interface so the menu
// works the same whichever reader and writer stand behind it (DXF files, or a test's memory).
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "host/dxf_mapping/drawing_file.h"
#include "host/model/drawing.h"

namespace qt {

// A drawing that could not be read or written; the message says why, for the user.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class DrawingFiles {
  public:
    virtual ~DrawingFiles() = default;
    // A new, empty drawing that can be written.
    virtual std::shared_ptr<host::Drawing> New() = 0;
    // The drawing in the file, whole (a SIMA survey file makes a new drawing); FileError when it
    // cannot be read. May run on a worker thread while the others run on the window's.
    virtual std::shared_ptr<host::Drawing> Read(const std::filesystem::path& file) = 0;
    // Writes a drawing that New or Read gave; an existing file is replaced only by a complete
    // one. FileError.
    virtual void Write(const host::Drawing& drawing, const std::filesystem::path& file) = 0;
};

// DXF files through korvo_dxf_mapping: what a file held and the model does not interpret is written
// back as it was read. SIMA files are read through korvo_survey and never written.
class DxfDrawingFiles final : public DrawingFiles {
  public:
    std::shared_ptr<host::Drawing> New() override;
    std::shared_ptr<host::Drawing> Read(const std::filesystem::path& file) override;
    void Write(const host::Drawing& drawing, const std::filesystem::path& file) override;

  private:
    // Keeps the file of a drawing in use; forgets those only it still holds.
    std::shared_ptr<host::Drawing> Keep(dxf_mapping::DrawingFile file);

    std::mutex filesMutex_;  // a worker's Read keeps its file while the window writes another
    std::vector<dxf_mapping::DrawingFile> files_;
};

}  // namespace qt
