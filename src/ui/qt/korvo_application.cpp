// Errors escaping event handlers, turned into the default error box.
#include "ui/qt/korvo_application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <exception>

#include "app/app_texts.h"

namespace qt {

bool LoadJapaneseTranslations(QCoreApplication& application) {
    // The program speaks Japanese whatever the system's language is.
    auto* translator = new QTranslator(&application);
    // The translator is parented to the application, so a loaded one lives as long as the
    // application does; a failed load deletes it at once and installs nothing.
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

KorvoApplication::KorvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Every event passes through here. An exception thrown by a handler is caught, and its message
// goes to the handler given to SetErrorHandler, or to standard error if none is set. The event
// then counts as not handled, so the event loop keeps running.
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
