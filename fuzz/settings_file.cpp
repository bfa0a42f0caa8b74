// Fuzz body of the settings file: untrusted bytes read by the palette, saved and read again, and
// read again with an unreadable line added and as UTF-16.
#include <filesystem>
#include <string>

#include "app/headless_view.h"
#include "app/palette_form.h"
#include "app/text_encoding.h"
#include "entries.h"
#include "support/bytes.h"
#include "support/scratch_folder.h"
#include "text/utf.h"

namespace fuzz {

namespace {

using korvo::testing::ReadBytes;
using korvo::testing::ScratchFolder;
using korvo::testing::WriteBytes;

namespace fs = std::filesystem;
using namespace std::string_literals;

void Within(const app::TForm1& palette, std::string_view name, int low, int high) {
    const std::string value = palette.Get(name);
    const int number = std::stoi(value);
    if (number < low || number > high) {
        Violated(std::string(name) + " is " + value + " after loading");
    }
}

// What a file may set: the fields the operations read stay in their ranges whatever it holds.
void CheckRanges(const app::TForm1& palette) {
    for (const char* field : {"Keta1", "keta2", "keta3", "UpDown1", "UpDown2", "UpDown6"}) {
        Within(palette, field, 0, 6);
    }
    for (const char* field : {"Marume1", "Marume2", "Marume3"}) {
        Within(palette, field, 0, 2);
    }
    Within(palette, "UpDown3", 0, 3);
    Within(palette, "UpDown5", 0, 3);
    Within(palette, "RadioGroup1", 0, 1);
    const std::string scale = palette.Get("Edit8");
    if (scale != "1" && scale != "10" && scale != "100" && scale != "1000") {
        Violated("the scale field reads " + scale);
    }
}

// Everything a front end shows, and the fields behind it.
std::string Snapshot(const app::TForm1& palette) {
    std::string state = std::to_string(palette.Left()) + "," + std::to_string(palette.Top());
    for (const app::Control& control : palette.Controls()) {
        state += '\n';
        state += control.name();
        state += '=' + control.text + '|' + std::to_string(control.enabled) +
                 std::to_string(control.checked) + '|' + std::to_string(control.position) + '|' +
                 std::to_string(control.itemIndex);
    }
    for (const char* field : {"Keta1", "keta2", "keta3", "Marume1", "Marume2", "Marume3"}) {
        state += std::string("\n") + field + '=' + palette.Get(field);
    }
    return state;
}

// The file's lines (UTF-16 ones as UTF-8) without the blank ones: an empty section "[]" read
// once leaves blank lines where its header was, which the next save drops; nothing is lost by
// that.
std::string WithoutBlankLines(std::string_view bytes) {
    const app::SettingsLines read = app::ReadableSettingsLines(bytes);
    const std::string_view text = read.bytes;
    std::string lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        if (text.substr(start, end - start) != "\n") {
            lines += text.substr(start, end - start);
        }
        start = end;
    }
    return lines + (read.encoding == app::SettingsEncoding::Bytes ? "" : " (UTF-16)");
}

// What the palette shows after loading the file with these bytes; it saves on closing.
std::string LoadedSnapshot(const fs::path& file, std::string_view bytes) {
    WriteBytes(file, bytes);
    app::HeadlessView view;
    app::TForm1 palette(view, app::SettingsLocation::Single(file));
    palette.FormCreate();
    std::string state = Snapshot(palette);
    palette.FormDestroy();
    return state;
}

// Lines that cannot be read cost only themselves, and UTF-16 reads as the same text does:
// a line holding a NUL put after the first line changes nothing, and neither does valid UTF-8
// given as UTF-16 (which is written back as UTF-16).
void CheckBytesOfOtherLines(const fs::path& file, std::string_view bytes,
                            const std::string& first) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        return;
    }
    std::string withNul(bytes);
    const std::size_t lineEnd = withNul.find('\n');
    if (lineEnd == std::string::npos) {
        withNul += "\nKeta1=5\0\n"s;
    } else {
        withNul.insert(lineEnd + 1, "Keta1=5\0\n"s);
    }
    if (LoadedSnapshot(file, withNul) != first) {
        Violated("a line holding a NUL changes what the other lines set");
    }
    if (!text::IsValidUtf8(bytes)) {
        return;
    }
    std::string utf16 = "\xFF\xFE";
    for (const char16_t unit : text::Utf8ToUtf16(bytes)) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    if (LoadedSnapshot(file, utf16) != first) {
        Violated("the file read as UTF-16 sets other values than as UTF-8");
    }
    if (!ReadBytes(file).starts_with("\xFF\xFE")) {
        Violated("a UTF-16 file is not written back as UTF-16");
    }
}

}  // namespace

int SettingsFile(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder scratch;
    const fs::path file = scratch / "korvo.ini";
    WriteBytes(file, std::string_view(reinterpret_cast<const char*>(data), size));

    app::HeadlessView view;
    std::string first;
    {
        app::TForm1 palette(view, app::SettingsLocation::Single(file));
        palette.FormCreate();
        CheckRanges(palette);
        first = Snapshot(palette);
        palette.FormDestroy();
    }
    if (!view.notices.empty()) {
        Violated("saving the settings failed: " + view.notices.front().text);
    }
    const std::string saved = ReadBytes(file);

    // What was saved reads back as the same palette, and saves as the same file.
    app::TForm1 again(view, app::SettingsLocation::Single(file));
    again.FormCreate();
    if (Snapshot(again) != first) {
        Violated("a saved settings file reads back as another palette");
    }
    again.FormDestroy();
    if (WithoutBlankLines(ReadBytes(file)) != WithoutBlankLines(saved)) {
        Violated("saving read-back settings changes the file");
    }
    CheckBytesOfOtherLines(file, std::string_view(reinterpret_cast<const char*>(data), size),
                           first);
    return 0;
}

}  // namespace fuzz
