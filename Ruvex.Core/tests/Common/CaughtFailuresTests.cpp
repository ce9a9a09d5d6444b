/*
 * Checks what CaughtFailures::Report does with a failure: it passes it with its tag to the
 * handler, tolerates a missing or throwing handler, and leaves cancellations out. The tests share
 * one static handler setting, so each puts it back to null.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Ruvex.Core/Common/CancellationToken.h"
#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Common/FailureText.h"

using namespace Ruvex::Core::Common;

TEST(CaughtFailures, ReportsToTheHandlerAndSurvivesABrokenOne) {
  const auto failure = std::make_exception_ptr(std::runtime_error("chart unreadable"));
  CaughtFailures::SetHandler(nullptr);
  EXPECT_NO_THROW(CaughtFailures::Report(failure, "Core.CompareCharts"));

  std::string seen;
  CaughtFailures::SetHandler(
      [&](std::exception_ptr f, std::string_view tag) { seen = std::string(tag) + ": " + FailureText(f); });
  CaughtFailures::Report(failure, "Core.CompareCharts");
  EXPECT_EQ(seen, "Core.CompareCharts: chart unreadable");

  // The exception thrown by the handler itself must not leave Report.
  CaughtFailures::SetHandler([](std::exception_ptr, std::string_view) { throw std::logic_error("reporter broke"); });
  EXPECT_NO_THROW(CaughtFailures::Report(failure, "Excel.ReadNames"));
  CaughtFailures::SetHandler(nullptr);
  EXPECT_EQ(CaughtFailures::Handler(), nullptr);
}

TEST(CaughtFailures, ACancellationIsNoFailure) {
  int seen = 0;
  CaughtFailures::SetHandler([&](std::exception_ptr, std::string_view) { ++seen; });
  CaughtFailures::Report(std::make_exception_ptr(OperationCancelled()), "Excel.ReadCharts");
  EXPECT_EQ(seen, 0);
  // The handler refers to the local counter, so it must be gone before the test returns.
  CaughtFailures::SetHandler(nullptr);
}
