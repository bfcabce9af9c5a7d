#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "selfupdate/dynlib.hpp"

namespace relvet::selfupdate::dynlib {
namespace {

TEST(DynlibTest, LoaderReportsWhatIsMissing) {
  struct Case {
    const char* soname;
    const char* symbol;
    const char* wantPrefix;  // nullptr: loads
    const char* wantMention;
  };
  const Case cases[] = {
      {"libc.so.6", "strlen", nullptr, nullptr},
      {"librelvet-absent.so.0", "strlen", "cannot load librelvet-absent.so.0: ",
       "librelvet-absent.so.0"},
      {"libc.so.6", "relvet_absent_symbol", "cannot load libc.so.6: ", "relvet_absent_symbol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.soname) + " " + c.symbol);
    Loader loader(c.soname);
    decltype(&std::strlen) fn = nullptr;
    loader.bind(fn, c.symbol);
    auto ok = loader.status();
    if (c.wantPrefix == nullptr) {
      ASSERT_TRUE(ok) << ok.error().text();
      EXPECT_EQ(fn("four"), 4u);
      continue;
    }
    ASSERT_FALSE(ok);
    EXPECT_TRUE(ok.error().text().starts_with(c.wantPrefix)) << ok.error().text();
    EXPECT_NE(ok.error().text().find(c.wantMention, std::strlen(c.wantPrefix)),
              std::string::npos)
        << ok.error().text();
  }
}

TEST(DynlibTest, FirstFailureIsKept) {
  Loader loader("libc.so.6");
  decltype(&std::strlen) fn = nullptr;
  loader.bind(fn, "relvet_absent_symbol");
  loader.bind(fn, "strlen");  // found, but the table is incomplete all the same
  auto ok = loader.status();
  ASSERT_FALSE(ok);
  EXPECT_NE(ok.error().text().find("relvet_absent_symbol"), std::string::npos);
}

// Every pointer of a table must be set once it loads; a forgotten bind would be a null call.
template <class Table>
void expectComplete(const Result<const Table*>& first, const Result<const Table*>& again) {
  ASSERT_TRUE(first) << first.error().text();
  ASSERT_TRUE(again);
  EXPECT_EQ(*first, *again) << "loaded twice";
  const auto* slots = reinterpret_cast<void (*const*)()>(*first);
  for (size_t i = 0; i < sizeof(Table) / sizeof(void (*)()); ++i) {
    EXPECT_NE(slots[i], nullptr) << "slot " << i;
  }
}

TEST(DynlibTest, SystemLibrariesLoadCompletelyAndOnce) {
  expectComplete(LoadCurl(), LoadCurl());
  expectComplete(LoadArchive(), LoadArchive());
  expectComplete(LoadCrypto(), LoadCrypto());
}

}  // namespace
}  // namespace relvet::selfupdate::dynlib
