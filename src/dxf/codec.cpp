// Text codec over iconv, with the DXF \U+ and \M+ escapes.
#include "dxf/codec.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "dxf/group_code.h"
#include "text/ascii_case.h"
#include "text/utf.h"

namespace dxf {

namespace {

using text::AppendUtf8;
using text::kReplacement;

// Pairs a $DWGCODEPAGE name with the iconv charset used for it.
struct CodePageName {
    std::string_view dxf;
    std::string_view iconv;
};

// $DWGCODEPAGE values AutoCAD writes, with the charsets glibc iconv knows them by.
constexpr CodePageName kCodePages[] = {
    {"ANSI_874", "CP874"},       {"ANSI_932", "CP932"},       {"ANSI_936", "CP936"},
    {"ANSI_949", "CP949"},       {"ANSI_950", "CP950"},       {"ANSI_1250", "CP1250"},
    {"ANSI_1251", "CP1251"},     {"ANSI_1252", "CP1252"},     {"ANSI_1253", "CP1253"},
    {"ANSI_1254", "CP1254"},     {"ANSI_1255", "CP1255"},     {"ANSI_1256", "CP1256"},
    {"ANSI_1257", "CP1257"},     {"ANSI_1258", "CP1258"},     {"ANSI_1361", "JOHAB"},
    {"DOS437", "CP437"},         {"DOS850", "CP850"},         {"DOS852", "CP852"},
    {"DOS855", "CP855"},         {"DOS857", "CP857"},         {"DOS860", "CP860"},
    {"DOS861", "CP861"},         {"DOS863", "CP863"},         {"DOS864", "CP864"},
    {"DOS865", "CP865"},         {"DOS866", "CP866"},         {"DOS869", "CP869"},
    {"DOS932", "CP932"},         {"DOS936", "CP936"},         {"DOS949", "CP949"},
    {"DOS950", "CP950"},         {"MAC-ROMAN", "MACINTOSH"},  {"BIG5", "BIG5"},
    {"KSC5601", "EUC-KR"},       {"JOHAB", "JOHAB"},          {"GB2312", "GB2312"},
    {"ISO8859-1", "ISO-8859-1"}, {"ISO8859-2", "ISO-8859-2"}, {"ISO8859-3", "ISO-8859-3"},
    {"ISO8859-4", "ISO-8859-4"}, {"ISO8859-5", "ISO-8859-5"}, {"ISO8859-6", "ISO-8859-6"},
    {"ISO8859-7", "ISO-8859-7"}, {"ISO8859-8", "ISO-8859-8"}, {"ISO8859-9", "ISO-8859-9"},
    {"UTF-8", "UTF-8"},          {"UTF8", "UTF-8"},
};

// The code pages of \M+n escapes, n = 1..5.
constexpr std::array<std::string_view, 5> kMbcsPages = {"CP932", "CP950", "CP949", "JOHAB",
                                                        "CP936"};

// Rebuilds the text one code point at a time from what text::NextCodePoint reads. Each ill-formed
// sequence therefore comes out as whatever that reader yields for it.
std::string SanitizedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        AppendUtf8(out, text::NextCodePoint(text, pos));
    }
    return out;
}

// Any byte of 0x80 or above makes the text non-ASCII; empty text counts as ASCII. Callers use this
// to skip conversion.
bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Reads any number of hex digits in either case, for example "00E9" as 233. It gives -1 on any
// other character and 0 for empty text. Callers pass four digits, so results stay within 0 to
// 0xFFFF.
int HexValue(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        value <<= 4;
        if (c >= '0' && c <= '9') {
            value |= c - '0';
        } else if (c >= 'A' && c <= 'F') {
            value |= c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            value |= c - 'a' + 10;
        } else {
            return -1;
        }
    }
    return value;
}

