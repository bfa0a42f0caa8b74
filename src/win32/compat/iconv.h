// iconv for Windows, over the system's code page conversions: the subset the text codecs use
// (iconv_open by charset name, iconv with E2BIG / EILSEQ / EINVAL, reset, iconv_close).
#pragma once

#include <cstddef>

extern "C" {

typedef void* iconv_t;

iconv_t iconv_open(const char* tocode, const char* fromcode);
std::size_t iconv(iconv_t cd, char** inbuf, std::size_t* inbytesleft, char** outbuf,
                  std::size_t* outbytesleft);
int iconv_close(iconv_t cd);
}
