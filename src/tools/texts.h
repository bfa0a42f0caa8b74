// The tools' prompts and messages, as the user sees them.
#pragma once

namespace tools {

// Caption for the tools' message boxes.
inline constexpr char kMessageCaption[] = "Acad_Korvo";

// Prompts shown while asking for a pick; each ends in " : " so the answer follows on the same
// line.
inline constexpr char kPromptLengthSide[] = "長さ記入の1辺を選択 : ";
inline constexpr char kPromptBaseLine[] = "基準線を選択 : ";
inline constexpr char kPromptApexSide[] = "作成側を指示 : ";
inline constexpr char kPromptFirstSide[] = "三角形の1辺を選択 : ";
inline constexpr char kPromptOtherSide[] = "三角形の他の1辺を選択 : ";
inline constexpr char kPromptRotateText[] = "回転するTEXTを選択 : ";

// Messages shown when a tool refuses its input.
inline constexpr char kMessageNoTriangle[] = "三角が作成できません．";
inline constexpr char kMessageSidesApart[] = "2 線分の端点がつながっていません．";
inline constexpr char kMessageNotText[] = "TEXTではありません．";

}  // namespace tools
