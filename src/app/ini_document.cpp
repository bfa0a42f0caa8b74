// IniDocument over SimpleIni.
#include "app/ini_document.h"

#include <SimpleIni.h>

#include <algorithm>

#include "app/text_encoding.h"

namespace app {
namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// SimpleIni 4.19 half reads a section line that lacks its "]": the keys after it land in a
// section named by all the text up to them, and every save and load adds a line to that name.
// Such lines are dropped here, as other lines it cannot read are. Its lines end at CR or LF.
// A UTF-8 mark at the start of a line goes too: SimpleIni takes one off the start of the file,
// so a key named by one would change its name when a save writes it first.
std::string ReadableLines(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    std::string kept;
    kept.reserve(text.size());
    while (!text.empty()) {
        std::size_t end = 0;
        while (end < text.size() && !IsLineEnd(text[end])) {
            ++end;
        }
        const std::string_view line = text.substr(0, end);
        std::size_t first = line.find_first_not_of(" \t");
        const std::size_t blanks = first == std::string_view::npos ? line.size() : first;
        while (first != std::string_view::npos && line.substr(first).starts_with(kMark)) {
            first = line.find_first_not_of(" \t", first + kMark.size());
        }
        const bool unclosed = first != std::string_view::npos && line[first] == '[' &&
                              line.find(']', first) == std::string_view::npos;
        while (end < text.size() && IsLineEnd(text[end])) {
            ++end;
        }
        if (!unclosed) {
            const std::size_t rest = first == std::string_view::npos ? line.size() : first;
            kept += text.substr(0, blanks);
            kept += text.substr(rest, end - rest);
        }
        text.remove_prefix(end);
    }
    return kept;
}

}  // namespace

struct IniDocument::Impl {
    // Multikey keeps repeated foreign keys as they are; our own keys are force-replaced.
    // Its char store copies bytes as they are, so that foreign keys in any encoding survive.
    CSimpleIniA ini{/*a_bIsUtf8=*/true, /*a_bMultiKey=*/true, /*a_bMultiLine=*/false};
    SettingsEncoding encoding = SettingsEncoding::Bytes;
    Impl() { ini.SetSpaces(false); }
};

IniDocument::IniDocument() : impl_(std::make_unique<Impl>()) {}
IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

IniDocument IniDocument::FromText(std::string_view utf8) {
    return FromBytes(utf8);
}

IniDocument IniDocument::FromBytes(std::string_view bytes) {
    IniDocument document;
    // SimpleIni ends the text at its first NUL: such lines go first.
    SettingsLines lines = ReadableSettingsLines(bytes);
    document.impl_->encoding = lines.encoding;
    // LoadData fails only when out of memory, which surfaces as bad_alloc anyway.
    const std::string readable = ReadableLines(lines.bytes);
    document.impl_->ini.LoadData(readable.data(), readable.size());
    return document;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
    const std::string sectionName(section);
    const std::string keyName(key);
    const char* value = impl_->ini.GetValue(sectionName.c_str(), keyName.c_str(), nullptr);
    if (value == nullptr) {
        return std::nullopt;
    }
    return SettingsValueToUtf8(value);
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::string sectionName(section);
    const std::string keyName(key);
    std::string line(value);
    std::ranges::replace(line, '\r', ' ');
    std::ranges::replace(line, '\n', ' ');
    impl_->ini.SetValue(sectionName.c_str(), keyName.c_str(), line.c_str(), nullptr,
                        /*a_bForceReplace=*/true);
}

std::string IniDocument::Text() const {
    std::string text;
    impl_->ini.Save(text);
    return text;
}

std::string IniDocument::Bytes() const {
    return SettingsBytes(Text(), impl_->encoding);
}

}  // namespace app
