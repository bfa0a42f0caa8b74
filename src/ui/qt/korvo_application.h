// The korvo program's QApplication: an error that escapes an event handler reaches the default
// error box instead of ending the program, as the palette's application does; Qt's own texts
// in Japanese.
#pragma once

#include <QApplication>
#include <functional>
#include <string>

namespace qt {

class KorvoApplication final : public QApplication {
  public:
    KorvoApplication(int& argc, char** argv);

    // Shows an error's message; until one is set, errors are written to standard error.
    void SetErrorHandler(std::function<void(const std::string&)> handler) {
        onError_ = std::move(handler);
    }

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    std::function<void(const std::string&)> onError_;
};

// Qt's own dialogs and buttons in Japanese, from the system's Qt translations; false when they
// are not installed (the texts stay English).
bool LoadJapaneseTranslations(QCoreApplication& application);

}  // namespace qt
