// What the README and the manual page tell a user holds: their key tables
// are the Help page's lines (the command table's help lines, in its order
// and its words), and the README's commands work as written.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop/desktop_support.h"
#include "shell/command_line.h"
#include "shell/command_table.h"

namespace wavenel::test {
namespace {

using KeyLines = std::vector<std::pair<std::string, std::string>>;

KeyLines helpLines() {
  KeyLines lines;
  for (const CommandRow& row : kCommandTable)
    if (!row.help.keys.empty()) lines.emplace_back(row.help.keys, row.help.text);
  return lines;
}

std::string trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The rows of the table under "## Keys", header and rule left out; code
// marks are not words.
KeyLines readmeKeys(const std::string& readme) {
  std::istringstream in(readme.substr(readme.find("\n## Keys\n") + 1));
  KeyLines lines;
  bool inTable = false;
  int row = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("|", 0) != 0) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    if (row++ < 2) continue;
    std::erase(line, '`');
    const std::size_t middle = line.find('|', 1);
    lines.emplace_back(trimmed(line.substr(1, middle - 1)), trimmed(line.substr(middle + 1, line.rfind('|') - middle - 1)));
  }
  return lines;
}

// The tagged paragraphs of the section KEYS: ".TP", the keys in ".B", then
// the text up to the next request.
KeyLines manualKeys(const std::string& page) {
  std::istringstream in(page.substr(page.find("\n.SH KEYS\n") + 1));
  KeyLines lines;
  std::string line;
  std::getline(in, line);  // .SH KEYS
  while (std::getline(in, line) && line.rfind(".SH", 0) != 0) {
    if (line != ".TP" || !std::getline(in, line) || line.rfind(".B ", 0) != 0) continue;
    std::string keys = line.substr(3);
    std::erase(keys, '"');
    std::string text;
    while (in.peek() != '.' && std::getline(in, line)) text += (text.empty() ? "" : " ") + line;
    lines.emplace_back(keys, text);
  }
  return lines;
}

TEST(DocumentationTest, TheReadmeAndTheManualPageListTheHelpPagesLines) {
  const KeyLines help = helpLines();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(readmeKeys(fileText(WAVENEL_SOURCE_DIR "/README.md")), help) << "README.md, section Keys";
  EXPECT_EQ(manualKeys(fileText(WAVENEL_DESKTOP_DIR "/wavenel.6")), help) << "desktop/wavenel.6, section KEYS";
}

// The words of the wind and view modes, as the option table has them, in
// its order.
TEST(DocumentationTest, TheReadmeAndTheManualPageGiveEveryModesWord) {
  const std::string readme = fileText(WAVENEL_SOURCE_DIR "/README.md");
  const std::string page = fileText(WAVENEL_DESKTOP_DIR "/wavenel.6");
  for (const OptionSpec& o : longOptions()) {
    if (o.id != OptionId::Wind && o.id != OptionId::View) continue;
    std::string inTable, onPage;
    for (const char* c : o.choices) {
      inTable += (inTable.empty() ? "" : "\\|") + std::string(c);
      onPage += (onPage.empty() ? "" : "|") + std::string(c);
    }
    EXPECT_NE(readme.find("`--" + std::string(o.name) + " " + inTable + "`"), std::string::npos) << o.name;
    EXPECT_NE(page.find(".BR \\-\\-" + std::string(o.name) + " \" " + onPage + "\"\n"), std::string::npos) << o.name;
  }
}

// The lines of the README's shell blocks, and the scripts' own lines.
std::vector<std::string> commandLines() {
  std::vector<std::string> lines;
  std::istringstream readme(fileText(WAVENEL_SOURCE_DIR "/README.md"));
  bool inBlock = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("```", 0) == 0) inBlock = !inBlock;
    else if (inBlock) lines.push_back(line);
  }
  for (const char* script : {"/scripts/run", "/scripts/test-windows"}) {
    std::istringstream in(fileText(std::string(WAVENEL_SOURCE_DIR) + script));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  return lines;
}

TEST(DocumentationTest, TheReadmesCommandsWorkAsWritten) {
  // One build type per build folder: a folder configured with another
  // type rebuilds everything on each switch.
  const std::regex configure(R"(cmake -S \. -B (\S+)(.*))");
  const std::regex buildType(R"(-DCMAKE_BUILD_TYPE=(\w+))");
  std::map<std::string, std::set<std::string>> types;
  for (const std::string& line : commandLines()) {
    std::smatch m, t;
    const std::string rest = std::regex_search(line, m, configure) ? m[2].str() : "";
    if (!m.empty() && std::regex_search(rest, t, buildType)) types[m[1]].insert(t[1]);
    // Not every machine has sudo: what needs root says so.
    EXPECT_NE(line.rfind("sudo ", 0), 0u) << line;
    if (line.rfind("apt install", 0) == 0 || line.rfind("apt-get install", 0) == 0) {
      EXPECT_NE(line.find("as root, or with sudo"), std::string::npos) << line;
    }
  }
  ASSERT_TRUE(types.count("build")) << "the scripts' build folder is not configured anywhere";
  for (const auto& [folder, seen] : types) EXPECT_EQ(seen.size(), 1u) << folder << " is configured as more than one build type";
}

}  // namespace
}  // namespace wavenel::test
