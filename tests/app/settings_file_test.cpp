// The INI document, updating the settings file and where it lives.
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include "support/bytes.h"
#include "support/scratch_folder.h"

namespace app {
namespace {

using namespace std::string_literals;

using korvo::testing::ReadBytes;
using korvo::testing::ScratchFolder;
using korvo::testing::WriteBytes;

// The text mixes CRLF endings, blanks around a value, a repeated key and lower-case section and
// key names, so that one document exercises every lookup rule the assertions below check.
TEST(IniDocument, ReadsAsTheProfileRoutinesDo) {
    const IniDocument document = IniDocument::FromText(
        "[Form]\r\nTop = 12 \r\nTop=99\r\n[lt_korvo]\r\nm_layer=H_TEXT\r\nEmpty=\r\n");
    EXPECT_EQ(document.Value("Form", "Top"), "12");              // blanks trimmed, first of repeats
    EXPECT_EQ(document.Value("LT_Korvo", "M_Layer"), "H_TEXT");  // names ignore case
    // A key written with nothing after '=' is present with an empty value, which is not the same
    // as std::nullopt for an absent key or section.
    EXPECT_EQ(document.Value("LT_Korvo", "Empty"), "");
    EXPECT_EQ(document.Value("LT_Korvo", "Missing"), std::nullopt);
    EXPECT_EQ(document.Value("Nowhere", "Top"), std::nullopt);
}

// The source has a comment before the first section, a comment inside [Form] and Top twice, so the
// expected text shows what SetValue keeps, replaces and drops.
TEST(IniDocument, ReplacesOwnKeysAndKeepsTheRest) {
    IniDocument document = IniDocument::FromText(
        "; user notes\n[Other]\nx=1\n[Form]\n; where it was\nTop=1\nTop=2\nExtra=keep\n");
    // The first Top is replaced where it stands, and the second Top=2 is gone from the output.
    document.SetValue("Form", "Top", "336");
    // A key the section lacks goes after the section's last key, here after Extra=keep.
    document.SetValue("Form", "Left", "589");
    // A missing section is appended at the end of the text, under the name as given.
    document.SetValue("LT_Korvo", "Kakudo", "180.0");
    // Text puts two blank lines before each section header and one blank line before a comment
    // inside a section, while the comment before the first header stays first.
    EXPECT_EQ(document.Text(),
              "; user notes\n\n\n[Other]\nx=1\n\n\n[Form]\n\n; where it was\nTop=336\nExtra=keep\n"
              "Left=589\n\n\n[LT_Korvo]\nKakudo=180.0\n");
}

// The first document has blank lines of its own and CRLF endings; once Text has laid it out, a
// second read and write gives the same bytes, so the blank lines Text adds are not added again on
// each save.
TEST(IniDocument, SavingTwiceChangesNothing) {
    const IniDocument first = IniDocument::FromText(
        "; notes\r\n\r\n[A]\r\n; about x\r\nx=1\r\n\r\n\r\n[B]\r\ny = 2\r\n; trailing\r\n");
    const std::string once = first.Text();
    EXPECT_EQ(IniDocument::FromText(once).Text(), once);
}

TEST(IniDocument, ValueLineBreaksCannotAddKeys) {
    IniDocument document;
    // The value carries a line feed and a carriage return that could start a new "Keta1" line in
    // the written text.
    document.SetValue("LT_Korvo", "M_Layer", "A\nKeta1=6\r");
    const IniDocument reread = IniDocument::FromText(document.Text());
    // Read back, the line feed has become a blank and the trailing carriage return is gone, so the
    // whole remainder stays inside M_Layer.
    EXPECT_EQ(reread.Value("LT_Korvo", "M_Layer"), "A Keta1=6");
    EXPECT_EQ(reread.Value("LT_Korvo", "Keta1"), std::nullopt);
}

// U+FEFF is a character like any other inside a value: reading one took a mark off the front
// of the value, so each save and read of a layer name beginning with marks lost one.
TEST(IniDocument, ValuesBeginningWithByteOrderMarksReadBackWhole) {
    // Two U+FEFF marks in UTF-8; the cases put them before "==1", alone, and after a letter, so a
    // mark at the very start of a value is covered with and without more text behind it.
    const std::string marks = "\xEF\xBB\xBF\xEF\xBB\xBF";
    for (const std::string& value : {marks + "==1", marks, "A" + marks}) {
        IniDocument document;
        document.SetValue("LT_Korvo", "M_Layer", value);
        const IniDocument reread = IniDocument::FromText(document.Text());
        EXPECT_EQ(reread.Value("LT_Korvo", "M_Layer"), value);
        // A second save and read must still give the value whole, so a value is not shortened by
        // one mark on each round trip.
        EXPECT_EQ(IniDocument::FromText(reread.Text()).Value("LT_Korvo", "M_Layer"), value);
    }
}

TEST(ReadSettingsFile, MissingFileIsNothing) {
    const ScratchFolder dir;
    // A missing path gives an empty optional rather than an exception.
    EXPECT_FALSE(ReadSettingsFile(dir / "none.ini").has_value());
    EXPECT_FALSE(ReadSettingsFile(dir.Path()).has_value());  // a folder is no settings file
}

TEST(ReadSettingsFile, ReadsShiftJisFiles) {
    const ScratchFolder dir;
    // The file is Shift JIS with CRLF endings and no mark; the value must come back as UTF-8
    // through Value.
    WriteBytes(dir / "k.ini", "[LT_Korvo]\r\nM_Layer=\x95\xB6\x8E\x9A\r\n");
    const auto document = ReadSettingsFile(dir / "k.ini");
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->Value("LT_Korvo", "M_Layer"), "文字");
}

TEST(UpdateSettingsFile, WritesUtf8AndKeepsForeignKeysByteForByte) {
    const ScratchFolder dir;
    // [Mine] is another program's section, and its note value is two Shift JIS bytes.
    WriteBytes(dir / "k.ini", "[Mine]\r\nnote=\x95\xB6\r\n[Form]\r\nTop=1\r\n");
    UpdateSettingsFile(dir / "k.ini", [](IniDocument& d) { d.SetValue("Form", "Top", "文"); });
    // The foreign value keeps its original bytes while the new Top is written in UTF-8, CRLF
    // becomes LF, and two blank lines come before [Form].
    EXPECT_EQ(ReadBytes(dir / "k.ini"), "[Mine]\nnote=\x95\xB6\n\n\n[Form]\nTop=文\n");
}

// The file as bytes: an unreadable line costs that line only, UTF-16 is read and written back as
// UTF-16, and keys of others keep their bytes whatever they are.
TEST(UpdateSettingsFile, KeepsWhatCanBeReadByteForByte) {
    // One case: the raw file bytes, the Form/Top value expected on reading, and the exact bytes
    // expected after Top is set to 5.
    struct Row {
        const char* name;
        std::string file;
        const char* top;  // Form/Top as read
        std::string written;
    };
    // Builds UTF-16LE bytes: the FF FE mark, then each code unit low byte first, so '[' (0x005B)
    // becomes 5B 00; a surrogate pair goes out as its two units.
    const auto le = [](std::u16string_view text) {
        std::string bytes = "\xFF\xFE";
        for (const char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    };
    // The big-endian form: the FE FF mark, then each unit high byte first, so '[' becomes 00 5B.
    const auto be = [](std::u16string_view text) {
        std::string bytes = "\xFE\xFF";
        for (const char16_t unit : text) {
            bytes += static_cast<char>(unit >> 8);
            bytes += static_cast<char>(unit & 0xFF);
        }
        return bytes;
    };
    // The "s" suffix keeps the embedded NUL in the std::string; expected outputs show the NUL line
    // and the UTF-16 lines holding a lone 0xD800 or a NUL dropped, the odd trailing byte gone,
    // bytes readable as neither encoding kept, and each UTF-16 file written back in its own byte
    // order with its mark.
    const Row rows[] = {
        {"NulCostsItsLineOnly", "[Mine]\r\na=1\r\nb=\0x\r\n[Form]\r\nTop=7\r\n"s, "7",
         "[Mine]\na=1\n\n\n[Form]\nTop=5\n"},
        {"NeitherUtf8NorShiftJis", "[Mine]\nb=\x80\xFF\xA0\x81\n[Form]\nTop=1\n", "1",
         "[Mine]\nb=\x80\xFF\xA0\x81\n\n\n[Form]\nTop=5\n"},
        {"Utf16LittleEndian", le(u"[Mine]\r\nnote=文\r\n[Form]\r\nTop=3\r\n"), "3",
         le(u"[Mine]\nnote=文\n\n\n[Form]\nTop=5\n")},
        {"Utf16BigEndian", be(u"[Form]\r\nTop=4\r\n[Mine]\r\nnote=𝄞\r\n"), "4",
         be(u"[Form]\nTop=5\n\n\n[Mine]\nnote=𝄞\n")},
        {"Utf16BadLinesOnly",
         le(u"[Mine]\r\nx=\xD800!\r\ny=\0\r\nz=1\r\n[Form]\r\nTop=2\r\n"s) + "\x41", "2",
         le(u"[Mine]\nz=1\n\n\n[Form]\nTop=5\n")},
    };
    for (const Row& row : rows) {
        const ScratchFolder dir;
        WriteBytes(dir / "k.ini", row.file);
        // Reading first shows that the unreadable lines did not stop Form/Top from being found.
        EXPECT_EQ(ReadSettingsFile(dir / "k.ini")->Value("Form", "Top"), row.top) << row.name;
        // Every row gets the same edit, so the rows' written bytes differ only by what the reader
        // kept.
        UpdateSettingsFile(dir / "k.ini", [](IniDocument& d) { d.SetValue("Form", "Top", "5"); });
        EXPECT_EQ(ReadBytes(dir / "k.ini"), row.written) << row.name;
    }
}

TEST(UpdateSettingsFile, FailureNamesThePath) {
    const ScratchFolder dir;
    // A plain file named "blocker" stands where the folder of k.ini would have to be, so the write
    // cannot succeed.
    WriteBytes(dir / "blocker", "not a folder");
    const auto file = dir / "blocker" / "k.ini";
    try {
        UpdateSettingsFile(file, [](IniDocument& d) { d.SetValue("Form", "Top", "5"); });
        FAIL() << "no error";
    } catch (const SettingsWriteError& e) {
        // The message is the full path followed by the fixed Japanese text, compared exactly.
        EXPECT_EQ(std::string(e.what()), file.string() + " に書き込めません");
    }
}

TEST(UpdateSettingsFile, AFolderInTheWayIsNotOverwritten) {
    const ScratchFolder dir;
    // k.ini exists as a folder that is not empty.
    std::filesystem::create_directories(dir / "k.ini" / "inside");
    // Even an edit that changes nothing must throw rather than replace the folder.
    EXPECT_THROW(UpdateSettingsFile(dir / "k.ini", [](IniDocument&) {}), SettingsWriteError);
    // The folder and its content are still there after the failed update.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "k.ini" / "inside"));
}

TEST(SettingsPathBeside, ReplacesTheExtension) {
    // A name with no extension gets ".ini" added, and ".exe" is replaced rather than kept in front
    // of ".ini".
    EXPECT_EQ(SettingsPathBeside("/opt/korvo/bin/korvo"), "/opt/korvo/bin/korvo.ini");
    EXPECT_EQ(SettingsPathBeside("/opt/Doze23_Korvo.exe"), "/opt/Doze23_Korvo.ini");
}

// One layout: whether the program's folder exists, the XDG and home folders as names under the
// test folder ("" when unset), and whether xdg/korvo.ini already exists.
struct LocateCase {
    const char* name;
    bool writableFolder;
    const char* xdg;
    const char* home;
    bool personalExists;
    const char* read;  // relative to the test folder; "beside" is bin/korvo.ini
    const char* write;
};

class LocateSettingsTest : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateSettingsTest, ChoosesTheFiles) {
    const LocateCase& c = GetParam();
    const ScratchFolder dir;
    // A folder that does not exist cannot be written, even by root.
    const auto bin = dir / (c.writableFolder ? "bin" : "missing");
    if (c.writableFolder) {
        std::filesystem::create_directories(bin);
    }
    if (c.personalExists) {
        std::filesystem::create_directories(dir / "xdg");
        WriteBytes(dir / "xdg" / "korvo.ini", "");
    }
    const auto at = [&](std::string_view name) { return (dir / name).string(); };
    // An empty xdg stays empty and stands for an unset variable; any other name is joined to the
    // test folder, so the path is absolute.
    const std::string xdg = *c.xdg ? at(c.xdg) : std::string(c.xdg);
    // An empty home is also passed through as "".
    const std::string home = *c.home ? at(c.home) : "";
    // LocateSettings is given the program path, not its folder, and works out the settings files
    // from it.
    const SettingsLocation location = LocateSettings(bin / "korvo", xdg, home);
    const auto expected = [&](std::string_view name) {
        return name == "beside" ? bin / "korvo.ini" : dir / name;
    };
    EXPECT_EQ(location.readFile, expected(c.read));
    EXPECT_EQ(location.writeFile, expected(c.write));
}

// The beside file wins when its folder can be written; otherwise an existing personal file is used
// for both; on a first run the beside file is read and the personal one written; without XDG the
// personal file sits under home/.config.
INSTANTIATE_TEST_SUITE_P(Folders, LocateSettingsTest,
                         ::testing::Values(LocateCase{"WritableBeside", true, "xdg", "home", true,
                                                      "beside", "beside"},
                                           LocateCase{"ReadOnlyToXdg", false, "xdg", "home", true,
                                                      "xdg/korvo.ini", "xdg/korvo.ini"},
                                           LocateCase{"FirstRunReadsBeside", false, "xdg", "home",
                                                      false, "beside", "xdg/korvo.ini"},
                                           LocateCase{"NoXdgUsesHomeConfig", false, "", "home",
                                                      false, "beside", "home/.config/korvo.ini"}),
                         [](const auto& row) { return row.param.name; });

// A relative XDG value is treated like an unset one, so the write goes under the home folder's
// .config.
TEST(LocateSettings, RelativeXdgFolderIsIgnored) {
    const SettingsLocation location =
        LocateSettings("/nonexistent/bin/korvo", "relative/config", "/home/u");
    EXPECT_EQ(location.writeFile, "/home/u/.config/korvo.ini");
    // createFolder is set for the chosen write file.
    EXPECT_TRUE(location.createFolder);
}

}  // namespace
}  // namespace app
