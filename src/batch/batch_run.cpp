// The batch run: load, play the script, write.
#include "batch/batch_run.h"

#include <QSize>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "app/headless_view.h"
#include "app/operations.h"
#include "app/palette_form.h"
#include "batch/batch_input.h"
#include "batch/script.h"
#include "cad/session.h"
#include "dxf/error.h"
#include "files/files.h"
#include "host/automation/automation_host.h"
#include "host/automation/embedded_platform.h"
#include "host/dxf_mapping/drawing_file.h"
#include "ui/qt/render/png_export.h"

namespace batch {
namespace {

// The picture's longer side; the shorter one follows the drawing's proportions.
constexpr int kPictureSide = 1600;
constexpr int kPictureMinSide = 200;

QSize PictureSize(const host::Drawing& drawing) {
    const host::Box2 box = drawing.ModelExtents();
    const double width = box.IsEmpty() ? 4.0 : box.max.x - box.min.x;
    const double height = box.IsEmpty() ? 3.0 : box.max.y - box.min.y;
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width / height)) {
        return {kPictureSide, kPictureSide};
    }
    const auto shorter = [](double ratio) {
        return std::clamp(static_cast<int>(std::lround(kPictureSide * ratio)), kPictureMinSide,
                          kPictureSide);
    };
    return width >= height ? QSize(kPictureSide, shorter(height / width))
                           : QSize(shorter(width / height), kPictureSide);
}

// The palette on the embedded host around one drawing, as the Qt program sets it up, with a
// headless view writing the boxes out.
class Session {
  public:
    Session(std::shared_ptr<host::Drawing> drawing, const Options& options, std::ostream& out)
        : input_(std::make_shared<BatchInput>(out)),
          application_(host::MakeEmbeddedHost(std::move(drawing), input_)),
          platform_(application_),
          session_(platform_),
          view_([&out](const app::Notice& notice) {
              out << app::NoticeLine(notice) << '\n' << std::flush;
          }),
          form_(view_, options.settings
                           ? std::optional(app::SettingsLocation::Single(*options.settings))
                           : std::nullopt) {
        form_.FormCreate();
        app::RegisterOperations(form_, session_);
    }

    void Play(const Step& step, std::ostream& out);
    void Close() { form_.FormDestroy(); }

  private:
    void Press(const PressStep& press);

    std::shared_ptr<BatchInput> input_;
    std::shared_ptr<host::HostApplication> application_;
    host::EmbeddedPlatform platform_;
    cad::CadSession session_;
    app::HeadlessView view_;
    app::TForm1 form_;
};

void Session::Play(const Step& step, std::ostream& out) {
    const int line = std::visit([](const auto& s) { return s.line; }, step);
    try {
        if (const auto* set = std::get_if<SetStep>(&step)) {
            form_.Set(set->name, set->value);
        } else if (const auto* print = std::get_if<PrintStep>(&step)) {
            out << print->name << '=' << form_.Get(print->name) << '\n' << std::flush;
        } else {
            Press(std::get<PressStep>(step));
        }
    } catch (const app::ControlError& e) {
        throw ScriptError(line, e.what());
    }
}

void Session::Press(const PressStep& press) {
    input_->Queue(press.answers);
    if (!form_.Press(press.name)) {
        throw ScriptError(press.line, "\"" + press.name + "\" cannot be pressed now (disabled)");
    }
    if (!input_->Unused().empty()) {
        const int line = input_->Unused().front().line;
        input_->Queue({});
        throw ScriptError(line, "the operation of line " + std::to_string(press.line) +
                                    " ended without using this answer");
    }
}

}  // namespace

int RunBatch(const Options& options, std::ostream& out, std::ostream& err) {
    const std::string scriptName = options.script.string();
    const std::optional<std::string> text = files::TryReadWholeFile(options.script);
    if (!text) {
        err << "korvo-batch: cannot read the script " << scriptName << '\n';
        return kExitScriptError;
    }
    std::vector<Step> steps;
    try {
        steps = ParseScript(*text);
    } catch (const ScriptError& e) {
        err << scriptName << ':' << e.Line() << ": " << e.what() << '\n';
        return kExitScriptError;
    }

    std::optional<dxf_mapping::DrawingFile> file;
    try {
        file = options.drawing ? dxf_mapping::DrawingFile::Load(*options.drawing)
                               : dxf_mapping::DrawingFile::New();
    } catch (const dxf::Error& e) {
        err << "korvo-batch: " << (options.drawing ? options.drawing->string() : "new drawing")
            << ": " << e.what() << '\n';
        return kExitFileError;
    }
    // The whole drawing in view, as a user looks at it before picking: picks and the division's
    // reach follow the view.
    file->drawing().ZoomExtents();

    {
        Session session(file->SharedDrawing(), options, out);
        for (const Step& step : steps) {
            try {
                session.Play(step, out);
            } catch (const ScriptError& e) {
                err << scriptName << ':' << e.Line() << ": " << e.what() << '\n';
                return kExitScriptError;
            }
        }
        session.Close();
    }

    if (options.output) {
        try {
            file->Save(*options.output);
        } catch (const dxf::Error& e) {
            err << "korvo-batch: " << e.what() << '\n';
            return kExitFileError;
        }
    }
    if (options.picture) {
        try {
            qt::RenderToPng(file->drawing(), *options.picture, PictureSize(file->drawing()));
        } catch (const qt::RenderError& e) {
            err << "korvo-batch: " << e.what() << '\n';
            return kExitFileError;
        }
    }
    return kExitDone;
}

}  // namespace batch
