// A name many records share (a layer, a linetype, a style, a block): one copy per spelling.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Reads as the std::string it names; copies and comparisons of two names are a pointer's. The
// spellings are kept for the program's life: there are few of them, however many records.
class SharedName {
  public:
    SharedName() noexcept : text_(&Empty()) {}
    // Explicit from a string, so that a choice between a string and a name is a string.
    explicit SharedName(std::string_view text) : text_(&Intern(text)) {}
    explicit SharedName(const std::string& text) : SharedName(std::string_view(text)) {}
    SharedName(const char* text) : SharedName(std::string_view(text)) {}
    SharedName& operator=(std::string_view text) {
        text_ = &Intern(text);
        return *this;
    }
    SharedName& operator=(const std::string& text) { return *this = std::string_view(text); }
    SharedName& operator=(const char* text) { return *this = std::string_view(text); }

    operator const std::string&() const noexcept { return *text_; }
    operator std::string_view() const noexcept { return *text_; }
    const std::string& str() const noexcept { return *text_; }
    const char* c_str() const noexcept { return text_->c_str(); }
    const char* data() const noexcept { return text_->data(); }
    std::size_t size() const noexcept { return text_->size(); }
    bool empty() const noexcept { return text_->empty(); }

    friend bool operator==(const SharedName& a, const SharedName& b) noexcept {
        return a.text_ == b.text_;
    }
    friend bool operator==(const SharedName& a, std::string_view b) noexcept {
        return *a.text_ == b;
    }
    friend bool operator==(const SharedName& a, const std::string& b) noexcept {
        return *a.text_ == b;
    }
    friend bool operator==(const SharedName& a, const char* b) noexcept { return *a.text_ == b; }
    friend auto operator<=>(const SharedName& a, const SharedName& b) noexcept {
        return *a.text_ <=> *b.text_;
    }

  private:
    static const std::string& Empty();
    static const std::string& Intern(std::string_view text);

    const std::string* text_;
};

}  // namespace host
