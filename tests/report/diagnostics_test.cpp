// What fails a run, and what the diagnostics write.
#include "report/diagnostics.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace relvet::report {
namespace {

TEST(Diagnostics, WhatFailsTheRun) {
  struct Case {
    const char* Name;
    std::function<void(Diagnostics&)> Report;
    bool Failed;
    int64_t Errors, Warnings;
    const char* Written;
  };
  // Failing and counting are separate: an unchecked item counts as a warning yet fails the run,
  // while a failed item fails it with no count and no text. Plain warnings and notices leave the
  // run passed.
  const Case cases[] = {
      {"nothing", [](Diagnostics&) {}, false, 0, 0, ""},
      {"error", [](Diagnostics& d) { d.Error("Error: e\n"); }, true, 1, 0, "Error: e\n"},
      {"unchecked", [](Diagnostics& d) { d.Unchecked("No SFV files found in x\n"); }, true, 0, 1,
       "No SFV files found in x\n"},
      {"warning", [](Diagnostics& d) { d.Warning("Warning: w\n"); }, false, 0, 1, "Warning: w\n"},
      {"notice", [](Diagnostics& d) { d.Notice("2 folders checked\n"); }, false, 0, 0,
       "2 folders checked\n"},
      {"failed item", [](Diagnostics& d) { d.ItemFailed(); }, true, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Diagnostics& d = Diagnostics::Run();
    d.ItemFailed();  // a new run forgets the last one's failures
    d.Begin();
    // Capture starts after Begin, so the text compared is what c.Report alone wrote.
    testing::internal::CaptureStderr();
    c.Report(d);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Written);
    EXPECT_EQ(d.Failed(), c.Failed);
    EXPECT_EQ(d.Errors(), c.Errors);
    EXPECT_EQ(d.Warnings(), c.Warnings);
  }
  // The last case leaves the run failed; starting a new one keeps that out of tests that come
  // later in the same process.
  Diagnostics::Run().Begin();
}

}  // namespace
}  // namespace relvet::report
