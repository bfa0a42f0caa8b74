// Errors escaping event handlers, turned into the default error box.
#include "ui/qt/korvo_application.h"

#include <cstdio>
#include <exception>

#include "app/app_texts.h"

namespace qt {

KorvoApplication::KorvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KorvoApplication::notify(QObject* receiver, QEvent* event) {
    std::string message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = std::string(app::kUnknownError);
    }
    if (onError_) {
        onError_(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return false;
}

}  // namespace qt
