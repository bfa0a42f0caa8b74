// Text codec: DXF string values to UTF-8 and back, per the file's version and code page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace dxf {

// The iconv charset for a $DWGCODEPAGE value ("ANSI_932" -> "CP932"); "" when unknown.
std::string CharsetOf(std::string_view codePage);

// Decodes and encodes string values. R2007 (AC1021) and later files hold UTF-8; older ones hold
// their code page (ANSI_1252 when unknown). Both may hold \U+XXXX escapes, and \M+nXXXX
// escapes name a double-byte character of an East Asian code page; Decode resolves them all.
// Encode writes UTF-8 for 2007+, else the code page where the character exists in it and
// \U+XXXX where it does not. Bytes that do not decode become U+FFFD.
// A codec caches iconv descriptors: share one between threads only with a lock.
class TextCodec {
  public:
    TextCodec(std::string_view acadVer, std::string_view codePage);
    std::string Decode(std::string_view bytes) const;
    std::string Encode(std::string_view utf8) const;
    bool IsUtf8() const { return utf8_; }
    const std::string& Charset() const { return charset_; }

  private:
    struct Converters;
    bool utf8_;
    std::string charset_;
    std::shared_ptr<Converters> converters_;
};

}  // namespace dxf
