// The text box model: the room a single-line text takes, for selection, extents and views.
//
// The model is deterministic, needs no font, and is what crossing selection of texts relies on:
// - a character advances 0.6 text heights when half-width (ASCII, half-width katakana, ...) and
//   1.0 when full-width (East Asian wide or full-width: kanji, kana, full-width forms), times the
//   width factor; %%d, %%p, %%c and %%nnn count as one half-width character, %%u and %%o as none;
// - the box runs from the baseline to one text height above it: descenders are not modelled, so
//   bottom and baseline alignment coincide, and middle means half a height above the baseline;
// - the box turns with the rotation about the point the text hangs on; backward and upside-down
//   texts mirror it about that point; the oblique angle is not modelled;
// - aligned and fit texts span their two points; an aligned text's height follows its width.
#pragma once

#include <array>
#include <string_view>

#include "host/model/entities.h"
#include "host/model/geometry.h"

namespace host {

constexpr double kHalfWidthAdvance = 0.6;
constexpr double kFullWidthAdvance = 1.0;

bool IsFullWidth(char32_t c);
// The text's advance in text heights at width factor 1.
double TextAdvance(std::string_view text);

// The box in the text's object coordinate system, plan only: the baseline's start and end, then
// the top's end and start.
std::array<Vec2, 4> TextBox(const TextData& text);

// The automation alignment code (0 left ... 14 bottom right) of groups 72/73, and back.
int AlignmentCode(const TextData& text);
// Changes the alignment and leaves the text where it stands: the new hanging point is taken from
// the current box. Throws cad::AutomationError for a code outside 0..14.
void SetAlignmentKeepingPlace(TextData& text, int code);
// Only the groups 72/73 of a code in 0..14; the points are left as they are.
void SetAlignmentGroups(TextData& text, int code);
// Re-derives the dependent point after a change: a justified text's insertion point from its
// alignment point, an aligned or fit text's rotation from its two points, a left text's alignment
// point from its insertion point.
void PlaceText(TextData& text);
bool IsJustified(const TextData& text);     // hangs on the alignment point (group 11)
bool SpansTwoPoints(const TextData& text);  // aligned or fit

}  // namespace host
