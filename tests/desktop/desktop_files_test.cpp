// The files a desktop reads about the program, checked against the
// program's own table of options: XScreenSaver's settings file (as its
// config checker does), the manual page, the screen-saver entry and the
// AppStream metadata, each with the desktop's own validator.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop_support.h"
#include "shell/command_line.h"

namespace wavenel::test {
namespace {

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// What the settings file lets XScreenSaver's settings put on the command line.
struct SettingsFile {
  std::vector<std::string> command;            // always given
  std::vector<std::vector<std::string>> args;  // each one a choice can add
};

SettingsFile readSettingsFile(const char* path) {
  SettingsFile out;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    auto attr = [&](const char* name) { return a.value(QString(name)).toString().toStdString(); };
    const QString element = xml.name().toString();
    if (element == "command") {
      for (const std::string& w : words(attr("arg"))) out.command.push_back(w);
    } else if (element == "number") {
      // A slider gives its low, high and default values.
      for (const char* bound : {"low", "high", "default"}) {
        std::string arg = attr("arg");
        arg.replace(arg.find('%'), 1, attr(bound));
        out.args.push_back(words(arg));
      }
    } else {
      for (const char* name : {"arg-set", "arg-unset"})
        if (!attr(name).empty()) out.args.push_back(words(attr(name)));
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return out;
}

TEST(DesktopFilesTest, EveryArgumentTheSettingsFileCanGiveIsAcceptedAndEveryRunOptionIsOffered) {
  SettingsFile s = readSettingsFile(WAVENEL_DESKTOP_DIR "/wavenel.xml");
  EXPECT_EQ(s.command, std::vector<std::string>{"--root"});
  std::set<std::string> offered;
  std::vector<std::string> all{"wavenel"};
  all.insert(all.end(), s.command.begin(), s.command.end());
  for (const auto& arg : s.args) {
    std::vector<std::string> argv{"wavenel"};
    argv.insert(argv.end(), s.command.begin(), s.command.end());
    argv.insert(argv.end(), arg.begin(), arg.end());
    CommandLine line = parseArguments(argv, "0x1234");
    EXPECT_EQ(line.request, CommandRequest::Run) << arg[0] << ": " << line.error;
    EXPECT_EQ(line.mode, SaverMode::Full) << arg[0];
    offered.insert(arg[0]);
  }
  for (const OptionSpec& o : longOptions()) {
    if (o.userSetting) EXPECT_TRUE(offered.count(std::string("--") + o.name)) << o.name << " is not in wavenel.xml";
    else EXPECT_FALSE(offered.count(std::string("--") + o.name)) << o.name << " is not for a settings program";
  }
}

// In a manual page's source a dash is written "\-".
std::string manForm(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

TEST(DesktopFilesTest, TheManualPageDescribesEveryOptionAndSwitch) {
  const std::string page = fileText(WAVENEL_DESKTOP_DIR "/wavenel.6");
  for (const OptionSpec& o : longOptions())
    EXPECT_NE(page.find(manForm(std::string("--") + o.name)), std::string::npos) << o.name;
  for (const SwitchSpec& s : windowsSwitches())
    EXPECT_NE(page.find(std::string(s.form).substr(0, 2)), std::string::npos) << s.form;
}

TEST(DesktopFilesTest, TheDesktopsOwnValidatorsAcceptTheFiles) {
  struct Case {
    std::string command;
  };
  const Case cases[] = {
      {"desktop-file-validate '" WAVENEL_DESKTOP_BUILD_DIR "/wavenel.desktop'"},
      {"appstreamcli validate --no-net '" WAVENEL_DESKTOP_BUILD_DIR "/io.github.wavenel.wavenel.metainfo.xml'"},
      {"groff -man -ww -z '" WAVENEL_DESKTOP_BUILD_DIR "/wavenel.6'"},
      {"groff -man -ww -z '" WAVENEL_DESKTOP_BUILD_DIR "/flagpack.1'"},
      {"xmllint --noout '" WAVENEL_DESKTOP_DIR "/wavenel.xml'"},
  };
  for (const Case& c : cases) {
    CommandResult r = runCommand(c.command);
    EXPECT_EQ(r.code, 0) << c.command << "\n" << r.output;
    // groff and desktop-file-validate say their warnings without failing.
    EXPECT_EQ(r.output.find("warning"), std::string::npos) << c.command << "\n" << r.output;
    EXPECT_EQ(r.output.find("error"), std::string::npos) << c.command << "\n" << r.output;
  }
}

}  // namespace
}  // namespace wavenel::test
