// korvo [DRAWING.dxf]: the drawing window of the embedded host and the palette beside it;
// korvo --script FILE [--screenshot OUT.png] [DRAWING.dxf] plays a script through them.
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/app_texts.h"
#include "app/operations.h"
#include "app/settings_file.h"
#include "app/settings_keys.h"
#include "cad/session.h"
#include "host/automation/embedded_platform.h"
#include "script/player.h"
#include "script/queued_input.h"
#include "text/escaped.h"
#include "ui/qt/drawing_files.h"
#include "ui/qt/korvo_application.h"
#include "ui/qt/main_window.h"
#include "ui/qt/palette_window.h"
#include "ui/qt/prompt_input.h"
#include "ui/qt/script_run.h"

namespace {

// True when the settings file holds no place for the palette yet: the program's first start.
bool FirstStart(const app::SettingsLocation& location) {
    // A missing or unreadable file counts as a first start, and so does a file that lacks either
    // Left or Top in the form section.
    const std::optional<app::IniDocument> document = app::ReadSettingsFile(location.readFile);
    return !document || !document->Value(app::kFormSection, "Left") ||
           !document->Value(app::kFormSection, "Top");
}

}  // namespace

int main(int argc, char** argv) {
    qt::KorvoApplication application(argc, argv);
    // The taskbar's name for the program; no display name, which would be added to every
    // window's caption.
    QCoreApplication::setApplicationName(
        QString::fromUtf8(app::kApplicationTitle.data(), app::kApplicationTitle.size()));
    qt::LoadJapaneseTranslations(application);

    qt::ProgramArguments arguments;
    try {
        // The program's own path is dropped first. A bad argument prints its escaped message and
        // the usage, then exits with the script-error status before any window exists.
        arguments = qt::ParseProgramArguments(QCoreApplication::arguments().mid(1));
    } catch (const std::invalid_argument& e) {
        std::cerr << "korvo: " << text::Escaped(e.what()) << '\n' << qt::kProgramUsage;
        return script::kExitScriptError;
    }
    std::optional<std::vector<script::Step>> steps;
    if (arguments.script) {
        // The script is read before anything is built, so an unreadable script ends the program
        // without showing a window.
        steps = script::ReadScript(*arguments.script, "korvo", std::cerr);
        if (!steps) {
            return script::kExitScriptError;
        }
    }

    auto input = std::make_shared<qt::PromptInput>();
    qt::DxfDrawingFiles files;
    // One PromptInput is shared by the host and the window. The host starts on a new drawing from
    // the DXF files object, which MainWindow keeps using for New, Open and Save.
    host::EmbeddedPlatform platform(host::MakeEmbeddedHost(files.New(), input));
    cad::CadSession session(platform);

    qt::MainWindow window(platform, session, input, files);
    qt::PaletteWindow palette(&window);
    // A scripted run keeps the user's settings as they are, as korvo-batch without --ini does.
    const std::optional<app::SettingsLocation> settings =
        steps ? std::nullopt : std::optional(app::LocateSettings(app::CurrentExecutable()));
    // Without settings, which is always the case in a scripted run, the palette is placed as on a
    // first start, beside the drawing window.
    const bool firstStart = !settings || FirstStart(*settings);
    // The callback wires the palette into the window, and it sends errors caught in notify to the
    // form's default error box. Until it runs, those errors go to standard error.
    const std::unique_ptr<app::TForm1> form =
        app::StartPalette(palette, settings, session, [&](app::TForm1& started) {
            palette.Build(started);
            window.AttachPalette(&palette, &started);
            application.SetErrorHandler(
                [&started](const std::string& message) { started.ShowDefaultError(message); });
        });
    if (settings) {
        window.UseSettings(*settings);
    }

    script::LineView lines(std::cout);
    const auto scripted = std::make_shared<script::QueuedInput>(std::cout);
    int status = script::kExitDone;
    // In a scripted run, the palette's boxes are written as lines to standard output, and prompts
    // are answered from the script's queue. A window warning goes to standard error and sets the
    // file-error status instead of opening a message box.
    if (steps) {
        palette.WriteBoxesTo(&lines);
        input->AnswerFrom(scripted);
        window.SetWarningHandler([&status](const QString& text) {
            std::cerr << "korvo: " << text::Escaped(text.toStdString()) << '\n';
            status = script::kExitFileError;
        });
    }

    window.show();
    palette.show();
    window.PlacePalette(firstStart);
    // A drawing that fails to open ends a scripted run with the status the warning handler set. In
    // an interactive run the window stays open after the warning.
    if (arguments.drawing && !window.Open(*arguments.drawing) && steps) {
        return status;
    }
    if (steps) {
        // The zero-delay timer starts playing only once exec runs, after both windows are shown.
        // QCoreApplication::exit then ends exec with the script's status.
        QTimer::singleShot(0, &window, [&] {
            status =
                script::Play(*steps, *arguments.script, *form, *scripted, std::cout, std::cerr);
            if (status == script::kExitDone && arguments.screenshot &&
                !qt::SaveScreenshot(window, palette, *arguments.screenshot)) {
                std::cerr << "korvo: cannot write the picture "
                          << text::Escaped(arguments.screenshot->string()) << '\n';
                status = script::kExitFileError;
            }
            QCoreApplication::exit(status);
        });
    }
    const int exitStatus = application.exec();
    // FormDestroy runs after every interactive run, but after a scripted run only when exec ended
    // with the done status.
    if (!steps || exitStatus == script::kExitDone) {
        form->FormDestroy();
    }
    // A scripted run reports the status set by Play, the screenshot step or a warning; an
    // interactive run reports exec's result.
    return steps ? status : exitStatus;
}
