// The batch run: load, play the script, write.
#include "batch/batch_run.h"

#include <QSize>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "app/operations.h"
#include "app/palette_form.h"
#include "cad/session.h"
#include "dxf/error.h"
#include "files/files.h"
#include "host/automation/automation_host.h"
#include "host/automation/embedded_platform.h"
#include "host/dxf_mapping/drawing_file.h"
#include "script/palette_link.h"
#include "script/player.h"
#include "script/queued_input.h"
#include "survey/survey_drawing.h"
#include "table/table_csv.h"
#include "text/escaped.h"
#include "ui/qt/render/png_export.h"

namespace batch {
namespace {

// The picture's longer side; the shorter one follows the drawing's proportions.
constexpr int kPictureSide = 1600;
// Keeps a very flat drawing's picture from shrinking to a sliver.
constexpr int kPictureMinSide = 200;

// Traced: a drawing 10 wide and 2 high gives ratio 0.2, which is 320 pixels, so 1600 by 320. One
// 1000 by 1 would give 2 and is raised to 200. Empty extents act as 4 by 3, giving 1600 by 1200.
QSize PictureSize(const host::Drawing& drawing) {
    const host::Box2 box = drawing.ModelExtents();
    const double width = box.IsEmpty() ? 4.0 : box.max.x - box.min.x;
    const double height = box.IsEmpty() ? 3.0 : box.max.y - box.min.y;
    // The negated comparisons also catch NaN sides, and the ratio test catches a height so small
    // that width / height overflows; each of these gets a square picture.
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width / height)) {
        return {kPictureSide, kPictureSide};
    }
    const auto shorter = [](double ratio) {
        return std::clamp(static_cast<int>(std::lround(kPictureSide * ratio)), kPictureMinSide,
                          kPictureSide);
    };
    // Equal sides take the first branch and give a square.
    return width >= height ? QSize(kPictureSide, shorter(height / width))
                           : QSize(shorter(width / height), kPictureSide);
}

// The palette on the embedded host around one drawing, its prompts answered from the script and
// its boxes written out.
class Session {
  public:
    // Members are built in declaration order, each from those before it. The host gets the queued
    // input, and the palette is started on the line view and the CAD session. With --ini, one file
    // is both read and written.
    Session(std::shared_ptr<host::Drawing> drawing, const Options& options, std::ostream& out)
        : input_(std::make_shared<script::QueuedInput>(out)),
          application_(host::MakeEmbeddedHost(std::move(drawing), input_)),
          platform_(application_),
          session_(platform_),
          view_(out),
          form_(app::StartPalette(
              view_,
              options.settings ? std::optional(app::SettingsLocation::Single(*options.settings))
                               : std::nullopt,
              session_)) {
        host::Editor& editor = application_->Document()->editor();
        script::LinkPaletteToEditor(*form_, session_, editor);
        // Command lines given to the queued input reach the host's editor through this callback,
        // which holds the editor by reference.
        input_->SetCommandLine([&editor](const std::string& text) { editor.SendCommand(text); });
    }

    int Play(const std::vector<script::Step>& steps, const std::filesystem::path& file,
             std::ostream& out, std::ostream& err) {
        return script::Play(steps, file, *form_, *input_, out, err);
    }
    // This is a reference into the session, so it must be read before the Session goes out of
    // scope.
    const std::optional<table::TableCells>& LastAreaTable() const { return session_.LastAreaTable; }
    // RunBatch reaches this only after the script finished and any table was taken; the early
    // returns skip it.
    void Close() { form_->FormDestroy(); }

  private:
    std::shared_ptr<script::QueuedInput> input_;
    std::shared_ptr<host::HostApplication> application_;
    host::EmbeddedPlatform platform_;
    cad::CadSession session_;
    script::LineView view_;
    std::unique_ptr<app::TForm1> form_;
};

}  // namespace

// The script is read first, so a bad script stops the run before any drawing is loaded. The files
// are then written in the order drawing, picture, table, and the first failure returns
// kExitFileError without trying the rest.
int RunBatch(const Options& options, std::ostream& out, std::ostream& err) {
    const std::optional<std::vector<script::Step>> steps =
        script::ReadScript(options.script, "korvo-batch", err);
    if (!steps) {
        return kExitScriptError;
    }

    std::optional<dxf_mapping::DrawingFile> file;
    try {
        file = options.drawing ? survey::LoadDrawingFile(*options.drawing)
                               : dxf_mapping::DrawingFile::New();
    } catch (const dxf::Error& e) {
        err << "korvo-batch: "
            << (options.drawing ? text::Escaped(options.drawing->string()) : "new drawing") << ": "
            << text::Escaped(e.what()) << '\n';
        return kExitFileError;
    }
    // The whole drawing in view, as a user looks at it before picking: picks and the division's
    // reach follow the view. The program's own view, never saved.
    file->ZoomExtentsUnsaved();
    // Filled inside the block below, since the table it comes from lives in the session.
    std::string tableCsv;

    {
        // The end of this block destroys the session, with its palette and host, before any file
        // is written.
        Session session(file->SharedDrawing(), options, out);
        if (const int status = session.Play(*steps, options.script, out, err);
            status != kExitDone) {
            return status;
        }
        if (options.table) {
            // Asking for --csv when no table was drawn counts as a script error, so nothing at all
            // is written.
            if (!session.LastAreaTable()) {
                err << "korvo-batch: --csv: the script drew no area table (作成)\n";
                return kExitScriptError;
            }
            tableCsv = table::AreaTableCsv(*session.LastAreaTable());
        }
        session.Close();
    }

    if (options.output) {
        try {
            file->Save(*options.output);
        } catch (const dxf::Error& e) {
            err << "korvo-batch: " << text::Escaped(e.what()) << '\n';
            return kExitFileError;
        }
    }
    if (options.picture) {
        try {
            // The picture's pixel size follows the drawing's extents through PictureSize.
            qt::RenderToPng(file->drawing(), *options.picture, PictureSize(file->drawing()));
        } catch (const qt::RenderError& e) {
            err << "korvo-batch: " << text::Escaped(e.what()) << '\n';
            return kExitFileError;
        }
    }
    if (options.table) {
        try {
            files::ReplaceFile(*options.table, tableCsv);
        } catch (const files::Error& e) {
            err << "korvo-batch: cannot save '" << text::Escaped(options.table->string())
                << "': " << text::Escaped(e.what()) << '\n';
            return kExitFileError;
        }
    }
    return kExitDone;
}

}  // namespace batch