// An iconv descriptor, opened on first use; invalid when the charset is unknown.
class Converter {
  public:
    Converter(std::string to, std::string from) : to_(std::move(to)), from_(std::move(from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        // Closes only a descriptor that iconv_open actually returned.
        if (opened_ && cd_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(cd_);
        }
    }

    // Converts all of `in`; false on the first byte that does not convert, with `out` holding
    // what came before it and `in` advanced to it.
    bool Convert(std::string_view& in, std::string& out) {
        if (!Open()) {
            return false;
        }
        // Resets the shift state so each call starts fresh, whatever an earlier failed call left.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Output goes through this buffer. E2BIG only means it filled, so the loop appends it and
        // goes on with the input left.
        char buffer[512];
        while (!in.empty()) {
            char* source = const_cast<char*>(in.data());
            std::size_t sourceLeft = in.size();
            char* target = buffer;
            std::size_t targetLeft = sizeof buffer;
            const std::size_t result = iconv(cd_, &source, &sourceLeft, &target, &targetLeft);
            // errno is saved before append, which could change it.
            const int error = errno;
            out.append(buffer, static_cast<std::size_t>(target - buffer));
            in.remove_prefix(in.size() - sourceLeft);
            // Any other error, such as an invalid or incomplete sequence, stops with in left at
            // the offending byte.
            if (result == static_cast<std::size_t>(-1) && error != E2BIG) {
                return false;
            }
        }
        return true;
    }

  private:
    // iconv_open is tried once. An unknown charset stays at -1, so every later Convert fails at
    // once without retrying.
    bool Open() {
        if (!opened_) {
            cd_ = iconv_open(to_.c_str(), from_.c_str());
            opened_ = true;
        }
        return cd_ != reinterpret_cast<iconv_t>(-1);
    }

    std::string to_;
    std::string from_;
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
    bool opened_ = false;
};

}  // namespace

// decode turns the file charset into UTF-8 and encode does the reverse. mbcs[n-1] serves \M+n in
// the order of kMbcsPages. Because converters_ points to these, the const Decode and Encode can
// still change their iconv state.
struct TextCodec::Converters {
    explicit Converters(const std::string& charset)
        : decode("UTF-8", charset),
          encode(charset, "UTF-8"),
          mbcs{Converter("UTF-8", std::string(kMbcsPages[0])),
               Converter("UTF-8", std::string(kMbcsPages[1])),
               Converter("UTF-8", std::string(kMbcsPages[2])),
               Converter("UTF-8", std::string(kMbcsPages[3])),
               Converter("UTF-8", std::string(kMbcsPages[4]))} {}
    Converter decode;
    Converter encode;
    Converter mbcs[5];
};

// The match is trimmed and ignores ASCII case, so " ansi_1252 " gives "CP1252". An unknown name
// gives an empty string.
std::string CharsetOf(std::string_view codePage) {
    codePage = Trim(codePage);
    for (const CodePageName& page : kCodePages) {
        if (text::EqualsIgnoringAsciiCase(page.dxf, codePage)) {
            return std::string(page.iconv);
        }
    }
    return {};
}

TextCodec::TextCodec(std::string_view acadVer, std::string_view codePage) {
    acadVer = Trim(acadVer);
    // Only a six-character "ACnnnn" is read: "AC1021" gives 1021 and chooses UTF-8, while "AC1018"
    // or any other text falls back to the code page.
    const auto release = acadVer.size() == 6 && acadVer.starts_with("AC")
                             ? ParseInt(acadVer.substr(2)).value_or(0)
                             : 0;
    utf8_ = release >= 1021;
    charset_ = utf8_ ? "UTF-8" : CharsetOf(codePage);
    // An unknown or missing code page is read as CP1252.
    if (charset_.empty()) {
        charset_ = "CP1252";
    }
    converters_ = std::make_shared<Converters>(charset_);
}

