// A host drawing read from a DXF file, and written back to one: the model holds what the host
// works on, the file's document everything else, so that saving loses nothing.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dxf/document.h"
#include "host/model/drawing.h"

namespace dxf_mapping {

namespace detail {
struct Origin;
struct View;
}  // namespace detail

// Loading builds a new drawing and throws dxf::Error ("line 12: ...") at the first fault: nothing
// is half-loaded, and a caller swaps its drawing for the new one only on success.
//
// Saving writes the file's records back as they were read where the model did not change them;
// changed entities and table entries get their changed values patched in place (the group codes
// the model does not interpret keep their place and order); new ones are written in the file's
// version with fresh handles above every handle of the file and its $HANDSEED, and their owner;
// erased ones are left out. Layers, applications, text and dimension styles and block records the
// new records refer to are added to the tables. Saving reads the drawing and changes nothing.
class DrawingFile {
  public:
    static DrawingFile Load(const std::filesystem::path& path);
    static DrawingFile Parse(std::string_view bytes);
    static DrawingFile FromDocument(dxf::Document document);
    // A new drawing: R2000, Japanese code page (ANSI_932), metric, with everything other
    // programs need to open it.
    static DrawingFile New();

    host::Drawing& drawing() const { return *drawing_; }
    const std::shared_ptr<host::Drawing>& SharedDrawing() const { return drawing_; }

    // Zooms to the drawing's extents for the program's own use, as a user looks before picking:
    // not a change to the drawing. Saving writes the view the file had for as long as the
    // drawing's view stays this one; a view set after it is saved as any change is.
    void ZoomExtentsUnsaved();

    // The file as the drawing is now.
    dxf::Document ToDocument() const;
    std::string Serialize() const;
    // The bytes of Serialize piece by piece, without holding them all.
    void Write(const dxf::ByteOutput& output) const;
    // Atomic: a temporary file beside `path`, renamed over it; a failure leaves the old file.
    void Save(const std::filesystem::path& path) const;

  private:
    DrawingFile(std::shared_ptr<host::Drawing> drawing,
                std::shared_ptr<const detail::Origin> origin)
        : drawing_(std::move(drawing)), origin_(std::move(origin)) {}

    std::optional<detail::View> UnsavedView() const;

    std::shared_ptr<host::Drawing> drawing_;
    std::shared_ptr<const detail::Origin> origin_;
    // The view of ZoomExtentsUnsaved: its centre, and its height (0 when none was set).
    host::Point3 unsavedCenter_;
    double unsavedHeight_ = 0.0;
};

}  // namespace dxf_mapping
