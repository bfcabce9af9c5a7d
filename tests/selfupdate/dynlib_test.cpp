/*
 * Tests loading shared libraries at run time. A Loader is made for a library name, Bind fills one
 * function pointer by symbol name, and Status then tells whether everything succeeded. The last
 * test checks the finished tables for curl, archive and crypto.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "selfupdate/dynlib.hpp"

namespace relvet::selfupdate::dynlib {
namespace {

TEST(DynlibTest, LoaderReportsWhatIsMissing) {
  struct Case {
    const char* Soname;
    const char* Symbol;
    const char* WantPrefix;  // nullptr: loads
    const char* WantMention;
  };
  const Case cases[] = {
      {"libc.so.6", "strlen", nullptr, nullptr},
      {"librelvet-absent.so.0", "strlen", "cannot load librelvet-absent.so.0: ",
       "librelvet-absent.so.0"},
      {"libc.so.6", "relvet_absent_symbol", "cannot load libc.so.6: ", "relvet_absent_symbol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Soname) + " " + c.Symbol);
    Loader loader(c.Soname);
    // decltype gives the pointer the exact type of strlen, so the call through it has the right
    // signature.
    decltype(&std::strlen) fn = nullptr;
    loader.Bind(fn, c.Symbol);
    auto ok = loader.Status();
    if (c.WantPrefix == nullptr) {
      ASSERT_TRUE(ok) << ok.error().Text();
      EXPECT_EQ(fn("four"), 4u);
      continue;
    }
    ASSERT_FALSE(ok);
    EXPECT_TRUE(ok.error().Text().starts_with(c.WantPrefix)) << ok.error().Text();
    // The search starts after the prefix, which already contains the library name in the
    // absent-library case; a match there would say nothing about the detail that follows.
    EXPECT_NE(ok.error().Text().find(c.WantMention, std::strlen(c.WantPrefix)),
              std::string::npos)
        << ok.error().Text();
  }
}

TEST(DynlibTest, FirstFailureIsKept) {
  Loader loader("libc.so.6");
  decltype(&std::strlen) fn = nullptr;
  // The failing bind comes first so that the later success has a chance to hide it.
  loader.Bind(fn, "relvet_absent_symbol");
  loader.Bind(fn, "strlen");  // found, but the table is incomplete all the same
  auto ok = loader.Status();
  ASSERT_FALSE(ok);
  EXPECT_NE(ok.error().Text().find("relvet_absent_symbol"), std::string::npos);
}

// Every pointer of a table must be set once it loads; a forgotten bind would be a null call.
template <class Table>
void ExpectComplete(const Result<const Table*>& first, const Result<const Table*>& again) {
  ASSERT_TRUE(first) << first.error().Text();
  ASSERT_TRUE(again);
  EXPECT_EQ(*first, *again) << "loaded twice";
  // Reads the table as an array of function pointers, which requires Table to hold nothing else.
  // With 8-byte pointers, a 24-byte table gives three slots.
  const auto* slots = reinterpret_cast<void (*const*)()>(*first);
  for (size_t i = 0; i < sizeof(Table) / sizeof(void (*)()); ++i) {
    EXPECT_NE(slots[i], nullptr) << "slot " << i;
  }
}

TEST(DynlibTest, SystemLibrariesLoadCompletelyAndOnce) {
  // Both calls must return the same address, so the order in which the arguments are evaluated
  // does not matter.
  ExpectComplete(LoadCurl(), LoadCurl());
  ExpectComplete(LoadArchive(), LoadArchive());
  ExpectComplete(LoadCrypto(), LoadCrypto());
}

}  // namespace
}  // namespace relvet::selfupdate::dynlib
