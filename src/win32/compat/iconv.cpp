// iconv over MultiByteToWideChar and WideCharToMultiByte, one character at a time so that every
// failure stops exactly at the character that caused it, as the callers expect.
#include "iconv.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "text/ascii_case.h"

namespace {

struct Charset {
    const char* name;
    UINT codePage;
};

// The charset names the codecs ask for, with the Windows code page of each.
constexpr Charset kCharsets[] = {
    {"UTF-8", CP_UTF8},    {"MACINTOSH", 10000},  {"JOHAB", 1361},       {"EUC-KR", 51949},
    {"GB2312", 936},       {"BIG5", 950},         {"ISO-8859-1", 28591}, {"ISO-8859-2", 28592},
    {"ISO-8859-3", 28593}, {"ISO-8859-4", 28594}, {"ISO-8859-5", 28595}, {"ISO-8859-6", 28596},
    {"ISO-8859-7", 28597}, {"ISO-8859-8", 28598}, {"ISO-8859-9", 28599},
};

// 0 when the name is unknown or the system lacks the code page.
UINT CodePageOf(std::string_view name) {
    UINT page = 0;
    if (name.size() > 2 && text::EqualsIgnoringAsciiCase(name.substr(0, 2), "CP")) {
        for (const char c : name.substr(2)) {
            if (c < '0' || c > '9' || page > 100000) {
                return 0;
            }
            page = page * 10 + static_cast<UINT>(c - '0');
        }
    } else {
        for (const Charset& charset : kCharsets) {
            if (text::EqualsIgnoringAsciiCase(name, charset.name)) {
                page = charset.codePage;
            }
        }
    }
    return page != 0 && IsValidCodePage(page) ? page : 0;
}

struct Descriptor {
    UINT from;
    UINT to;
};

// Bytes of the next character of a UTF-8 text, 0 for a byte no character starts with.
std::size_t Utf8Length(unsigned char lead) {
    return lead < 0x80   ? 1
           : lead < 0xC2 ? 0
           : lead < 0xE0 ? 2
           : lead < 0xF0 ? 3
           : lead < 0xF5 ? 4
                         : 0;
}

std::size_t CharacterLength(UINT page, const char* text) {
    const auto lead = static_cast<unsigned char>(*text);
    if (page == CP_UTF8) {
        return Utf8Length(lead);
    }
    return lead >= 0x80 && IsDBCSLeadByteEx(page, lead) ? 2 : 1;
}

}  // namespace

extern "C" {

iconv_t iconv_open(const char* tocode, const char* fromcode) {
    const UINT to = CodePageOf(tocode);
    const UINT from = CodePageOf(fromcode);
    if (to == 0 || from == 0) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return new Descriptor{from, to};
}

std::size_t iconv(iconv_t cd, char** inbuf, std::size_t* inbytesleft, char** outbuf,
                  std::size_t* outbytesleft) {
    const auto* descriptor = static_cast<const Descriptor*>(cd);
    if (inbuf == nullptr || *inbuf == nullptr) {
        return 0;  // no shift state to reset
    }
    while (*inbytesleft > 0) {
        // Every charset asked for keeps ASCII as it is: the bulk of any text needs no call.
        if (static_cast<unsigned char>(**inbuf) < 0x80) {
            if (*outbytesleft == 0) {
                errno = E2BIG;
                return static_cast<std::size_t>(-1);
            }
            *(*outbuf)++ = *(*inbuf)++;
            --*outbytesleft;
            --*inbytesleft;
            continue;
        }
        const std::size_t length = CharacterLength(descriptor->from, *inbuf);
        if (length == 0) {
            errno = EILSEQ;
            return static_cast<std::size_t>(-1);
        }
        if (length > *inbytesleft) {
            errno = EINVAL;
            return static_cast<std::size_t>(-1);
        }
        wchar_t wide[2];
        const int units = MultiByteToWideChar(descriptor->from, MB_ERR_INVALID_CHARS, *inbuf,
                                              static_cast<int>(length), wide, 2);
        // A byte the code page maps to nothing would otherwise come back as the default character.
        if (units <= 0 || (descriptor->from != CP_UTF8 && length == 1 &&
                           static_cast<unsigned char>(**inbuf) >= 0x80 && wide[0] == 0xFFFD)) {
            errno = EILSEQ;
            return static_cast<std::size_t>(-1);
        }
        char bytes[8];
        BOOL defaulted = FALSE;
        const bool utf8 = descriptor->to == CP_UTF8;
        const int count =
            WideCharToMultiByte(descriptor->to, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, units, bytes,
                                sizeof bytes, nullptr, utf8 ? nullptr : &defaulted);
        if (count <= 0 || defaulted) {
            errno = EILSEQ;
            return static_cast<std::size_t>(-1);
        }
        if (static_cast<std::size_t>(count) > *outbytesleft) {
            errno = E2BIG;
            return static_cast<std::size_t>(-1);
        }
        std::memcpy(*outbuf, bytes, static_cast<std::size_t>(count));
        *outbuf += count;
        *outbytesleft -= static_cast<std::size_t>(count);
        *inbuf += length;
        *inbytesleft -= length;
    }
    return 0;
}

int iconv_close(iconv_t cd) {
    delete static_cast<Descriptor*>(cd);
    return 0;
}
}
