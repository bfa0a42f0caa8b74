// The area table as CSV: the mark, the line ends, the blanks taken off and the quoting.
#include "table/table_csv.h"

#include <gtest/gtest.h>

namespace table {
namespace {

TEST(AreaTableCsv, WritesEachRowAsALineOfCells) {
    struct Case {
        const char* name;
        TableCells cells;
        std::string csv;
    };
    const Case cases[] = {
        {"Empty", {}, "\xEF\xBB\xBF"},
        {"PaddedNumbersAndEmptyCells",
         {{"No.", "面積"}, {"", "合計"}, {" 1", "30.00  "}},
         "\xEF\xBB\xBFNo.,面積\r\n,合計\r\n1,30.00\r\n"},
        {"QuotedWhereNeeded",
         {{"1,2", "say \"3\"", "a\rb", "ｱ"}},
         "\xEF\xBB\xBF\"1,2\",\"say \"\"3\"\"\",\"a\rb\",ｱ\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AreaTableCsv(c.cells), c.csv);
    }
}

}  // namespace
}  // namespace table
