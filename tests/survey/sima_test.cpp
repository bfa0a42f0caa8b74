// The SIMA reader: each record it uses, the encodings and line ends it takes, and every fault it
// refuses with the line it lies on.
#include "survey/sima.h"

#include <gtest/gtest.h>

#include <string>

#include "support/row_name.h"

namespace survey {
namespace {

// Header, route and other records around the ones used; a point with a height and one without,
// a parcel closed by repeating its first point and one that is not, a point defined twice alike.
constexpr char kSurvey[] =
    "G00,01,sample,\r\n"
    "Z00,座標ﾃﾞｰﾀ,\r\n"
    "A00,\r\n"
    "A01,1,K1,-100.125,200.5,12.25,\r\n"
    "A01, 2 ,K2 ,-90.000,210.000\r\n"
    "A01,3,,-80.5,+190,,\r\n"
    "A01,4,K4,-95,195,\r\n"
    "A01,1,K1bis,-100.1250,200.50,\r\n"
    "A99,\r\n"
    "C00,1,route,\r\n"
    "Z00,区画ﾃﾞｰﾀ,\r\n"
    "D00,1,123-4,1,\r\n"
    "B01,1,K1,\r\n"
    "B01,2,K2,\r\n"
    "B01,3,,\r\n"
    "B01,1,K1,\r\n"
    "D99,\r\n"
    "D00,2,宅地,\r\n"
    "B01,3,\r\n"
    "B01,2,K2\r\n"
    "B01,4,K4,\r\n"
    "D99\r\n"
    "\r\n";

// The survey holds five A01 lines but yields four points, because point 1 is defined again with
// the same coordinates written differently (-100.1250, 200.50). Parcels refer to points by their
// index in points, and a last vertex that repeats the first is dropped, so parcel 1 (points 1, 2,
// 3, 1) becomes 0, 1, 2.
TEST(Sima, ReadsPointsAndParcelsAndSkipsOtherRecords) {
    const Survey survey = ParseSima(kSurvey);
    ASSERT_EQ(survey.points.size(), 4u);
    const SurveyPoint& first = survey.points[0];
    EXPECT_EQ(first.number, "1");
    EXPECT_EQ(first.name, "K1");  // the second, equal definition changes nothing
    EXPECT_DOUBLE_EQ(first.x, -100.125);
    EXPECT_DOUBLE_EQ(first.y, 200.5);
    // The height is an optional value: the sixth field 12.25 gives a present height, while a
    // missing or empty field gives none.
    EXPECT_EQ(first.height, 12.25);
    // Point 2's line pads its number and name with spaces, and these read as "2" and "K2".
    EXPECT_EQ(survey.points[1].number, "2");
    EXPECT_EQ(survey.points[1].name, "K2");
    EXPECT_EQ(survey.points[1].height, std::nullopt);
    // Point 3 has an empty name and a Y written "+190", which reads as 190.
    EXPECT_EQ(survey.points[2].name, "");
    EXPECT_DOUBLE_EQ(survey.points[2].y, 190.0);
    EXPECT_EQ(survey.points[2].height, std::nullopt);

    ASSERT_EQ(survey.parcels.size(), 2u);
    EXPECT_EQ(survey.parcels[0].number, "1");
    EXPECT_EQ(survey.parcels[0].name, "123-4");
    EXPECT_EQ(survey.parcels[0].vertices, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(survey.parcels[1].name, "宅地");
    // Parcel 2 does not repeat its first point, and some of its lines lack the trailing comma, yet
    // it reads the same way: points 3, 2, 4 give indices 2, 1, 3.
    EXPECT_EQ(survey.parcels[1].vertices, (std::vector<std::size_t>{2, 1, 3}));
}

// One row per encoding: the raw bytes of the file and the name its single point must decode to.
struct EncodingRow {
    std::string name;
    std::string bytes;
    std::string pointName;
};

class SimaEncoding : public ::testing::TestWithParam<EncodingRow> {};

TEST_P(SimaEncoding, DecodesNames) {
    // ParseSima receives only the bytes, so every row must be read correctly without being told
    // its encoding or line ends.
    const Survey survey = ParseSima(GetParam().bytes);
    ASSERT_EQ(survey.points.size(), 1u);
    EXPECT_EQ(survey.points[0].name, GetParam().pointName);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SimaEncoding,
    ::testing::Values(
        EncodingRow{"Utf8Lf", "A01,1,境界ｸｲ,1,2\n", "境界ｸｲ"},
        EncodingRow{"Utf8MarkCrlf",
                    "\xEF\xBB\xBF"
                    "A01,1,境界ｸｲ,1,2\r\n",
                    "境界ｸｲ"},
        EncodingRow{"ShiftJisKanjiAndKatakana", "A01,1,\x8B\xAB\x8A\x45\xB8\xB2,1,2\r\n", "境界ｸｲ"},
        // A lead byte without its trail byte: the name keeps a mark, the file still reads.
        EncodingRow{"ShiftJisBadByte", "A01,1,\x8B\xAB\x81,1,2\r\n", "境\uFFFD"}),
    korvo::testing::RowName());

struct FaultRow {
    std::string name;
    std::string text;
    std::string message;  // the whole error line
};

class SimaFault : public ::testing::TestWithParam<FaultRow> {};

// Faults must surface as SimaError; a parse that returns fails the row, and the message is
// compared in full, line number included.
TEST_P(SimaFault, IsRefusedNamingItsLine) {
    try {
        ParseSima(GetParam().text);
        FAIL() << "read without error";
    } catch (const SimaError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SimaFault,
    ::testing::Values(
        FaultRow{"PointWithoutY", "G00,01,\nA01,1,K1,10\n",
                 "line 2: A01: too few fields (point number, point name, X, Y needed)"},
        FaultRow{"PointWithoutNumber", "A01,,K1,10,20\n", "line 1: A01: no point number"},
        FaultRow{"ParcelWithoutName", "A01,1,K1,1,2\nD00,1\n",
                 "line 2: D00: too few fields (parcel number, parcel name needed)"},
        FaultRow{"ParcelPointWithoutName", "D00,1,p\nB01,1\n",
                 "line 2: B01: too few fields (point number, point name needed)"},
        FaultRow{"NotANumber", "A01,1,K1,12.5m,20\n",
                 "line 1: A01: X '12.5m' is not a finite number"},
        FaultRow{"EmptyCoordinate", "A01,1,K1,1,\n", "line 1: A01: Y '' is not a finite number"},
        FaultRow{"NotFinite", "A01,1,K1,1,inf\n", "line 1: A01: Y 'inf' is not a finite number"},
        FaultRow{"NotFiniteInMillimetres", "A01,1,K1,1e307,1\n",
                 "line 1: A01: X '1e307' is not a finite number"},
        FaultRow{"BadHeight", "A01,1,K1,1,2,nan\n", "line 1: A01: H 'nan' is not a finite number"},
        FaultRow{"ControlCharacterInName", "A01,1,K\x01,1,2\n",
                 "line 1: A01: point name 'K\\x01' holds a control character"},
        FaultRow{"DefinedTwiceElsewhere", "A01,1,K1,1,2\nA01,2,K2,3,4\nA01,1,K1,1,2.001\n",
                 "line 3: A01: point 1 is defined twice with different coordinates (first on "
                 "line 1)"},
        FaultRow{"UndefinedParcelPoint",
                 "A01,1,K1,0,0\nA01,2,K2,0,1\nD00,1,p,\nB01,1,K1,\nB01,7,K7,\nB01,2,K2,\nD99,\n",
                 "line 5: B01: point 7 is not defined by any A01"},
        FaultRow{"NotClosedAtEnd", "A01,1,K1,0,0\nD00,1,p,\nB01,1,K1,\n",
                 "line 2: D00: parcel 1 is not closed by D99"},
        FaultRow{"NotClosedBeforeNext", "D00,1,p,\nB01,1,K1,\nD00,2,q,\nD99,\n",
                 "line 1: D00: parcel 1 is not closed by D99"},
        FaultRow{"PointOutsideParcel", "A01,1,K1,0,0\nB01,1,K1,\n",
                 "line 2: B01: a parcel point outside a parcel (no D00 before it)"},
        FaultRow{"CloseWithoutParcel", "D99,\n",
                 "line 1: D99: no parcel to close (no D00 before it)"},
        FaultRow{"TwoPointsAndTheirRepeat",
                 "A01,1,K1,0,0\nA01,2,K2,0,1\nD00,1,p,\nB01,1,\nB01,2,\nB01,1,\nD99,\n",
                 "line 3: D00: parcel 1 has fewer than three points"}),
    korvo::testing::RowName());

}  // namespace
}  // namespace survey
