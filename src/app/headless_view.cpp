// The screenless palette view.
#include "app/headless_view.h"

#include <utility>

namespace app {

// For example, an error notice with caption "T" and text "x" becomes "error T: x".
std::string NoticeLine(const Notice& notice) {
    const char* kind = notice.kind == Notice::Kind::Error ? "error " : "message ";
    return kind + notice.caption + ": " + notice.text;
}

HeadlessView::HeadlessView(std::function<void(const Notice&)> onNotice)
    : onNotice_(std::move(onNotice)) {}

void HeadlessView::ShowErrorBox(const std::string& caption, const std::string& text) {
    Record({Notice::Kind::Error, caption, text});
}

void HeadlessView::ShowMessageBox(const std::string& caption, const std::string& text) {
    Record({Notice::Kind::Message, caption, text});
}

// The callback gets the element already stored in notices. A view built without a callback only
// records.
void HeadlessView::Record(Notice notice) {
    notices.push_back(std::move(notice));
    if (onNotice_) {
        onNotice_(notices.back());
    }
}

}  // namespace app
