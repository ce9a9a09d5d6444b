/*
 * Parses word lists without running a command and checks what is refused, what is accepted and
 * which values are stored. ParseCliWords gives each parse a fresh error stream and returns the
 * verdict, the arguments and the message together. A refusal must leave the arguments empty and
 * write one message followed by the usage hint; accepted lines are checked field by field.
 * PeekLang is tested apart, because it finds a language in words that need not form a valid line.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Ruvex.Localization/Loc.h"
#include "ruvex/CliArgs.h"

using Ruvex::Cli::CliArgs;
using Ruvex::Cli::CliCommand;
using Ruvex::Localization::Loc;

namespace {

struct ArgsParseOutcome {
  bool Ok;
  std::optional<CliArgs> Args;
  std::string Errors;
};

ArgsParseOutcome ParseCliWords(const std::vector<std::string>& words) {
  // The expected messages are English literals, so the language is fixed before each parse.
  Loc::SetLanguage("en");
  std::ostringstream errors;
  std::optional<CliArgs> args;
  const bool ok = CliArgs::TryParse(words, errors, args);
  return {ok, args, errors.str()};
}

const std::string kUsageHintLine =
    "The command syntax and the default exit code changed in v2.0.0. Run ruvex --help for usage.\n";

}  // namespace

// Just one refusal is reported per line: git with both --quiet and --base names only -q. For git
// the message uses the short form even when the long one was typed, while open repeats --quiet.
// Messages about two options that exclude each other have a fixed order, so "-q --name-status" is
// reported as "--name-status and --quiet". Unknown options are refused on either side of --help.
TEST(CliArgs, RefusalsWriteTheirMessageAndTheUsageHint) {
  struct Case {
    std::vector<std::string> Words;
    std::string Message;
  } cases[] = {
      {{"a", "--frobnicate"}, "Unknown option: --frobnicate"},
      {{"--books", "a", "b"}, "Unknown option: --books"},
      {{"--arrange-windows", "a", "b", "c", "d"}, "Unknown option: --arrange-windows"},
      {{"a", "b", "--lang"}, "Option --lang requires a value."},
      {{"a", "b", "--base"}, "Option --base requires a value."},
      {{"a", "b", "--accuracy"}, "Option --accuracy requires a value."},
      {{"a", "b", "--output"}, "Option --output requires an output folder."},
      {{"a", "b", "-o"}, "Option -o requires an output folder."},
      {{"--lang", "english"}, "--lang must be one of ja / en / zh: english"},
      {{"--accuracy", "fast"}, "--accuracy must be one of speed / precise: fast"},
      {{"git", "--recursive", "a", "b"}, "-r cannot be used with ruvex git."},
      {{"git", "--quiet", "--base", "o"}, "-q cannot be used with ruvex git."},
      {{"git", "--exit-code"}, "--exit-code cannot be used with ruvex git."},
      {{"open", "--books", "--quiet"}, "--quiet cannot be used with ruvex open."},
      {{"open", "--output", "x"}, "--output cannot be used with ruvex open."},
      {{"-q", "--name-status"}, "--name-status and --quiet cannot be used together."},
      {{"--show-all-pairs", "--quiet"}, "--show-all-pairs and --quiet cannot be used together."},
      {{"--no-output-files", "--output", "x"}, "--no-output-files and -o cannot be used together."},
      {{"--open-report", "--no-output-files", "--open-books"},
       "--no-output-files and --open-books cannot be used together."},
      {{"--help", "--bad"}, "Unknown option: --bad"},
      {{"--bad", "--help"}, "Unknown option: --bad"},
  };
  for (const auto& c : cases) {
    const auto outcome = ParseCliWords(c.Words);
    EXPECT_FALSE(outcome.Ok) << c.Message;
    EXPECT_FALSE(outcome.Args.has_value());
    EXPECT_EQ(outcome.Errors, c.Message + "\n" + kUsageHintLine);
  }
}

TEST(CliArgs, CommandWordsTargetsAndDoubleDash) {
  auto outcome = ParseCliWords({});
  ASSERT_TRUE(outcome.Ok);
  EXPECT_EQ(outcome.Args->Command, CliCommand::Compare);
  EXPECT_TRUE(outcome.Args->Positional.empty());

  // The word git is a command only in first place, and a single dash is a target. The double dash
  // itself is dropped and makes everything after it a target, so --quiet ends up in Positional and
  // the flag stays off.
  outcome = ParseCliWords({"a.xlsx", "git", "-", "--", "-x.xlsx", "--quiet"});
  ASSERT_TRUE(outcome.Ok);
  EXPECT_EQ(outcome.Args->Command, CliCommand::Compare);
  EXPECT_EQ(outcome.Args->Positional, (std::vector<std::string>{"a.xlsx", "git", "-", "-x.xlsx", "--quiet"}));
  EXPECT_FALSE(outcome.Args->Quiet);

  // Command words are case-sensitive: GIT is taken as a target of an ordinary comparison.
  outcome = ParseCliWords({"GIT", "a"});
  EXPECT_EQ(outcome.Args->Command, CliCommand::Compare);
  outcome = ParseCliWords({"git", "a"});
  EXPECT_EQ(outcome.Args->Command, CliCommand::Git);
  EXPECT_EQ(outcome.Args->Positional, std::vector<std::string>{"a"});
  outcome = ParseCliWords({"open", "--books", "--lang", "en"});
  ASSERT_TRUE(outcome.Ok);
  EXPECT_TRUE(outcome.Args->BooksOnly);
  EXPECT_EQ(outcome.Args->Lang, "en");
}

TEST(CliArgs, ValuesFlagsAndHelpRequests) {
  // An option that needs a value takes the next word whatever it looks like, so --quiet becomes
  // the folder name here and does not set the flag.
  auto outcome = ParseCliWords({"--output", "--quiet", "a", "b"});
  ASSERT_TRUE(outcome.Ok);
  EXPECT_EQ(outcome.Args->OutputDir, "--quiet");
  EXPECT_FALSE(outcome.Args->Quiet);

  outcome = ParseCliWords({"--quiet"});
  EXPECT_TRUE(outcome.Args->Quiet);
  // --quiet turns on the exit code by itself, since a run without text has no other way to tell
  // its result.
  EXPECT_TRUE(outcome.Args->ExitCode);

  // A repeated option keeps its last value, and values are matched without regard to case: EN is
  // accepted, then replaced by zh.
  outcome = ParseCliWords({"--lang", "EN", "--lang", "zh", "--accuracy", "Precise"});
  EXPECT_EQ(outcome.Args->Lang, "zh");
  EXPECT_EQ(outcome.Args->Options.MaxRcIterations, 10);
  EXPECT_TRUE(outcome.Args->Options.TryBothOrders);
  EXPECT_EQ(outcome.Args->Options.WeakMatchReleaseFloor, 0.7);

  outcome = ParseCliWords(
      {"--accuracy", "SPEED", "--no-fuzzy", "--no-row-gaps", "--no-col-gaps", "--no-moves", "--formula", "--extras"});
  const auto& o = outcome.Args->Options;
  // The two accuracies set the same three values: speed gives 1, false and 0.0, where precise gave
  // 10, true and 0.7.
  EXPECT_EQ(o.MaxRcIterations, 1);
  EXPECT_FALSE(o.TryBothOrders);
  EXPECT_EQ(o.WeakMatchReleaseFloor, 0.0);
  EXPECT_FALSE(o.EnableFuzzyNameMatching || o.ConsiderRowGaps || o.ConsiderColumnGaps || o.DetectMoves);
  EXPECT_TRUE(o.CompareByFormula && o.CompareExtras && o.UseRarityWeight);

  // Help and version win over refusals of the later checks, the last of them deciding.
  outcome = ParseCliWords({"git", "-r", "--version", "--help"});
  // Without --help, -r would be refused for git. A help request instead discards the rest of the
  // line, so Recursive is false and the options are the defaults.
  ASSERT_TRUE(outcome.Ok);
  EXPECT_EQ(outcome.Args->Command, CliCommand::Help);
  EXPECT_FALSE(outcome.Args->Recursive);
  EXPECT_EQ(outcome.Args->Options, Ruvex::Core::Comparison::ComparisonOptions::Default());
  outcome = ParseCliWords({"help", "--help", "--version"});
  EXPECT_EQ(outcome.Args->Command, CliCommand::Version);
}

TEST(CliArgs, ThreeWayTargets) {
  // Both forms give the order O, A, B: --base supplies O ahead of the two targets, and with three
  // targets the first one is O.
  auto outcome = ParseCliWords({"--base", "o.xlsx", "a.xlsx", "b.xlsx"});
  EXPECT_TRUE(outcome.Args->IsThreeWay());
  EXPECT_EQ(outcome.Args->ThreeWayPaths(), (std::array<std::string, 3>{"o.xlsx", "a.xlsx", "b.xlsx"}));
  outcome = ParseCliWords({"x", "y", "z"});
  EXPECT_TRUE(outcome.Args->IsThreeWay());
  EXPECT_EQ(outcome.Args->ThreeWayPaths(), (std::array<std::string, 3>{"x", "y", "z"}));
  outcome = ParseCliWords({"x", "y"});
  EXPECT_FALSE(outcome.Args->IsThreeWay());
}

// A value that is not a known language is passed over, so "english" leaves the earlier zh in
// force. Unlike the full parse, the search does not stop at a double dash.
TEST(CliArgs, PeekLangTakesTheLastValidPair) {
  EXPECT_EQ(CliArgs::PeekLang({"--lang", "zh", "x", "--lang", "EN"}), "en");
  EXPECT_EQ(CliArgs::PeekLang({"--lang", "zh", "--lang", "english"}), "zh");
  EXPECT_EQ(CliArgs::PeekLang({"a", "--lang"}), std::nullopt);
  EXPECT_EQ(CliArgs::PeekLang({"--", "--lang", "ja"}), "ja");
}
