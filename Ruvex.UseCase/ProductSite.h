#pragma once
// The product web site that the programs talk to: where error reports go and
// which page "what's new" falls back to. Chosen at build time, with defaults.

#include <string>

namespace Ruvex::UseCase {

struct ProductSite {
  std::string Host;          // host name, optionally with ":port"
  std::string ReportMarker;  // value of the header that marks an error report

  static const ProductSite& Default();

  std::string TopPage() const { return "https://" + Host + "/"; }
  std::string ErrorReportEndpoint() const { return "https://" + Host + "/api/errorReport"; }
};

}  // namespace Ruvex::UseCase
