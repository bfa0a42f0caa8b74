// korvo [DRAWING.dxf]: the drawing window of the embedded host and the palette on top of it.
#include <QStringList>
#include <filesystem>
#include <memory>

#include "app/app_texts.h"
#include "app/operations.h"
#include "app/palette_form.h"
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
    app::TForm1 form(palette, app::LocateSettings(app::CurrentExecutable()));
    palette.Build(form);
    app::RegisterOperations(form, session);
    window.AttachPalette(&palette, &form);
    application.SetErrorHandler(
        [&form](const std::string& message) { form.ShowDefaultError(message); });
    form.FormCreate();

    window.show();
    palette.show();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        window.Open(std::filesystem::path(arguments.at(1).toStdU16String()));
    }
    const int status = application.exec();
    form.FormDestroy();
    return status;
}
