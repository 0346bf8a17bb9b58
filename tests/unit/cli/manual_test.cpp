// The manuals and the programs' --help never disagree: every option a help text lists has its
// entry in the matching section of the man page, and every entry there is an option the
// program lists; every command of telvira-cli --help has its subsection under COMMANDS.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "support/shell_run.h"
#include "support/text_match.h"

namespace {

using Names = std::set<std::string>;

// The options a help text lists: the first long option at the start of each indented line.
Names HelpOptions(const std::string& help) {
  const std::string entry = R"(^ {2,}(?:-[A-Za-z], )?(--[a-z][a-z0-9-]*))";
  Names names;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (const auto m = SearchFirst(line, entry)) names.insert((*m)[1]);
  }
  return names;
}

// The commands telvira-cli --help lists: the first word of each line under "Commands:".
Names HelpCommands(const std::string& help) {
  const std::string entry = R"(^  ([a-z][a-z0-9-]*)\b)";
  Names names;
  std::istringstream lines(help);
  bool inCommands = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "Commands:") {
      inCommands = true;
    } else if (inCommands && line.empty()) {
      break;
    } else if (const auto m = inCommands ? SearchFirst(line, entry) : std::nullopt) {
      names.insert((*m)[1]);
    }
  }
  return names;
}

// A man page as sections: "SECTION" and "SECTION/subsection", each with the long options of
// its tagged paragraphs (.TP). Font changes and escaped minus signs are read as plain text.
struct Manual {
  std::map<std::string, Names> options;
  std::map<std::string, Names> subsections;  // section -> its subsections' first words
};

std::string PlainRoff(std::string text) {
  text = ReplaceMatches(text, R"(\\f[BIRP])", "");
  text = ReplaceMatches(text, R"(\\-)", "-");
  return ReplaceMatches(text, R"(\\&)", "");
}

Manual ReadManual(const std::string& path) {
  Manual manual;
  std::ifstream in(path);
  std::string section, where, line;
  bool tag = false;
  const std::string longOption = R"((^|[^a-z0-9-])(--[a-z][a-z0-9-]*))";
  while (std::getline(in, line)) {
    if (line.rfind(".SH ", 0) == 0) {
      section = where = PlainRoff(line.substr(4));
      manual.options[where];
    } else if (line.rfind(".SS ", 0) == 0) {
      const std::string title = PlainRoff(line.substr(4));
      const std::string first = title.substr(0, title.find(' '));
      manual.subsections[section].insert(first);
      where = section + "/" + first;
      manual.options[where];
    } else if (line == ".TP") {
      tag = true;
      continue;
    } else if (tag) {
      const std::string text = PlainRoff(line);
      if (const auto m = SearchFirst(text, longOption)) manual.options[where].insert((*m)[2]);
    }
    tag = false;
  }
  return manual;
}

std::string ManPath(const std::string& page) {
  return std::string(TELVIRA_MAN_DIR) + "/" + page + ".1";
}

std::string ManSource(const std::string& page) { return "docs/man/" + page + ".1.md"; }

// Both ways, with a message that names the option, the help and the man page's section.
void ExpectSameOptions(const std::string& helpCommand, const Names& help, const std::string& page,
                       const std::string& section, const Manual& manual) {
  const auto found = manual.options.find(section);
  ASSERT_NE(found, manual.options.end())
      << page << "(1) has no section " << section << " (" << ManSource(page) << ")";
  const Names& man = found->second;
  for (const std::string& option : help)
    EXPECT_TRUE(man.count(option))
        << "`" << helpCommand << "` lists " << option << ", but section " << section << " of "
        << page << "(1) does not: add \"- `" << option << "`\" there in " << ManSource(page);
  for (const std::string& option : man)
    EXPECT_TRUE(help.count(option))
        << page << "(1) section " << section << " lists " << option << ", but `" << helpCommand
        << "` does not (" << ManSource(page) << ")";
}

ShellRun Help(const std::string& command) {
  ShellRun run = RunShell(command + " 2>&1");
  EXPECT_EQ(run.status, 0) << command;
  return run;
}

TEST(Manual, TelviraCliCommandsAndTheirOptionsMatchTheirHelp) {
  Manual manual = ReadManual(ManPath("telvira-cli"));
  ASSERT_FALSE(manual.options.empty()) << "no man page at " << ManPath("telvira-cli");
  const std::string cli = TELVIRA_CLI;

  const Names commands = HelpCommands(Help(cli + " --help").out);
  ASSERT_FALSE(commands.empty()) << "telvira-cli --help lists no commands";
  const Names& documented = manual.subsections["COMMANDS"];
  for (const std::string& command : commands)
    EXPECT_TRUE(documented.count(command))
        << "`telvira-cli --help` lists the command " << command
        << ", but telvira-cli(1) has no subsection \"### " << command << "\" under COMMANDS in "
        << ManSource("telvira-cli");
  for (const std::string& command : documented)
    EXPECT_TRUE(commands.count(command)) << "telvira-cli(1) documents the command " << command
                                         << ", which `telvira-cli --help` does not list";

  for (const std::string& command : commands) {
    const std::string helpCommand = "telvira-cli " + command + " --help";
    ExpectSameOptions(helpCommand, HelpOptions(Help(cli + " " + command + " --help").out),
                      "telvira-cli", "COMMANDS/" + command, manual);
  }
}

TEST(Manual, PhonesimOptionsMatchItsHelp) {
  const Manual manual = ReadManual(ManPath("phonesim"));
  const Names help = HelpOptions(Help(std::string(PHONESIM) + " --help").out);
  ASSERT_TRUE(help.count("--state")) << "phonesim --help lists no options";
  ExpectSameOptions("phonesim --help", help, "phonesim", "OPTIONS", manual);
}

// The comparison itself: a help text's option lines, not the options its prose mentions.
TEST(Manual, HelpOptionsAreTheListedEntries) {
  const std::string help =
      "usage: tool push [--parts LIST] FILE\n"
      "Pushes; see --force below.\n"
      "  --parts LIST   comma list\n"
      "  -h, --help     this text\n"
      "                 (continued, --not-an-entry)\n";
  EXPECT_EQ(HelpOptions(help), (Names{"--parts", "--help"}));
}

}  // namespace
