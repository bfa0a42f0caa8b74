// The palette's own user-facing texts, each defined once.
#pragma once

#include <string_view>

namespace app {

// Taskbar title and the caption of the default error box.
inline constexpr std::string_view kApplicationTitle = "Acad_Korvo 2023";
inline constexpr std::string_view kWindowCaption = "■ Doze23_Korvo 2023. 2.10";
inline constexpr std::string_view kBuildText = "Build 2023. 2.10";

// Tab 1 follows the area method; the design-time caption " ﾍﾛﾝ " keeps a trailing blank that the
// handler's caption lacks.
inline constexpr std::string_view kHeronTabCaption = " ﾍﾛﾝ";
inline constexpr std::string_view kSanshaTabCaption = " 三斜";

// printf formats: the settings file path; a button's caption and name.
inline constexpr const char* kCannotWriteFormat = "%s に書き込めません";
inline constexpr const char* kNotANumberFormat = "'%s' は数値ではありません";
inline constexpr const char* kNotBuiltFormat = "「%s」(%s) の処理はまだ組み込まれていません";
inline constexpr std::string_view kUnknownError = "不明なエラーが発生しました";

}  // namespace app
