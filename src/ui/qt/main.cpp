// korvo [DRAWING.dxf]: the drawing window of the embedded host and the palette on top of it.
#include <QStringList>
#include <filesystem>
#include <memory>

#include "app/app_texts.h"
#include "app/operations.h"
#include "app/settings_file.h"
#include "cad/session.h"
#include "host/automation/embedded_platform.h"
#include "ui/qt/drawing_files.h"
#include "ui/qt/korvo_application.h"
#include "ui/qt/main_window.h"
#include "ui/qt/palette_window.h"
#include "ui/qt/prompt_input.h"

int main(int argc, char** argv) {
    qt::KorvoApplication application(argc, argv);
    // The taskbar's name for the program; no display name, which would be added to every
    // window's caption.
    QCoreApplication::setApplicationName(
        QString::fromUtf8(app::kApplicationTitle.data(), app::kApplicationTitle.size()));

    auto input = std::make_shared<qt::PromptInput>();
    qt::DxfDrawingFiles files;
    host::EmbeddedPlatform platform(host::MakeEmbeddedHost(files.New(), input));
    cad::CadSession session(platform);

    qt::MainWindow window(platform, session, input, files);
    qt::PaletteWindow palette(&window);
    const std::unique_ptr<app::TForm1> form = app::StartPalette(
        palette, app::LocateSettings(app::CurrentExecutable()), session, [&](app::TForm1& started) {
            palette.Build(started);
            window.AttachPalette(&palette, &started);
            application.SetErrorHandler(
                [&started](const std::string& message) { started.ShowDefaultError(message); });
        });

    window.show();
    palette.show();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        window.Open(std::filesystem::path(arguments.at(1).toStdU16String()));
    }
    const int status = application.exec();
    form->FormDestroy();
    return status;
}