// Works in two passes: first the bytes become UTF-8, then the \U+ and \M+ escapes are expanded.
std::string TextCodec::Decode(std::string_view bytes) const {
    std::string text;
    if (utf8_ || charset_ == "UTF-8") {
        text = IsAscii(bytes) ? std::string(bytes) : SanitizedUtf8(bytes);
    } else if (IsAscii(bytes)) {
        text = bytes;
    } else {
        std::string_view rest = bytes;
        // A byte the charset rejects becomes one replacement character. Conversion then resumes at
        // the next byte, so bad input never stops decoding.
        while (!converters_->decode.Convert(rest, text)) {
            AppendUtf8(text, kReplacement);
            rest.remove_prefix(1);
        }
    }
    // Text without a backslash cannot hold an escape, so the second pass is skipped.
    if (text.find('\\') == std::string::npos) {
        return text;
    }

    // Escapes are ASCII, so they survive the conversion above unchanged.
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::string_view rest = std::string_view(text).substr(pos);
        // \U+ must be followed by four hex digits, seven characters in all. Otherwise the
        // backslash is copied as plain text below.
        if (rest.starts_with("\\U+") && rest.size() >= 7 && HexValue(rest.substr(3, 4)) >= 0) {
            char32_t c = static_cast<char32_t>(HexValue(rest.substr(3, 4)));
            pos += 7;
            // A high surrogate joins a following \U+ low one. For example, \U+D83D\U+DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Without a pair it becomes a replacement,
            // and pos stays at the next text so that text is read on its own.
            if (c >= 0xD800 && c <= 0xDBFF) {
                const std::string_view next = std::string_view(text).substr(pos);
                const int low =
                    next.starts_with("\\U+") && next.size() >= 7 ? HexValue(next.substr(3, 4)) : -1;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
                    pos += 7;
                } else {
                    c = kReplacement;
                }
            } else if ((c >= 0xDC00 && c <= 0xDFFF) || c == 0) {
                c = kReplacement;
            }
            AppendUtf8(out, c);
        } else if (rest.starts_with("\\M+") && rest.size() >= 8 && rest[3] >= '1' &&
                   rest[3] <= '5' && HexValue(rest.substr(4, 4)) >= 0) {
            const int code = HexValue(rest.substr(4, 4));
            const char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            std::string_view in(pair, 2);
            std::string decoded;
            const bool ok = converters_->mbcs[rest[3] - '1'].Convert(in, decoded);
            if (ok && !decoded.empty()) {
                out += decoded;
            } else {
                AppendUtf8(out, kReplacement);
            }
            pos += 8;
        } else {
            // Any other byte, including a backslash that starts no valid escape, is copied one at
            // a time.
            out += text[pos++];
        }
    }
    return out;
}

// ASCII passes unchanged, and a UTF-8 target only needs sanitizing. Otherwise each code point is
// converted on its own, so one character the charset lacks cannot stop the rest.
std::string TextCodec::Encode(std::string_view utf8) const {
    if (IsAscii(utf8)) {
        return std::string(utf8);
    }
    if (utf8_ || charset_ == "UTF-8") {
        return SanitizedUtf8(utf8);
    }
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        const char32_t c = text::NextCodePoint(utf8, pos);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        std::string bytes;
        // A lone byte that NextCodePoint read as kReplacement in one step is not handed to iconv.
        // The fixed three-byte sequence is converted in its place.
        std::string_view one = c == kReplacement && pos - start == 1
                                   ? std::string_view("\xEF\xBF\xBD", 3)
                                   : utf8.substr(start, pos - start);
        if (converters_->encode.Convert(one, bytes) && !bytes.empty()) {
            out += bytes;
            continue;
        }
        // Not in the code page: AutoCAD's escape, UTF-16 units as four hex digits each.
        const auto escape = [&out](char32_t unit) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\U+%04X", static_cast<unsigned>(unit));
            out += buffer;
        };
        // A code point beyond 0xFFFF goes out as a surrogate pair. For example, 0x1F600 gives
        // 0xD800 + 0x3D and 0xDC00 + 0x200, that is \U+D83D\U+DE00, which Decode joins back.
        if (c >= 0x10000) {
            escape(0xD800 + ((c - 0x10000) >> 10));
            escape(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            escape(c);
        }
    }
    return out;
}

}  // namespace dxf
