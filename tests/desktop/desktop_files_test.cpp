// The files a desktop reads about the program, checked against the
// program's own table of options: XScreenSaver's settings file (as its
// config checker does), the manual page, the screen-saver entry and the
// AppStream metadata, each with the desktop's own validator.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop_support.h"
#include "platform/registry_store.h"
#include "settings/settings.h"
#include "shell/command_line.h"
#include "support/temp_dir.h"

namespace wavenel::test {
namespace {

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// One state of one control of the settings file, and the words XScreenSaver's
// settings put on the command line for it.
struct ControlState {
  std::string control;  // the element's id
  std::string state;    // an option's id, "on" or "off" for a checkbox, a slider's value
  std::vector<std::string> args;
  std::string label;    // a menu option's
};

struct SettingsFile {
  std::vector<std::string> command;  // always given
  std::vector<ControlState> states;
  int sliderDefault = 0;
};

// XScreenSaver's rules: a checkbox gives its arg-set when ticked and its
// arg-unset when not (either may be missing: that state gives nothing); a
// menu option gives its arg-set, the one without any gives nothing; a
// slider gives its arg with the value, except at its default, where it
// gives nothing.
SettingsFile readSettingsFile(const char* path) {
  SettingsFile out;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  QXmlStreamReader xml(&file);
  std::string select;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement && xml.name().toString() == "select") select.clear();
    if (token != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    auto attr = [&](const char* name) { return a.value(QString(name)).toString().toStdString(); };
    const QString element = xml.name().toString();
    if (element == "command") {
      for (const std::string& w : words(attr("arg"))) out.command.push_back(w);
    } else if (element == "select") {
      select = attr("id");
    } else if (element == "option") {
      out.states.push_back({select, attr("id"), words(attr("arg-set")), attr("_label")});
    } else if (element == "boolean") {
      out.states.push_back({attr("id"), "on", words(attr("arg-set"))});
      out.states.push_back({attr("id"), "off", words(attr("arg-unset"))});
    } else if (element == "number") {
      out.sliderDefault = std::stoi(attr("default"));
      for (const char* bound : {"low", "high", "default"}) {
        std::string arg = attr("arg");
        arg.replace(arg.find('%'), 1, attr(bound));
        out.states.push_back({attr("id"), attr(bound), bound == std::string("default") ? std::vector<std::string>{}
                                                                                        : words(arg)});
      }
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return out;
}

// What a run started with those words uses: the settings after loading
// them over a stored file, and the run's own switches.
struct Effect {
  int wind = 0, view = 0, delay = 0, name = 0;
  bool wireframe = false, fps = false;
  bool operator==(const Effect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Effect& e) {
  return out << "wind " << e.wind << ", view " << e.view << ", delay " << e.delay << ", name " << e.name
             << (e.wireframe ? ", wireframe" : "") << (e.fps ? ", fps" : "");
}

// Every state of every control starts a run the program accepts, and has
// its effect over two stored settings files (so that a state is seen to
// turn a setting on over a stored "off", and off over a stored "on"); the
// states of each control reach every value of the option it gives.
TEST(DesktopFilesTest, EveryStateOfEveryControlOfTheSettingsFileHasItsEffect) {
  constexpr int kStored = -1;  // the value of the stored file
  struct Expected {
    const char* control;
    const char* state;
    int wind = kStored, view = kStored, delay = kStored, name = kStored;
    bool wireframe = false, fps = false;
  };
  // A menu entry per mode, named by its word.
  std::vector<Expected> table = {{"wind", "storedwind"}, {"view", "storedview"}};
  for (const ModeRow<WindMode>& row : kWindModes) table.push_back({"wind", row.word, static_cast<int>(row.mode)});
  for (const ModeRow<ViewMode>& row : kViewModes)
    table.push_back({"view", row.word, kStored, static_cast<int>(row.mode)});
  table.insert(table.end(), {
      {"delay", "8", kStored, kStored, 8},
      {"delay", "600", kStored, kStored, 600},
      {"delay", "18"},  // the slider's default gives no argument: the stored time
      {"name", "storedname"},
      {"name", "showname", kStored, kStored, kStored, 1},
      {"name", "hidename", kStored, kStored, kStored, 0},
      {"wire", "on", kStored, kStored, kStored, kStored, true},
      {"wire", "off"},
      {"showfps", "on", kStored, kStored, kStored, kStored, false, true},
      {"showfps", "off"},
  });
  struct Stored {
    int wind, view, delay, name;
  };
  const Stored stores[] = {{1, 1, 45, 0}, {2, 3, 100, 1}};

  const SettingsFile file = readSettingsFile(WAVENEL_DESKTOP_DIR "/wavenel.xml");
  EXPECT_EQ(file.command, std::vector<std::string>{"--root"});
  // At its default the slider leaves the stored time: that is the setting's default.
  EXPECT_EQ(file.sliderDefault, SaverSettings{}.switchDelay);
  std::set<std::pair<std::string, std::string>> inFile;
  for (const ControlState& c : file.states) inFile.insert({c.control, c.state});
  for (const Expected& e : table) EXPECT_TRUE(inFile.count({e.control, e.state})) << e.control << " " << e.state;
  EXPECT_EQ(inFile.size(), std::size(table)) << "a state of wavenel.xml has no row here";
  // The menus say what the mode tables say.
  std::map<std::string, std::string> labels;
  for (const ControlState& c : file.states) labels[c.control + " " + c.state] = c.label;
  for (const ModeRow<WindMode>& row : kWindModes) EXPECT_EQ(labels[std::string("wind ") + row.word], row.menu);
  for (const ModeRow<ViewMode>& row : kViewModes) EXPECT_EQ(labels[std::string("view ") + row.word], row.menu);

  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  std::set<std::string> offered;
  std::map<std::string, std::set<int>> reached;  // the values each option was seen to give
  for (const Stored& stored : stores) {
    RegistryStore store(RegistryStore::defaultFile());
    RegistryKey& key = store.createKey(kSettingsKey);
    key["Windmode"] = RegistryValue::binary({static_cast<unsigned char>(stored.wind)});
    key["Viewmode"] = RegistryValue::binary({static_cast<unsigned char>(stored.view)});
    key["SwitchDelay"] = RegistryValue::binary({static_cast<unsigned char>(stored.delay), 0, 0, 0});
    key["FlagInfoMode"] = RegistryValue::binary({static_cast<unsigned char>(stored.name)});
    ASSERT_TRUE(store.save());
    for (const ControlState& c : file.states) {
      SCOPED_TRACE(c.control + " " + c.state + " over a stored file with name " + std::to_string(stored.name));
      std::vector<std::string> argv{"wavenel"};
      argv.insert(argv.end(), file.command.begin(), file.command.end());
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      const CommandLine line = parseArguments(argv, "0x1234");
      ASSERT_EQ(line.request, CommandRequest::Run) << line.error;
      EXPECT_EQ(line.mode, SaverMode::Full);
      if (!c.args.empty()) offered.insert(c.args[0]);

      setRunOverrides(line.overrides);
      settings() = SaverSettings{};
      loadSettings();
      setRunOverrides({});
      const Effect got{static_cast<int>(settings().windMode), static_cast<int>(settings().viewMode),
                       settings().switchDelay, settings().flagInfoMode, line.wireframe, line.fps};
      const Expected* e = nullptr;
      for (const Expected& row : table)
        if (c.control == row.control && c.state == row.state) e = &row;
      ASSERT_NE(e, nullptr);
      auto storedOr = [](int value, int storedValue) { return value == kStored ? storedValue : value; };
      const Effect want{storedOr(e->wind, stored.wind), storedOr(e->view, stored.view), storedOr(e->delay, stored.delay),
                        storedOr(e->name, stored.name), e->wireframe, e->fps};
      EXPECT_EQ(got, want);
      if (e->wind != kStored) reached["wind"].insert(got.wind);
      if (e->view != kStored) reached["view"].insert(got.view);
      if (e->name != kStored) reached["name"].insert(got.name);
      reached["wireframe"].insert(got.wireframe);
      reached["fps"].insert(got.fps);
    }
  }
  // Both ways, every value: each choice of an option the file offers, and
  // both states of a switch, come from some state of the file.
  for (const OptionSpec& o : longOptions()) {
    const std::string name = std::string("--") + o.name;
    if (o.userSetting) EXPECT_TRUE(offered.count(name)) << o.name << " is not in wavenel.xml";
    else EXPECT_FALSE(offered.count(name)) << o.name << " is not for a settings program";
    if (!o.userSetting || o.id == OptionId::Delay) continue;
    const std::size_t values = o.choices.empty() ? 2 : o.choices.size();
    EXPECT_EQ(reached[o.id == OptionId::Fps ? "fps" : o.id == OptionId::Wireframe ? "wireframe" : o.name].size(), values)
        << o.name << " cannot reach every value from wavenel.xml";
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
