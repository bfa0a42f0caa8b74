// The area table's own texts: captions, messages, header names and summary labels.
#pragma once

namespace table {

// The application name of the number texts' data record.
inline constexpr char kRecordApp[] = "LT_KORVO";

inline constexpr char kMessageCaption[] = "Acad_Korvo";
inline constexpr char kNoAreaData[] = "求積データが見つかりません．";

// Header names of the two area methods, split at the commas.
inline constexpr char kHeronHeader[] = "No.,a,b,c,面積";
inline constexpr char kBaseHeightHeader[] = "No.,底辺,高さ,面積";

inline constexpr char kTotalLabel[] = "合計";
inline constexpr char kHalfLabel[] = "1/2";
inline constexpr char kAreaLabel[] = "面積";

// Prefix of the temporary block the table is built in.
inline constexpr char kTableBlockPrefix[] = "Korvo_";

}  // namespace table
