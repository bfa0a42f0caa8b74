// The Qt front end's own user-facing texts, each defined once.
#pragma once

#include <string_view>

namespace qt {

inline constexpr std::string_view kProgramName = "Korvo";
inline constexpr std::string_view kNewDrawingName = "Drawing1.dxf";

// Menus.
inline constexpr std::string_view kFileMenu = "ファイル(&F)";
inline constexpr std::string_view kNewAction = "新規(&N)";
inline constexpr std::string_view kOpenAction = "開く(&O)...";
inline constexpr std::string_view kSaveAction = "上書き保存(&S)";
inline constexpr std::string_view kSaveAsAction = "名前を付けて保存(&A)...";
inline constexpr std::string_view kExportTableAction = "求積表をCSVで書き出す(&T)...";
inline constexpr std::string_view kRecentMenu = "最近使ったファイル(&R)";
inline constexpr std::string_view kExitAction = "終了(&X)";
inline constexpr std::string_view kEditMenu = "編集(&E)";
inline constexpr std::string_view kUndoAction = "元に戻す(&U)";
inline constexpr std::string_view kRedoAction = "やり直し(&R)";
inline constexpr std::string_view kDeleteAction = "削除(&D)";
inline constexpr std::string_view kViewMenu = "表示(&V)";
inline constexpr std::string_view kZoomExtentsAction = "オブジェクト範囲ズーム(&E)";
inline constexpr std::string_view kLayersAction = "画層(&L)";

// The layer panel.
inline constexpr std::string_view kLayersTitle = "画層";
inline constexpr std::string_view kCurrentLayerMark = "現在";

// File dialogs and questions. %1 is the drawing's name.
inline constexpr std::string_view kDxfFilter = "DXF 図面 (*.dxf)";
inline constexpr std::string_view kOpenFilter =
    "図面と測量データ (*.dxf *.sim);;DXF 図面 (*.dxf);;SIMA 測量データ (*.sim)";
inline constexpr std::string_view kCsvFilter = "CSV ファイル (*.csv)";
inline constexpr std::string_view kExportTableTitle = "求積表をCSVで書き出す";
inline constexpr std::string_view kNoAreaTable =
    "書き出す求積表がありません。先に「作成」で求積表を作図してください。";
inline constexpr std::string_view kOpenTitle = "図面を開く";
inline constexpr std::string_view kSaveAsTitle = "図面に名前を付けて保存";
inline constexpr std::string_view kSaveChangesQuestion = "図面 %1 への変更を保存しますか?";
// %1 the file, %2 the reason.
inline constexpr std::string_view kCannotOpen = "%1 を開けません。\n%2";
inline constexpr std::string_view kCannotSave = "%1 に保存できません。\n%2";
inline constexpr std::string_view kBusyMessage = "コマンドの実行中です。Esc で中断してください。";

// The status bar while a file is read or written. %1 is the file's name.
inline constexpr std::string_view kLoadingMessage = "%1 を開いています...";
inline constexpr std::string_view kSavingMessage = "%1 を保存しています...";

// A palette number field whose text is not a number.
inline constexpr std::string_view kNotANumberTip = "数値ではありません: 操作はこの値を使えません";

// The status bar's switch of the running object snaps.
inline constexpr std::string_view kSnapButton = "Oスナップ";
inline constexpr std::string_view kSnapButtonTip = "定常オブジェクト スナップのオン/オフ (F3)";

// The command line.
inline constexpr std::string_view kCommandPrompt = "コマンド:";
inline constexpr std::string_view kInvalidSelection = "*無効な選択*";
inline constexpr std::string_view kNothingPicked = "*オブジェクトが見つかりません*";

}  // namespace qt
