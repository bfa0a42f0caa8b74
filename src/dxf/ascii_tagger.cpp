// ASCII DXF tagger: lines in pairs, checked as untrusted input.
#include <charconv>
#include <cstring>

#include "dxf/error.h"
#include "dxf/group_code.h"
#include "dxf/tagger.h"

namespace dxf {

namespace {

// Tells how a code line was written so the same spelling can be reproduced. It is Plain when the
// text equals the decimal form, for example "8". It is Padded when three characters right-align a
// shorter code behind spaces: for code 8, "  8" gives plain "8", the text's last character is "8"
// and its first non-space is at index 2, so it is Padded. Anything else, such as "008" or "8 ", is
// Verbatim.
TagLayout::Code CodeStyle(std::string_view text, int code) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, code).ptr;
    const std::string_view plain(buffer, static_cast<std::size_t>(end - buffer));
    if (text == plain) {
        return TagLayout::Code::Plain;
    }
    if (plain.size() < 3 && text.size() == 3 && text.substr(3 - plain.size()) == plain &&
        text.find_first_not_of(' ') == 3 - plain.size()) {
        return TagLayout::Code::Padded;
    }
    return TagLayout::Code::Verbatim;
}

}  // namespace

// Takes the text up to the next '\n' and moves pos_ past it. Only a single '\r' just before that
// '\n' is stripped, which marks the line CrLf. The last line may have no newline: it gets
// End::None and pos_ moves to the end. line_ rises by one per line, so it always numbers the line
// about to be read.
AsciiTagger::Line AsciiTagger::ReadLine() {
    const char* begin = data_.data() + pos_;
    const std::size_t left = data_.size() - pos_;
    const void* newline = std::memchr(begin, '\n', left);
    Line line{std::string_view(begin, left), TagLayout::End::None};
    if (newline != nullptr) {
        line.text = std::string_view(
            begin, static_cast<std::size_t>(static_cast<const char*>(newline) - begin));
        line.end = TagLayout::End::Lf;
        pos_ += line.text.size() + 1;
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.remove_suffix(1);
            line.end = TagLayout::End::CrLf;
        }
    } else {
        pos_ = data_.size();
    }
    ++line_;
    return line;
}

// Each tag takes two lines, a code line and then a value line. It returns false once EOF has been
// seen or the data is used up. Each Fail throws, so nothing past a failed check runs.
bool AsciiTagger::Next(Tag& tag) {
    if (done_ || pos_ >= data_.size()) {
        return false;
    }
    const std::uint32_t codeLine = line_;
    const Line codeText = ReadLine();
    const std::string_view digits = Trim(codeText.text);
    int code = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // The trimmed text must parse as an int in full: "12abc" stops early at end and is refused.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        Fail(codeLine, "group code expected, found '" + Shown(codeText.text) + "'");
    }
    if (!IsValidCode(code)) {
        Fail(codeLine, "invalid group code " + std::to_string(code));
    }
    // A code line with no newline, or one ending the data, leaves no value line to read.
    if (codeText.end == TagLayout::End::None || pos_ >= data_.size()) {
        Fail(codeLine,
             "value expected after group code " + std::to_string(code) + ", found end of file");
    }

    const std::uint32_t valueLine = line_;
    const Line valueText = ReadLine();
    if (!IsValidValue(code, valueText.text)) {
        Fail(valueLine, "number expected for group code " + std::to_string(code) + ", found '" +
                            Shown(valueText.text) + "'");
    }

    TagLayout layout;
    layout.position = codeLine;
    layout.code = CodeStyle(codeText.text, code);
    // Only a Verbatim spelling needs its text kept; Plain and Padded can be rebuilt from the code.
    if (layout.code == TagLayout::Code::Verbatim) {
        layout.raw = codeText.text;
    }
    layout.codeEnd = codeText.end;
    layout.valueEnd = valueText.end;
    tag = Tag(code, valueText.text, layout, buffer_);
    // done_ makes later calls return false even when bytes follow the EOF marker.
    if (code == 0 && Trim(valueText.text) == "EOF") {
        done_ = true;
    }
    return true;
}

// Binary readers report byte offsets; text readers report line numbers and also pass the number to
// Error.
void TagReader::Fail(std::uint32_t position, const std::string& what) const {
    if (binary_) {
        throw Error("byte " + std::to_string(position) + ": " + what);
    }
    throw Error("line " + std::to_string(position) + ": " + what, position);
}

// The last line of the file, the one after which something is missing.
std::uint32_t AsciiTagger::EndPosition() const {
    // line_ numbers the next line, so one less is the last line read. The floor of 1 keeps an
    // input with nothing read pointing at its first line.
    return line_ > 1 ? line_ - 1 : 1;
}

}  // namespace dxf
