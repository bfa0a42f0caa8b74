// Whole-drawing pictures and PNG files.
#include "ui/qt/render/png_export.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <memory>
#include <string>

#include "ui/qt/render/drawing_renderer.h"

namespace qt {
namespace {

std::string SizeText(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// A QGuiApplication for the length of one call when the program has none.
class TemporaryGuiApplication {
  public:
    // Makes an application only when none exists, and destroys it with this object at the end of
    // the call; an existing QGuiApplication is used as it is.
    TemporaryGuiApplication() {
        QCoreApplication* existing = QCoreApplication::instance();
        if (existing == nullptr) {
            // Qt keeps references to argc and argv for the application's life.
            argc_ = 3;
            // argv_ points into this object's own arrays, and app_ is declared after them, so it
            // is destroyed before the strings it refers to.
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
        } else if (qobject_cast<QGuiApplication*>(existing) == nullptr) {
            // A core-only application cannot supply the fonts the renderer needs for texts.
            throw RenderError("drawing a picture needs a QGuiApplication, not a QCoreApplication");
        }
    }

  private:
    int argc_ = 0;
    char program_[6] = "korvo";
    char option_[10] = "-platform";
    char platform_[11] = "offscreen";
    char* argv_[4] = {program_, option_, platform_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace

QImage RenderImage(const host::Drawing& drawing, QSize size) {
    // Sizes below 1 or above kMaxPictureSide are refused before any memory is asked for.
    if (size.width() < 1 || size.height() < 1 || size.width() > kMaxPictureSide ||
        size.height() > kMaxPictureSide) {
        throw RenderError("a picture of " + SizeText(size) + " pixels cannot be made (1 to " +
                          std::to_string(kMaxPictureSide) + " a side)");
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A null image here means the pixel buffer could not be allocated.
    if (image.isNull()) {
        throw RenderError("no memory for a picture of " + SizeText(size) + " pixels");
    }
    // The image is filled white before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    // The whole model extent is fitted into the picture, so every entity is drawn.
    const ViewTransform view = ViewTransform::Fit(drawing.ModelExtents(), QSizeF(size));
    RenderOptions options;
    options.antialiasing = true;
    RenderDrawing(painter, drawing, view, options);
    // Ends painting before the image is returned, so every pixel is written while the painter is
    // still attached to it.
    painter.end();
    return image;
}

void RenderToPng(const host::Drawing& drawing, const std::filesystem::path& path, QSize size) {
    const TemporaryGuiApplication application;
    // RGB32 drops the alpha channel, so the PNG is written opaque.
    const QImage image = RenderImage(drawing, size).convertToFormat(QImage::Format_RGB32);
    const QString name = QString::fromStdU16String(path.u16string());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
    // leaves an existing file untouched.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        throw RenderError("cannot write " + path.string() + ": " +
                          file.errorString().toStdString());
    }
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        throw RenderError("cannot write " + path.string() + ": PNG encoding failed");
    }
    if (!file.commit()) {
        throw RenderError("cannot write " + path.string() + ": " +
                          file.errorString().toStdString());
    }
}

}  // namespace qt
