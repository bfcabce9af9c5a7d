/*
 * Checks how SFV lists are parsed and found on disk. The parsing tests write bytes into a
 * temporary folder, hand the path to ParseSFVFile and compare the result or the error text. A line
 * that is neither blank nor a comment shows up in Entries even without a valid checksum, and
 * BadLines then points at it by index. The last tests leave parsing aside and check which files a
 * folder listing and a tree walk return, and in what order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "folders/discover.hpp"
#include "sfv/parse.hpp"
#include "test_util.hpp"

namespace relvet::sfv {
namespace {

using relvet::testing::TempDir;

// With only Filename set, the whole line without its line end is expected there unchanged, as
// "file.rar 0x1a2b3c4d" shows.
struct LineCase {
  std::string Content;
  std::string Filename;  // empty: no entry expected
  std::string Checksum;  // empty (with a Filename): a line that is not an entry
};

TEST(ParseSFVFile, LineRules) {
  // A checksum is the last field and exactly eight hex digits: 8CDC168 has seven, 8CDC16830 nine.
  // An é takes two bytes, so "é1a2b3c" fills eight bytes and still fails, as not all of them are
  // hex digits. Some literals are split in two because a \x escape swallows every hex digit after
  // it, which would include the b of "b.rar".
  const LineCase cases[] = {
      {"file.rar 1a2b3c4d\n", "file.rar", "1A2B3C4D"},
      {"My  Song.mp3\t00ff00ff\n", "My Song.mp3", "00FF00FF"},
      {"file.rar 1a2b3c4d\r\n", "file.rar", "1A2B3C4D"},
      {"file.rar 1a2b3c4d\r", "file.rar", "1A2B3C4D"},
      {"  \t file.rar   1a2b3c4d   ", "file.rar", "1A2B3C4D"},
      {"file.rar zzzzzzzz", "file.rar zzzzzzzz", ""},
      {"a\xc2\xa0" "b.rar\xe2\x80\x83" "12345678", "a b.rar", "12345678"},  // NBSP, em space
      {"   ; comment 12345678\n", "", ""},
      {"   ; Erstellt f\xc3\xbcr Gruppe am 01.01.2020 um 12:00:00\n", "", ""},
      {"file.rar 0x1a2b3c4d\n", "file.rar 0x1a2b3c4d", ""},
      {"file.rar\n", "file.rar", ""},
      {"file.rar 1a2b3c4d extra\n", "file.rar 1a2b3c4d extra", ""},
      {"b.rar 8CDC16830\n", "b.rar 8CDC16830", ""},
      {"b.rar 8CDC168\n", "b.rar 8CDC168", ""},
      {"\n\n\r\n", "", ""},
      {"\r\r\n\r", "", ""},
      {"a\vb.rar\f1a2b3c4d\n", "a b.rar", "1A2B3C4D"},  // vertical tab and form feed
      {"\xc3\x9c  b.rar\t1a2b3c4d\n", "\xc3\x9c b.rar", "1A2B3C4D"},
      {"b.rar 1a2b3c4\xc3\xa9\n", "b.rar 1a2b3c4\xc3\xa9", ""},  // nine bytes
      {"b.rar \xc3\xa9" "1a2b3c\n", "b.rar \xc3\xa9" "1a2b3c", ""},
      {"\xc3\x9c\xc2\xa0" "b.rar\t1a2b3c4\n", "\xc3\x9c\xc2\xa0" "b.rar\t1a2b3c4", ""},
      // Ctrl-Z ends the file (DOS) as its very last byte only.
      {"file.rar 1a2b3c4d\x1a", "file.rar", "1A2B3C4D"},
      {"file.rar 1a2b3c4d\n\x1a", "file.rar", "1A2B3C4D"},
      {"file.rar 1a2b3c4d\x1a\n", "file.rar 1a2b3c4d\x1a", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Content);
    TempDir dir;
    // The fixed first entry keeps the file valid when the tested line yields nothing, since a list
    // without a valid entry is an error. It also puts the tested result at index 1.
    std::string path = dir.Write("rel/test.sfv", "ok.bin 00000000\n" + c.Content);
    auto file = ParseSFVFile(path);
    ASSERT_TRUE(file.has_value()) << file.error().Text();
    ASSERT_EQ(file->Entries.size(), c.Filename.empty() ? 1u : 2u);
    if (c.Filename.empty()) continue;
    EXPECT_EQ(file->Entries[1].Filename, c.Filename);
    EXPECT_EQ(file->Entries[1].Checksum, c.Checksum);
    EXPECT_EQ(file->Entries[1].NotAnEntry(), c.Checksum.empty());
    EXPECT_EQ(file->Entries[1].Path, c.Checksum.empty() ? path : dir / ("rel/" + c.Filename));
    EXPECT_EQ(file->BadLines.size(), c.Checksum.empty() ? 1u : 0u);
    EXPECT_EQ(file->Dir, dir / "rel");
    EXPECT_EQ(file->Path, path);
  }
}

// Lines end at "\n", "\r\n" or a lone "\r" (lists made on old Macs); each counts once.
TEST(ParseSFVFile, LineEndsAndNumbers) {
  struct Case {
    std::string Content;
    std::vector<std::string> Names;  // of the entries, in order
    std::vector<std::pair<size_t, size_t>> BadLines;
  } cases[] = {
      {"a.rar 12345678\rb.rar 12345678\r", {"a.rar", "b.rar"}, {}},
      {"a 12345678\rb 12345678\r\nc\n\rd 12345678\r\re",
       {"a", "b", "c", "d", "e"},
       {{2, 3}, {4, 7}}},
      {"\r\n\r\n\nx\r\n; y\r\r\nz 12345678", {"x", "z"}, {{0, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Content);
    TempDir dir;
    auto file = ParseSFVFile(dir.Write("a.sfv", c.Content));
    ASSERT_TRUE(file) << file.error().Text();
    std::vector<std::string> names;
    for (const auto& e : file->Entries) names.push_back(e.Filename);
    EXPECT_EQ(names, c.Names);
    std::vector<std::pair<size_t, size_t>> bad;
    for (const auto& b : file->BadLines) bad.emplace_back(b.Index, b.Line);
    EXPECT_EQ(bad, c.BadLines);
  }
}

// Only names whose blank runs were reduced keep the name as written.
TEST(ParseSFVFile, NamesAsWritten) {
  TempDir dir;
  auto file = ParseSFVFile(dir.Write(
      "a.sfv",
      "a b 12345678\nMy  Song.mp3\t12345678\nx\xc2\xa0\xc2\xa0y 12345678\nc\td 12345678\n"));
  ASSERT_TRUE(file) << file.error().Text();
  std::vector<std::pair<size_t, std::string>> written;
  for (const auto& w : file->WrittenNames) written.emplace_back(w.Index, w.Name);
  // Index is the place in Entries. "a b" at 0 has a single plain space and is missing here, while
  // "c\td" is listed although its run is just one tab.
  EXPECT_EQ(written, (std::vector<std::pair<size_t, std::string>>{
                         {1, "My  Song.mp3"}, {2, "x\xc2\xa0\xc2\xa0y"}, {3, "c\td"}}));
}

// The file is read in blocks of 64 KiB: a line cut by a block's end must come out whole,
// wherever the cut falls (inside the name, the checksum, between CR and LF, ...).
TEST(ParseSFVFile, LinesCutByReadBlocks) {
  const std::string lines[] = {"My  File.bin\t1a2b3c4d\r\n",
                               "\xc3\x9c\xc2\xa0name.bin 1A2B3C4D\n",  // no-break space
                               "My  File.bin\t1a2b3c4d\r"};
  const std::string names[] = {"My File.bin", "\xc3\x9c name.bin", "My File.bin"};
  for (size_t which = 0; which < 3; ++which) {
    for (size_t cut = 0; cut <= lines[which].size(); ++cut) {
      SCOPED_TRACE(::testing::Message() << "line " << which << " cut at " << cut);
      TempDir dir;
      // A comment line long enough that the next line starts cut bytes before 65536.
      std::string content = ";" + std::string(65536 - cut - 2, 'x') + "\n";
      // The comment line takes 1 + (65536 - cut - 2) + 1 bytes, which is 65536 - cut. With cut 5,
      // the first block ends after "My  F" of the first line. At cut 0 the comment holds 65535
      // bytes before its line end, just the longest line accepted. The closing "bad" has no
      // checksum, so its number shows whether the line ends before it were counted right.
      content += lines[which] + "other.bin 00000000\nbad";
      auto file = ParseSFVFile(dir.Write("a.sfv", content));
      ASSERT_TRUE(file) << file.error().Text();
      ASSERT_EQ(file->Entries.size(), 3u);
      ASSERT_EQ(file->BadLines.size(), 1u);
      EXPECT_EQ(file->BadLines[0].Line, 4u);  // a "\r\n" cut in two is still one line end
      EXPECT_EQ(file->Entries[0].Filename, names[which]);
      EXPECT_EQ(file->Entries[0].Checksum, "1A2B3C4D");
      EXPECT_EQ(file->Entries[0].Path, dir / names[which]);
      EXPECT_EQ(file->Entries[1].Filename, "other.bin");
    }
  }
}

TEST(ParseSFVFile, RelativePathJoinsBelowCurrentFolder) {
  TempDir dir;
  dir.Write("rel/a.sfv", "x.bin 12345678\nsub/../y.bin 12345678\n");
  dir.Write("b.sfv", "z.bin 12345678\n");
  // The working folder belongs to the whole process. It is put back before the first ASSERT,
  // because a failing ASSERT leaves the test at once and later tests would run inside a removed
  // folder.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  auto inSub = ParseSFVFile("rel/a.sfv");
  auto here = ParseSFVFile("b.sfv");
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(inSub);
  ASSERT_TRUE(here);
  EXPECT_EQ(inSub->Entries[0].Path, "rel/x.bin");
  // The join is textual: sub does not exist, yet "sub/.." cancels out.
  EXPECT_EQ(inSub->Entries[1].Path, "rel/y.bin");
  EXPECT_EQ(here->Dir, ".");
  EXPECT_EQ(here->Entries[0].Path, "z.bin");
}

TEST(ParseSFVFile, PathsJoinLexically) {
  TempDir dir;
  // None of these files exist. ".." climbs out of the list's folder, a name with a leading slash
  // is still joined below that folder, and the double slash shrinks to one.
  std::string path = dir.Write("rel/a.sfv",
                               "../other/file.rar 12345678\n/abs.rar 12345678\nCD1//t.rar 12345678\n");
  auto file = ParseSFVFile(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Entries[0].Path, dir / "other/file.rar");
  EXPECT_EQ(file->Entries[1].Path, dir / "rel/abs.rar");
  EXPECT_EQ(file->Entries[2].Path, dir / "rel/CD1/t.rar");
}

TEST(ParseSFVFile, DuplicatesStay) {
  TempDir dir;
  // Two lines for one name give two entries in file order; neither replaces the other.
  auto file = ParseSFVFile(dir.Write("a.sfv", "x 12345678\nx abcdef12\n"));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->Entries.size(), 2u);
  EXPECT_EQ(file->Entries[1].Checksum, "ABCDEF12");
}

TEST(ParseSFVFile, Errors) {
  TempDir dir;
  // Bad lines without a single valid entry are an error, while one overlong line fails the whole
  // file even between two good entries. The garbage string is given its length, 14, because it
  // begins with a zero byte, at which a plain C string would end.
  struct Case {
    std::string Content;
    std::string Message;
  } cases[] = {
      {"; only comments\n\n   \n", "no valid entries found in SFV file"},
      {"", "no valid entries found in SFV file"},
      {std::string("\x00\x01\xff\xfe garbage\x00", 14), "no valid entries found in SFV file"},
      {"b.rar 8CDC16830\n; comment\nb.rar\n", "no valid entries found in SFV file"},
      {"a.rar 12345678\n" + std::string(70000, 'x') + "\nb.rar 12345678\n",
       "error reading SFV file: line too long (more than 65535 bytes)"},
      {"a.rar 12345678\n" + std::string(65536, 'x'),
       "error reading SFV file: line too long (more than 65535 bytes)"},
  };
  for (const auto& c : cases) {
    auto file = ParseSFVFile(dir.Write("bad.sfv", c.Content));
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().Text(), c.Message);
  }
  // Never read (a device never ends, a FIFO blocks); a folder fails at its first read.
  mkfifo((dir / "fifo.sfv").c_str(), 0644);
  std::filesystem::create_symlink("/dev/null", dir / "null.sfv");
  std::filesystem::create_symlink("/dev/zero", dir / "zero.sfv");
  for (const char* name : {"fifo.sfv", "null.sfv", "zero.sfv"}) {
    auto special = ParseSFVFile(dir / name);
    ASSERT_FALSE(special) << name;
    EXPECT_EQ(special.error().Text(), "failed to open SFV file: not a regular file") << name;
  }
  auto missing = ParseSFVFile(dir / "nope.sfv");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Text(),
            "failed to open SFV file: open " + (dir / "nope.sfv") + ": no such file or directory");
}

// A byte-order mark at the very start belongs to no name; anywhere else it is kept.
TEST(ParseSFVFile, ByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  // In the second case a mark left in place would hide the semicolon, and the comment would count
  // as a second entry. In the third, only the first of two marks goes.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {bom + "a.rar 12345678\nb.rar 12345678\n", {"a.rar", "b.rar"}},
      {bom + "; comment\na.rar 12345678\n", {"a.rar"}},
      {bom + bom + "a.rar 12345678\n", {bom + "a.rar"}},
      {"a.rar 12345678\n" + bom + "b.rar 12345678\n", {"a.rar", bom + "b.rar"}},
  };
  for (const auto& [content, names] : cases) {
    TempDir dir;
    auto file = ParseSFVFile(dir.Write("a.sfv", content));
    ASSERT_TRUE(file) << file.error().Text();
    ASSERT_EQ(file->Entries.size(), names.size()) << content;
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(file->Entries[i].Filename, names[i]);
  }
}

TEST(ParseSFVFile, LongestLinesAccepted) {
  TempDir dir;
  // The name, one blank and eight digits make 65526 + 9 = 65535 bytes, the limit. The line end
  // does not count towards it.
  std::string name(65535 - 9, 'n');
  auto withLF = ParseSFVFile(dir.Write("a.sfv", name + " 12345678\n"));
  ASSERT_TRUE(withLF) << withLF.error().Text();
  auto withoutLF = ParseSFVFile(dir.Write("b.sfv", name + " 12345678"));
  ASSERT_TRUE(withoutLF) << withoutLF.error().Text();
}

TEST(FindSFVFiles, NameOrderAndCaseFolding) {
  TempDir dir;
  // Only the names matter here, so the files are empty. The expected order is by bytes: "A" (0x41)
  // before "b" (0x62), and the long s, which starts with 0xC5, last. The folder is left out in
  // spite of its name.
  dir.Write("b.sfv", "");
  dir.Write("A.SFV", "");
  dir.Write("c.txt", "");
  dir.Write("d.Sfv", "");
  dir.Write("\xc5\xbf.\xc5\xbf" "fv", "");  // long s folds to s
  dir.Mkdir("folder.sfv");
  auto found = FindSFVFiles(dir.Path());
  ASSERT_TRUE(found);
  std::vector<std::string> want = {dir / "A.SFV", dir / "b.sfv", dir / "d.Sfv",
                                   dir / "\xc5\xbf.\xc5\xbf" "fv"};
  EXPECT_EQ(*found, want);
}

TEST(FindSFVFiles, Errors) {
  TempDir dir;
  dir.Write("a.txt", "");
  auto none = FindSFVFiles(dir.Path());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Text(), "no SFV files found in directory: " + dir.Path());
  auto gone = FindSFVFiles(dir / "missing");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().Text(),
            "failed to read directory: open " + (dir / "missing") + ": no such file or directory");
}

TEST(SFVTreeSearch, WalkOrderHiddenAndUnreadable) {
  TempDir dir;
  dir.Write("z.sfv", "");
  dir.Write("A/x.sfv", "");
  dir.Write("A/B/y.SFV", "");
  dir.Write(".hidden/h.sfv", "");
  dir.Write("locked/l.sfv", "");
  dir.Write("b.sfv", "");
  // The walk does not follow this link, or A's two lists would turn up again below it.
  std::filesystem::create_directory_symlink(dir / "A", dir / "link");
  chmod((dir / "locked").c_str(), 0);
  const std::vector<std::string> found = folders::SearchTree(dir.Path(), HasSFVExtension).Found;
  // Files and folders are taken together in byte order: A is walked before b.sfv, and B before
  // x.sfv. The locked folder is passed over without failing the search; where it can be read, its
  // list belongs at index 4, between b.sfv and z.sfv.
  std::vector<std::string> want = {dir / ".hidden/h.sfv", dir / "A/B/y.SFV", dir / "A/x.sfv",
                                   dir / "b.sfv", dir / "z.sfv"};
  if (geteuid() == 0) want.insert(want.begin() + 4, dir / "locked/l.sfv");  // root reads anyway
  EXPECT_EQ(found, want);
}

}  // namespace
}  // namespace relvet::sfv
