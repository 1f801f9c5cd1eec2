// The companions' option tables: that --help, getopt_long's tables and the
// rows say the same (every option in the help, every help line's option
// accepted, as it is written there), how a help line is laid out, and how
// a fault names a long option.
#include "program/option_table.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "diff/diff_options.h"
#include "diff/diff_program.h"
#include "find/find_options.h"
#include "find/find_program.h"
#include "patch/patch_options.h"
#include "patch/patch_program.h"
#include "support/captured_channel.h"

namespace tavlorn {
namespace {

// The table is held by reference, so the checks run on the program's own rows and not on a copy.
struct Table {
  const char* name;
  const OptionTable& table;
  const char* help;
};

// The name is there for failure messages; the loops below run over this list, so a program added
// here gets the same checks.
std::vector<Table> companions() {
  return {{"tavlorn-diff", diffProgram.options, diffProgram.help},
          {"tavlorn-patch", patchProgram.options, patchProgram.help},
          {"tavlorn-find", findProgram.options, findProgram.help}};
}

// An option as a help line shows it.
struct HelpOption {
  char letter;
  std::string name;
  OptionValue value;
};

// Goes through the help line by line and keeps those that start an option, in their order. Usage
// lines and the further lines of an option's text do not match the pattern and are passed over.
std::vector<HelpOption> helpOptions(const std::string& help) {
  std::vector<HelpOption> found;
  // Group 1 is the letter, with four blanks standing in for "-q, " when there is none; group 2 is
  // the long name. Group 3 is "[=WHEN]" for an optional value or "=WHEN" for a required one. A
  // blank or the line's end must follow, so a name with a character outside a-z and '-' fails to
  // match instead of being cut short.
  const std::regex line(
      "^  (?:-(.), |    )--([a-z-]+)(\\[=[A-Z]+\\]|=[A-Z]+)?(?: +|$)");
  std::size_t at = 0;
  while (at < help.size()) {
    std::size_t end = help.find('\n', at);
    std::string text = help.substr(at, end - at);
    at = end + 1;
    std::smatch m;
    if (!std::regex_search(text, m, line)) continue;
    HelpOption o;
    o.letter = m[1].matched ? m[1].str()[0] : '\0';
    o.name = m[2];
    // The help writes a repeated option just like a required one, so this never yields
    // OptionValue::repeated.
    o.value = !m[3].matched          ? OptionValue::none
              : m[3].str()[0] == '[' ? OptionValue::optional
                                     : OptionValue::required;
    found.push_back(o);
  }
  return found;
}

// What nextOption makes of one option word, and the value word after it if
// any: the row it found, or optionsEnd once it read one of the program
// layer's into color and progress, or optionsAnswered with the command.
struct Read {
  int row;
  Command command;
  OptionFault fault;
  When color, progress;
};

// argv points into words, which is taken by value so that the strings are writable and live until
// the call is over.
Read readOne(const OptionTable& table, std::vector<std::string> words) {
  // Option scanning starts at argv[1], so a program name has to fill the first place.
  words.insert(words.begin(), "program");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  CommandWord word;
  Read r{};
  // Both start as automatic, so a later always shows that the option was really stored.
  r.color = r.progress = When::automatic;
  // getopt_long keeps its place in global variables, so a new argument list needs a fresh start
  // before the first nextOption.
  startOptions();
  FoundOption found =
      nextOption(table, {&r.color, &r.progress}, static_cast<int>(words.size()),
                 argv.data(), word);
  r.row = found.row;
  r.command = word.command;
  r.fault = word.fault;
  return r;
}

TEST(OptionTable, EveryRowInTheHelpInItsOrder) {
  for (const Table& c : companions()) {
    std::vector<HelpOption> shown = helpOptions(c.help);
    // This must stop the test on a mismatch, because the loop uses the help's index to reach into
    // the rows.
    ASSERT_EQ(shown.size(), c.table.rowCount) << c.name << "\n" << c.help;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const OptionRow& row = c.table.rows[i];
      EXPECT_EQ(shown[i].name, row.name) << c.name;
      EXPECT_EQ(shown[i].letter, row.letter) << c.name << " --" << row.name;
      // A repeated option takes a value each time it is given, which the help can show only as a
      // required one.
      OptionValue value = row.value == OptionValue::repeated
                              ? OptionValue::required
                              : row.value;
      EXPECT_EQ(shown[i].value, value) << c.name << " --" << row.name;
    }
  }
}

// Feeds the options found in the help back through nextOption, in long form and, where there is a
// letter, in short form. What counts as success depends on who handles the option: the program
// itself gets a row, the shared layer an answer or a stored value.
TEST(OptionTable, EveryHelpLineOptionIsAccepted) {
  for (const Table& c : companions()) {
    for (const HelpOption& o : helpOptions(c.help)) {
      std::string label = std::string(c.name) + " --" + o.name;
      const OptionRow* row = c.table.rows;
      while (row < c.table.rows + c.table.rowCount && row->name != o.name)
        ++row;
      // The row is dereferenced below, so a name without a row has to end the test here.
      ASSERT_NE(row, c.table.rows + c.table.rowCount) << label;
      std::vector<std::string> longForm = {"--" + o.name};
      // Without a letter this word is a '-' and a zero byte; it is left out of the forms below.
      std::vector<std::string> shortForm = {std::string("-") + o.letter};
      // "always" is a value that color and progress understand, and the other options must take it
      // as plain text. An optional value is left out, so the bare option is what gets tested.
      if (o.value == OptionValue::required) {
        longForm.push_back("always");
        shortForm.push_back("always");
      }
      std::vector<std::vector<std::string>> forms = {longForm};
      if (o.letter) forms.push_back(shortForm);
      for (const std::vector<std::string>& form : forms) {
        Read r = readOne(c.table, form);
        EXPECT_EQ(r.fault, OptionFault::none) << label << " as " << form[0];
        switch (row->shared) {
          case SharedOption::none:
            EXPECT_EQ(r.row, row - c.table.rows) << label << " as " << form[0];
            break;
          case SharedOption::help:
          case SharedOption::version:
            EXPECT_EQ(r.row, optionsAnswered) << label;
            EXPECT_EQ(r.command, row->shared == SharedOption::help
                                     ? Command::help
                                     : Command::version)
                << label;
            break;
          case SharedOption::color:
          case SharedOption::progress:
            // nextOption stores these values itself and reads on, so with no further word the
            // result is optionsEnd. An option whose value is optional was given bare, and must
            // then mean always as well.
            EXPECT_EQ(r.row, optionsEnd) << label;
            EXPECT_EQ(row->shared == SharedOption::color ? r.color : r.progress,
                      When::always)
                << label;
            break;
        }
      }
      // The value as the help line writes it: none refused, a required one
      // missing refused.
      if (o.value == OptionValue::none) {
        EXPECT_EQ(readOne(c.table, {"--" + o.name + "=1"}).fault,
                  OptionFault::longTakesNoValue)
            << label;
      } else if (o.value == OptionValue::required) {
        EXPECT_EQ(readOne(c.table, {"--" + o.name}).fault,
                  OptionFault::longNeedsValue)
            << label;
      }
    }
  }
}

// Each letter in the short-option string once, with ':' behind it exactly
// when its option takes a value; each long option's value is its row.
TEST(OptionTable, GetoptTablesFollowTheRows) {
  for (const Table& c : companions()) {
    std::string letters = c.table.shortOptions;
    // The leading ':' makes getopt_long report a missing value as ':' instead of '?', which tells
    // it apart from an unknown option.
    ASSERT_EQ(letters[0], ':') << c.name;
    std::size_t entries = 0;
    // The long table has no count of its own; an entry with a null name ends it.
    for (const option* o = c.table.longOptions; o->name; ++o) ++entries;
    EXPECT_EQ(entries, c.table.rowCount) << c.name;
    for (std::size_t i = 0; i < c.table.rowCount; ++i) {
      const OptionRow& row = c.table.rows[i];
      const option* o = c.table.longOptions;
      while (o->name && std::string(o->name) != row.name) ++o;
      ASSERT_TRUE(o->name) << c.name << " --" << row.name;
      // The offset by longOptionBase carries the row's index: row 2 comes back as longOptionBase +
      // 2, whether or not it has a letter.
      EXPECT_EQ(o->val, longOptionBase + static_cast<int>(i)) << row.name;
      EXPECT_EQ(o->has_arg, row.value == OptionValue::none ? no_argument
                            : row.value == OptionValue::optional
                                ? optional_argument
                                : required_argument)
          << row.name;
      if (!row.letter) continue;
      // The search starts at 1 to pass over the leading ':'.
      std::size_t at = letters.find(row.letter, 1);
      ASSERT_NE(at, std::string::npos) << c.name << " -" << row.letter;
      EXPECT_EQ(letters.find(row.letter, at + 1), std::string::npos);
      // The size check covers a letter at the very end, which has no character behind it.
      EXPECT_EQ(at + 1 < letters.size() && letters[at + 1] == ':',
                row.value != OptionValue::none)
          << c.name << " -" << row.letter;
    }
  }
}

// The option column: a blank at least before the text, two after an option
// that reaches the column; the text's further lines under its first.
TEST(OptionTable, HelpLayout) {
  constexpr OptionRow rows[] = {
      {"quiet", 'q', OptionValue::none, "", "say nothing", SharedOption::none},
      {"color", 0, OptionValue::optional, "WHEN", "one\ntwo",
       SharedOption::color},
      {"progress", 0, OptionValue::required, "WHEN", "far",
       SharedOption::progress},
      {"pattern", 'e', OptionValue::repeated, "PATTERN", "bytes",
       SharedOption::none},
  };
  // The length is worked out first because it is a template argument of optionTexts; both run at
  // compile time, so rows must be constexpr too.
  constexpr std::size_t length = helpLength("Usage: x\n", rows, "End.\n");
  constexpr auto texts = optionTexts<length>("Usage: x\n", rows, "End.\n");
  // The text column starts after 21 characters. "  -q, --quiet" has 13 and gets 8 blanks; the
  // color option has 20 and gets one; "      --progress=WHEN" has exactly 21, so two blanks push
  // its text to 23.
  EXPECT_STREQ(texts.help,
               "Usage: x\n"
               "\n"
               "  -q, --quiet        say nothing\n"
               "      --color[=WHEN] one\n"
               "                     two\n"
               "      --progress=WHEN  far\n"
               "  -e, --pattern=PATTERN  bytes\n"
               "\n"
               "End.\n");
  // The options without a letter are absent here; q takes no value and e, though repeated, gets a
  // single ':'.
  EXPECT_STREQ(texts.shortOptions, ":qe:");
}

// A fault's text, as the program layer writes it.
std::string faultText(const OptionTable& table,
                      const std::vector<std::string>& words) {
  std::vector<std::string> all = words;
  all.insert(all.begin(), "program");
  std::vector<char*> argv;
  for (std::string& w : all) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  CommandWord word;
  When color = When::automatic, progress = When::automatic;
  SharedValues shared = {&color, &progress};
  int argc = static_cast<int>(all.size());
  startOptions();
  // Accepted options are passed over until the row is negative, which a fault gives as well as the
  // end of the words. In "-qz" the q is accepted first and the z is the fault.
  while (nextOption(table, shared, argc, argv.data(), word).row >= 0) {
  }
  Channel to = tavlorn_test::capturingChannel();
  writeOptionFault(to, word);
  // The captured text lives outside this function, so it is returned as a copy that the next call
  // cannot change.
  return tavlorn_test::captured;
}

// The programs differ on purpose in these rows. For "--wid" diff names the full option, "--width",
// while find repeats what was typed. For an unknown "--frob=1" diff keeps the "=1" and find drops
// it. For an ambiguous prefix diff and patch list the candidates, in table order, and find does
// not.
TEST(OptionTable, FaultsNameLongOptionsAsTheCompanionDoes) {
  struct Row {
    const OptionTable& table;
    std::vector<std::string> words;
    const char* text;
  };
  const Row rows[] = {
      {diffProgram.options, {"--wid"}, "option '--width' requires an argument"},
      {findProgram.options, {"--wid"}, "option '--wid' requires an argument"},
      {diffProgram.options,
       {"--bri=1"},
       "option '--brief' doesn't allow an argument"},
      {findProgram.options,
       {"--cou=1"},
       "option '--cou' doesn't allow an argument"},
      {diffProgram.options, {"--frob=1"}, "unrecognized option '--frob=1'"},
      {findProgram.options, {"--frob=1"}, "unrecognized option '--frob'"},
      {diffProgram.options,
       {"--c"},
       "option '--c' is ambiguous; possibilities: '--context' '--color'"},
      {patchProgram.options,
       {"--n"},
       "option '--n' is ambiguous; possibilities: '--no-text-check' "
       "'--new'"},
      {findProgram.options, {"--co=1"}, "option '--co' is ambiguous"},
      {findProgram.options, {"-qz"}, "invalid option -- 'z'"},
      {findProgram.options, {"41", "-m"}, "option requires an argument -- 'm'"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(faultText(r.table, r.words), r.text)
        << ::testing::PrintToString(r.words);
}

}  // namespace
}  // namespace tavlorn
