// The region commands' and the group selection's own texts: the prompt, the messages and their
// captions.
#pragma once

namespace division {

inline constexpr char kRegionPointPrompt[] = "領域内の１点を指示 : ";
inline constexpr char kPointGivenNote[] = "\r\n点が指示されました.\r\n";

inline constexpr char kAcadCaption[] = "Acad_Korvo";
inline constexpr char kIjCaption[] = "IJ_Korvo";

inline constexpr char kNoBoundary[] = "境界を作成できません．";
inline constexpr char kDivisionFailed[] = "分割に失敗しました．";
inline constexpr char kNoSegments[] = "線分またはポリラインではありません．.";

}  // namespace division
