// The text box model: advances by character class and a frame per alignment.
#include "host/model/text_extents.h"

#include <cctype>
#include <cmath>

#include "text/utf.h"

namespace host {
namespace {

// Models the box of a single-line text: TextAdvance sums per-character advances per unit of
// height, FrameOf turns the alignment into a baseline origin, two unit directions and a size, and
// TextBox gives the four corners. Alignment codes 0 to 14 map onto halign and valign through
// SetAlignmentGroups and back through AlignmentCode. SetAlignmentKeepingPlace takes the frame
// before the change, moves the stored points so that the box stays where it was, and then
// PlaceText derives the dependent value: the rotation from two points, the insertion from the
// alignment point, or the alignment point copied from the insertion.
struct Frame {
    Vec2 origin;  // the start of the baseline
    Vec2 u;       // along the text, with backward flipped
    Vec2 v;       // up, with upside down flipped
    double width = 0.0;
    double height = 0.0;
};

// Where the hanging point lies on the box, as fractions of width and height.
void HangingFractions(const TextData& text, double& fx, double& fy) {
    // For example halign 2 with valign 3 gives fx 1 and fy 1, the top right corner; valign 1
    // leaves fy at 0, the baseline, and halign 4 centres both ways.
    fx = text.halign == 1 || text.halign == 4 ? 0.5 : text.halign == 2 ? 1.0 : 0.0;
    fy = text.valign == 2 ? 0.5 : text.valign == 3 ? 1.0 : 0.0;
    if (text.halign == 4) {
        fy = 0.5;
    }
}

Frame FrameOf(const TextData& text) {
    Frame f;
    const double natural = TextAdvance(text.text) * text.height * text.widthFactor;
    // Two-point texts lie along the span between insertion and alignment; with halign 3 the height
    // scales with it, so a natural width of 10 at height 2.5 stretched to a span of 20 becomes 5
    // high, while halign 5 keeps the height.
    if (SpansTwoPoints(text)) {
        const Vec2 a = Plan(text.insertion);
        const Vec2 span = Plan(text.alignment) - a;
        const double length = Length(span);
        // Coincident points fall back to the rotation's direction, leaving a zero-width box.
        f.u = length > 0.0 ? span * (1.0 / length)
                           : Vec2{std::cos(text.rotation), std::sin(text.rotation)};
        f.v = {-f.u.y, f.u.x};
        f.origin = a;
        f.width = length;
        f.height =
            (text.halign == 3 && natural > 0.0) ? text.height * length / natural : text.height;
        return f;
    }
    const Vec2 dir{std::cos(text.rotation), std::sin(text.rotation)};
    // Generation bit 2 turns the text backward and bit 4 upside down, flipping u or v
    // independently.
    f.u = (text.generation & 2) ? dir * -1.0 : dir;
    f.v = (text.generation & 4) ? Vec2{dir.y, -dir.x} : Vec2{-dir.y, dir.x};
    f.width = natural;
    f.height = text.height;
    double fx = 0.0;
    double fy = 0.0;
    HangingFractions(text, fx, fy);
    const Vec2 anchor = IsJustified(text) ? Plan(text.alignment) : Plan(text.insertion);
    // Moves back from the anchor by the hanging fractions: a centred text 10 wide has its origin 5
    // units before the alignment point along u.
    f.origin = anchor - f.u * (fx * f.width) - f.v * (fy * f.height);
    return f;
}

}  // namespace

bool IsFullWidth(char32_t c) {
    // Code points in these ranges advance kFullWidthAdvance; all others advance kHalfWidthAdvance.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

double TextAdvance(std::string_view text) {
    double advance = 0.0;
    for (std::size_t pos = 0; pos < text.size();) {
        // Control codes: %%d, %%p, %%c and %%% count as one half-width character, %%u, %%o and %%k
        // count nothing, and %% with three digits counts one; any other sequence, or a "%%" at the
        // very end, is counted character by character.
        if (text.compare(pos, 2, "%%") == 0 && pos + 2 < text.size()) {
            const char code = text[pos + 2];
            if (std::string_view("dDpPcC%").find(code) != std::string_view::npos) {
                advance += kHalfWidthAdvance;
                pos += 3;
                continue;
            }
            if (std::string_view("uUoOkK").find(code) != std::string_view::npos) {
                pos += 3;
                continue;
            }
            if (pos + 4 < text.size() && std::isdigit(static_cast<unsigned char>(code)) &&
                std::isdigit(static_cast<unsigned char>(text[pos + 3])) &&
                std::isdigit(static_cast<unsigned char>(text[pos + 4]))) {
                advance += kHalfWidthAdvance;
                pos += 5;
                continue;
            }
        }
        advance +=
            IsFullWidth(text::NextCodePoint(text, pos)) ? kFullWidthAdvance : kHalfWidthAdvance;
    }
    return advance;
}

std::array<Vec2, 4> TextBox(const TextData& text) {
    const Frame f = FrameOf(text);
    const Vec2 along = f.u * f.width;
    const Vec2 up = f.v * f.height;
    // Corners run from the baseline start to its end and then back along the top.
    return {f.origin, f.origin + along, f.origin + along + up, f.origin + up};
}

bool IsJustified(const TextData& text) {
    return text.halign != 0 || text.valign != 0;
}

bool SpansTwoPoints(const TextData& text) {
    // Only halign 3 and 5 on the baseline use both points; every other case has one anchor.
    return text.valign == 0 && (text.halign == 3 || text.halign == 5);
}

int AlignmentCode(const TextData& text) {
    // The baseline row maps straight to codes 0 to 5; valign 3, 2 and any other value give rows
    // starting at 6, 9 and 12, so halign 2 with valign 2 gives 11, and a column outside 0 to 2
    // counts as 0.
    if (text.valign == 0) {
        return text.halign >= 0 && text.halign <= 5 ? text.halign : 0;
    }
    const int column = text.halign >= 0 && text.halign <= 2 ? text.halign : 0;
    switch (text.valign) {
        case 3:
            return 6 + column;
        case 2:
            return 9 + column;
        default:
            return 12 + column;
    }
}

void SetAlignmentKeepingPlace(TextData& text, int code) {
    if (code < 0 || code > 14) {
        throw cad::AutomationError("text alignment " + std::to_string(code) + " is out of range");
    }
    // The frame must be taken before the groups change, since it is the box that stays in place.
    const Frame before = FrameOf(text);
    SetAlignmentGroups(text, code);
    const Vec2 start = before.origin;
    if (SpansTwoPoints(text)) {
        const Vec2 end = start + before.u * before.width;
        text.insertion = {start.x, start.y, text.insertion.z};
        text.alignment = {end.x, end.y, text.insertion.z};
        // Two coincident points lose the direction; one unit along the old baseline keeps it.
        if (before.width == 0.0) {
            // Two coincident points lose the direction; keep it one unit along the baseline.
            const Vec2 unit = start + before.u;
            text.alignment = {unit.x, unit.y, text.insertion.z};
        }
    } else if (IsJustified(text)) {
        double fx = 0.0;
        double fy = 0.0;
        HangingFractions(text, fx, fy);
        // The new anchor is the point of the old box at the new alignment's fractions, so
        // recomputing the frame reproduces the same origin.
        const Vec2 anchor =
            start + before.u * (fx * before.width) + before.v * (fy * before.height);
        text.alignment = {anchor.x, anchor.y, text.insertion.z};
    } else {
        text.insertion = {start.x, start.y, text.insertion.z};
    }
    PlaceText(text);
}

void SetAlignmentGroups(TextData& text, int code) {
    if (code <= 5) {
        text.halign = code;
        text.valign = 0;
    } else {
        // The inverse of AlignmentCode over 0 to 14: code 10 gives halign 1 with valign 2.
        text.halign = (code - 6) % 3;
        text.valign = code <= 8 ? 3 : code <= 11 ? 2 : 1;
    }
}

void PlaceText(TextData& text) {
    if (SpansTwoPoints(text)) {
        const Vec2 span = Plan(text.alignment) - Plan(text.insertion);
        // A zero span keeps the previous rotation.
        if (Length(span) > 0.0) {
            text.rotation = NormalizeAngle(std::atan2(span.y, span.x));
        }
    } else if (IsJustified(text)) {
        const Vec2 start = FrameOf(text).origin;
        // The insertion point follows the frame's origin and takes the alignment point's z.
        text.insertion = {start.x, start.y, text.alignment.z};
    } else {
        text.alignment = text.insertion;
    }
}

}  // namespace host
