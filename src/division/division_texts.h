// The region commands' and the group selection's own texts: the prompt, the check line, the
// messages and their captions.
#pragma once

namespace division {

inline constexpr char kRegionPointPrompt[] = "領域内の１点を指示 : ";
inline constexpr char kPointGivenNote[] = "\r\n点が指示されました.\r\n";

// The parts of the check line: "検算: 座標面積 A / 三角形計 B / 差 D".
inline constexpr char kCheckCoordinate[] = "検算: 座標面積 ";
inline constexpr char kCheckTriangles[] = " / 三角形計 ";
inline constexpr char kCheckDifference[] = " / 差 ";

inline constexpr char kAcadCaption[] = "Acad_Korvo";
inline constexpr char kIjCaption[] = "IJ_Korvo";

inline constexpr char kNoBoundary[] = "境界を作成できません．";
inline constexpr char kDivisionFailed[] = "分割に失敗しました．";
inline constexpr char kNoSegments[] = "線分またはポリラインではありません．.";

}  // namespace division
