// Drawing the program's icon with GDI into a 32-bit bitmap whose alpha the drawing decides.
#include "win32/program_icon.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace win32 {
namespace {

// GDI leaves the alpha byte alone: a colour no stroke uses marks what stays transparent.
constexpr COLORREF kTransparent = RGB(255, 0, 255);
// DIB pixels hold blue, green, red and an unused byte from low to high, and this colour has equal
// red and blue, so it reads the same in either order; the alpha byte is masked off before any
// comparison.
constexpr std::uint32_t kTransparentPixel = 0x00FF00FF;  // the same colour as a DIB pixel

}  // namespace

HICON MakeProgramIcon(int width, int height) {
    // Zero or negative sizes become 1, so the DIB, the pixel loop and the mask never work on an
    // empty bitmap.
    const int w = std::max(1, width);
    const int h = std::max(1, height);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = w;
    format.bmiHeader.biHeight = -h;  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    // bits points at the DIB's own pixels, which the alpha loop below rewrites in place once
    // drawing is done.
    HBITMAP colour = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr) {
        return nullptr;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ oldBitmap = SelectObject(dc, colour);
    const RECT all{0, 0, w, h};
    // Filling the whole bitmap with the marker first means every pixel the strokes leave untouched
    // ends up fully transparent.
    HBRUSH clear = CreateSolidBrush(kTransparent);
    FillRect(dc, &all, clear);
    DeleteObject(clear);

    const double side = std::min(w, h);
    // Corners are fractions of the size; for 32 by 32 they come to (1,29), (30,29) and (12,2)
    // after truncation.
    const POINT triangle[] = {{static_cast<LONG>(w * 0.06), static_cast<LONG>(h * 0.92)},
                              {static_cast<LONG>(w * 0.94), static_cast<LONG>(h * 0.92)},
                              {static_cast<LONG>(w * 0.38), static_cast<LONG>(h * 0.08)}};
    // The outline is a sixteenth of the shorter side and at least 1: 2 pixels at 32, 1 pixel at
    // 16.
    HPEN blue = CreatePen(PS_SOLID, std::max(1, static_cast<int>(side / 16.0)), RGB(20, 60, 140));
    HBRUSH pale = CreateSolidBrush(RGB(200, 225, 250));
    HGDIOBJ oldPen = SelectObject(dc, blue);
    HGDIOBJ oldBrush = SelectObject(dc, pale);
    Polygon(dc, triangle, 3);

    // For 32 by 32: r = 6.4, radius 6, centre (14,20), and a red pen of width 1.
    const double r = side * 0.2;
    const int cx = static_cast<int>(w * 0.46);
    const int cy = static_cast<int>(h * 0.64);
    const int radius = std::max(1, static_cast<int>(r + 0.5));
    HPEN red = CreatePen(PS_SOLID, std::max(1, static_cast<int>(r / 5.0)), RGB(200, 30, 30));
    SelectObject(dc, red);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // Ellipse leaves out the right and bottom edges, so the +1 makes the circle span 2*radius+1
    // pixels centred on (cx,cy).
    Ellipse(dc, cx - radius, cy - radius, cx + radius + 1, cy + radius + 1);
    // The negative height asks for a character height of r*1.4 pixels (8 at 32). Without
    // antialiasing, no edge pixel is blended with the marker colour, which the alpha loop would
    // otherwise keep as an opaque tinted pixel.
    HFONT digit = CreateFontW(-std::max(1, static_cast<int>(r * 1.4)), 0, 0, 0, FW_BOLD, FALSE,
                              FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, VARIABLE_PITCH, nullptr);
    const HGDIOBJ oldFont = SelectObject(dc, digit);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(200, 30, 30));
    RECT circle{cx - radius, cy - radius, cx + radius + 1, cy + radius + 1};
    // DT_NOCLIP lets the digit run past the circle's rectangle instead of being cut off.
    DrawTextW(dc, L"1", 1, &circle, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    // GDI may batch drawing calls, so it is flushed before the pixels are read directly.
    GdiFlush();

    auto* pixel = static_cast<std::uint32_t*>(bits);
    // Marker pixels become 0, fully transparent, and every other pixel gets alpha 255, so no pixel
    // is partly transparent.
    for (int i = 0; i < w * h; ++i) {
        pixel[i] = (pixel[i] & 0x00FFFFFF) == kTransparentPixel ? 0 : (pixel[i] | 0xFF000000);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBitmap);
    DeleteObject(digit);
    DeleteObject(red);
    DeleteObject(pale);
    DeleteObject(blue);
    DeleteDC(dc);

    // With an alpha channel the mask only has to exist; rows of a one-bit bitmap are padded to
    // 16 bits.
    const std::vector<BYTE> cleared(static_cast<std::size_t>((w + 15) / 16 * 2 * h), 0);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, cleared.data());
    ICONINFO parts{TRUE, 0, 0, mask, colour};
    // fIcon TRUE makes an icon rather than a cursor, so the hotspot fields are ignored.
    HICON icon = CreateIconIndirect(&parts);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

}  // namespace win32
