#include "shell/command_line.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/flag_catalog.h"
#include "library/texts.h"
#include "platform/user_languages.h"
#include "shell/xscreensaver_entry.h"

#ifndef WAVENEL_VERSION
#define WAVENEL_VERSION "0"
#endif
#ifndef WAVENEL_LICENSE
#define WAVENEL_LICENSE "MIT License"
#endif

namespace wavenel {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number that starts at the first digit after position at: decimal, as
// atol would read it, or 0x hex, as xwininfo and xdotool print X window
// ids; none when no digit follows.
std::optional<std::uint64_t> numberAfter(std::string_view line, std::size_t at) {
  std::size_t digit = line.find_first_of("0123456789", at);
  if (digit == std::string_view::npos) return std::nullopt;
  const bool hex = line.substr(digit, 1) == "0" && digit + 2 < line.size() &&
                   (line[digit + 1] == 'x' || line[digit + 1] == 'X') && hexDigit(line[digit + 2]) >= 0;
  const std::uint64_t base = hex ? 16 : 10;
  std::uint64_t value = 0;
  for (std::size_t i = hex ? digit + 2 : digit; i < line.size(); ++i) {
    const int d = hexDigit(line[i]);
    if (d < 0 || static_cast<std::uint64_t>(d) >= base) break;
    value = value * base + static_cast<std::uint64_t>(d);
  }
  return value;
}

}  // namespace

CommandLine parseCommandLine(std::string_view line) {
  CommandLine result;
  // Skip the program path, watching for ".exe".
  std::size_t at = 0;
  const bool quoted = !line.empty() && line[0] == '"';
  if (quoted) ++at;
  for (; at < line.size(); ++at) {
    if (line.substr(at, 4) == ".exe") {
      result.mode = SaverMode::Full;
      result.announce = false;
      return result;
    }
    if (quoted ? line[at] == '"' : line[at] == ' ') break;
  }
  if (at < line.size()) ++at;  // the closing quote or the blank

  std::size_t sw = line.find_first_of("/-", at);
  if (sw == std::string_view::npos) return result;  // configuration, mutex kept
  char letter = sw + 1 < line.size() ? line[sw + 1] : '\0';
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  const std::size_t after = sw + 2;
  switch (letter) {
    case 'a':
      result.releaseMutex = true;
      result.parentWindow = numberAfter(line, after).value_or(0);
      result.mode = SaverMode::PasswordChange;
      break;
    case 'c': {
      result.releaseMutex = true;
      auto n = numberAfter(line, after);
      result.parentWindow = n.value_or(0);
      result.foregroundOwner = !n;
      result.mode = SaverMode::Config;
      break;
    }
    case 'p':
      result.releaseMutex = true;
      result.parentWindow = numberAfter(line, after).value_or(0);
      result.mode = SaverMode::Preview;
      break;
    case 't':
      result.releaseMutex = true;
      result.mode = SaverMode::Test;
      break;
    default:
      result.mode = SaverMode::Full;
      break;
  }
  return result;
}

namespace {

const OptionSpec* findOption(std::string_view name) {
  for (const OptionSpec& o : kLongOptions)
    if (name == o.name) return &o;
  return nullptr;
}

// The option an argument names: "--name" must be in the table; "-name"
// is one of ours when the table has it, otherwise a Windows switch.
struct Named {
  const OptionSpec* option = nullptr;
  bool unknown = false;  // a "--" word the table lacks
};
Named nameOf(std::string_view arg) {
  if (arg.rfind("--", 0) == 0) {
    const OptionSpec* o = findOption(arg.substr(2));
    return {o, o == nullptr};
  }
  if (arg.size() > 2 && arg[0] == '-') return {findOption(arg.substr(1)), false};
  return {};
}

bool isHelpWord(std::string_view arg) { return arg == "-h" || arg == "/?" || arg == "-?"; }

std::string shown(const OptionSpec& o) { return std::string("--").append(o.name); }

std::string choiceList(const OptionSpec& o) {
  std::string list;
  for (const char* c : o.choices) {
    if (!list.empty()) list += '|';
    list += c;
  }
  return list;
}

std::string placeholder(const OptionSpec& o) { return o.choices.empty() ? (o.value ? o.value : "") : choiceList(o); }

bool takesValue(const OptionSpec& o) { return o.value || !o.choices.empty(); }

// A message from its translated form, of any length.
__attribute__((format(printf, 1, 2))) std::string formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

constexpr const char* kNotAWindowId = translatable("not an X window id (a number, decimal or 0x hex, not 0)");

// A whole decimal integer, or none.
std::optional<long long> wholeInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno || *end) return std::nullopt;
  return v;
}

// An X window id as the hacks take it: decimal or 0x hex, not 0.
std::optional<std::uint64_t> windowId(const std::string& text) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (errno || *end || v == 0) return std::nullopt;
  return v;
}

// Sets the setting a choice stands in for; its choices are in the setting's order.
void setChoice(OptionId id, std::size_t choice, RunOverrides& o) {
  if (id == OptionId::Wind) o.windMode = kWindModes[choice].mode;
  else if (id == OptionId::View) o.viewMode = kViewModes[choice].mode;
  else o.flagInfoMode = static_cast<std::int32_t>(choice);
}

// Applies one option and its value; returns the error line, empty when fine.
std::string apply(const OptionSpec& o, const std::string& value, CommandLine& r) {
  const std::string bad = "wavenel: " + shown(o) + " \"" + value + "\": ";
  switch (o.id) {
    case OptionId::Help:
      r.request = CommandRequest::Help;
      return {};
    case OptionId::Version:
      r.request = CommandRequest::Version;
      return {};
    case OptionId::AddToXScreenSaver:
      r.request = CommandRequest::AddToXScreenSaver;
      return {};
    case OptionId::Root:
      r.target = DrawTarget::Root;
      return {};
    case OptionId::Window:
      r.target = DrawTarget::Window;
      return {};
    case OptionId::WindowId: {
      auto id = windowId(value);
      if (!id) return bad + translated(kNotAWindowId);
      r.target = DrawTarget::ForeignWindow;
      r.targetWindow = *id;
      r.releaseMutex = true;  // a preview never turns a real run away
      return {};
    }
    case OptionId::Fps:
      r.fps = true;
      return {};
    case OptionId::Wireframe:
      r.wireframe = true;
      return {};
    case OptionId::NoName:
      r.overrides.flagInfoMode = 0;
      return {};
    case OptionId::Wind:
    case OptionId::View:
    case OptionId::Name: {
      for (std::size_t i = 0; i < o.choices.size(); ++i)
        if (strcasecmp(value.c_str(), o.choices[i]) == 0) {
          setChoice(o.id, i, r.overrides);
          return {};
        }
      return bad + formatted(translated("not one of %s"), choiceList(o).c_str());
    }
    case OptionId::Delay: {
      auto v = wholeInteger(value);
      if (!v || *v < kDelayMin || *v > kDelayMax)
        return bad + translated("not a whole number of seconds from 1 to 3600");
      r.overrides.switchDelay = static_cast<std::int32_t>(*v);
      return {};
    }
    case OptionId::Snapshot:
      if (value.empty()) return bad + translated("not a file name");
      r.snapshot = value;
      r.releaseMutex = true;
      return {};
    case OptionId::Size: {
      int w = 0, h = 0, used = 0;
      if (std::sscanf(value.c_str(), "%dx%d%n", &w, &h, &used) != 2 || used != static_cast<int>(value.size()) ||
          w < kSnapshotSideMin || h < kSnapshotSideMin || w > kSnapshotSideMax || h > kSnapshotSideMax)
        return bad + translated("not a size WIDTHxHEIGHT from 16x16 to 8192x8192");
      r.snapshotWidth = w;
      r.snapshotHeight = h;
      return {};
    }
    case OptionId::Seconds: {
      char* end = nullptr;
      double v = std::strtod(value.c_str(), &end);
      if (value.empty() || *end || !std::isfinite(v) || v < 0 || v > kSnapshotSecondsMax)
        return bad + translated("not a number of seconds from 0 to 600");
      r.snapshotSeconds = v;
      return {};
    }
    case OptionId::Flag: {
      auto v = wholeInteger(value);
      if (!v || *v < 0 || *v > 0x7fffffff) return bad + translated("not a flag id");
      if (isFolder(static_cast<std::int32_t>(*v))) return bad + translated("a folder id, not a flag id");
      r.snapshotFlag = static_cast<std::int32_t>(*v);
      return {};
    }
    case OptionId::Display:
      if (value.empty()) return bad + translated("not a display name");
      r.display = value;
      return {};
    case OptionId::WindowSystem:
      for (const char* c : o.choices)
        if (strcasecmp(value.c_str(), c) == 0) {
          r.windowSystem = c;
          return {};
        }
      return bad + formatted(translated("not one of %s"), choiceList(o).c_str());
    case OptionId::Language: {
      auto code = languageCode(value);
      if (!code) return bad + translated("not a language code (such as de, pt_BR or en)");
      r.language = *code;
      return {};
    }
    case OptionId::Seed: {
      auto v = wholeInteger(value);
      if (!v || *v < 0 || *v > 0xffffffffLL) return bad + translated("not a whole number from 0 to 4294967295");
      r.seed = static_cast<std::uint32_t>(*v);
      return {};
    }
  }
  return {};
}

// The columns a terminal gives text: one per character, two for the wide
// ones of East Asian scripts (U+1100 and above, roughly).
std::size_t columnsOf(std::string_view utf8) {
  std::size_t columns = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) columns += c >= 0xE1 ? 2 : 1;
  return columns;
}

// A language asked for before the mistake still tells it.
CommandLine failure(const CommandLine& sofar, std::string line, bool usage = false) {
  CommandLine r;
  r.language = sofar.language;
  r.request = CommandRequest::Error;
  r.error = std::move(line);
  r.usageOnError = usage;
  return r;
}

}  // namespace

std::span<const OptionSpec> longOptions() { return kLongOptions; }
std::span<const SwitchSpec> windowsSwitches() { return kWindowsSwitches; }

CommandLine parseArguments(const std::vector<std::string>& argv, const char* screensaverWindow) {
  CommandLine result;
  std::vector<std::string> rest;  // the program path and the words for the Windows rules
  if (!argv.empty()) rest.push_back(argv[0]);
  bool drawOption = false, snapshotOnly = false;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (isHelpWord(arg)) {
      result.request = CommandRequest::Help;
      return result;
    }
    Named named = nameOf(arg);
    if (named.unknown)
      return failure(result, formatted(translated("wavenel: unknown option \"%s\""), arg.c_str()), true);
    if (!named.option) {
      rest.push_back(arg);
      continue;
    }
    const OptionSpec& o = *named.option;
    std::string value;
    if (takesValue(o)) {
      // The next word is the value, unless it is an option itself.
      if (i + 1 >= argv.size() || nameOf(argv[i + 1]).option || nameOf(argv[i + 1]).unknown)
        return failure(result, o.choices.empty()
                                   ? formatted(translated("wavenel: %s needs a value: %s"), shown(o).c_str(), o.value)
                                   : formatted(translated("wavenel: %s needs one of %s"), shown(o).c_str(),
                                               choiceList(o).c_str()));
      value = argv[++i];
    }
    std::string error = apply(o, value, result);
    if (!error.empty()) return failure(result, error);
    if (result.request != CommandRequest::Run) return result;
    drawOption = drawOption || o.id == OptionId::Root || o.id == OptionId::Window || o.id == OptionId::WindowId ||
                 o.id == OptionId::Snapshot;
    snapshotOnly = snapshotOnly || o.id == OptionId::Size || o.id == OptionId::Seconds || o.id == OptionId::Flag;
  }
  if (snapshotOnly && !result.snapshot)
    return failure(result, translated("wavenel: --size, --seconds and --flag need --snapshot FILE.png"));
  if (result.target == DrawTarget::Root && screensaverWindow && *screensaverWindow) {
    auto id = windowId(screensaverWindow);
    if (!id)
      return failure(result, std::string("wavenel: $XSCREENSAVER_WINDOW \"") + screensaverWindow + "\": " +
                     translated(kNotAWindowId));
    result.targetWindow = *id;
  }
  if (drawOption) {
    result.mode = SaverMode::Full;
    return result;
  }
  CommandLine windows = parseCommandLine(joinCommandLine(rest));
  windows.fps = result.fps;
  windows.wireframe = result.wireframe;
  windows.overrides = result.overrides;
  windows.display = result.display;
  windows.seed = result.seed;
  windows.language = result.language;
  windows.windowSystem = result.windowSystem;
  // Options for a run and no switch: a run, not the dialog.
  const bool runOptions = result.fps || result.wireframe || result.overrides.windMode || result.overrides.viewMode ||
                          result.overrides.switchDelay || result.overrides.flagInfoMode || result.seed;
  if (rest.size() == 1 && runOptions && windows.mode == SaverMode::Config) windows.mode = SaverMode::Full;
  return windows;
}

std::string usageText() {
  std::size_t column = 0;
  for (const OptionSpec& o : kLongOptions) column = std::max(column, shown(o).size() + 1 + placeholder(o).size() + 2);
  auto line = [column](std::string form, const char* help) {
    form.resize(std::max(form.size() + 2, column), ' ');
    return std::string(2, ' ').append(form).append(translated(help)).append("\n");
  };
  // The synopsis lines stay as typed; they line up under the word "Usage:" in any language.
  const std::string usage = translated(kUsageWord);
  const std::string indent(columnsOf(usage) + 1, ' ');
  std::string text = usage + " wavenel [/s | /c[:N] | /p N | /a N | /t]\n" + indent +
                     "wavenel [--root | --window | --window-id N] [--fps] [--wind W] [--view V] [--delay S] "
                     "[--name on|off] [--wireframe] [--seed N] [--display NAME] [--language CODE]\n" +
                     indent + "wavenel --snapshot FILE.png [--size WxH] [--seconds S] [--flag ID] [--seed N]\n" + indent +
                     "wavenel --add-to-xscreensaver\n\n" + translated(kSwitchesHeading) + "\n";
  for (const SwitchSpec& s : kWindowsSwitches) text += line(s.form, s.help);
  text += "\n" + std::string(translated(kOptionsHeading)) + "\n";
  for (const OptionSpec& o : kLongOptions) {
    std::string form = shown(o);
    if (takesValue(o)) form.append(" ").append(placeholder(o));
    text += line(form, o.help);
  }
  return text;
}

int answerRequest(const CommandLine& line, const std::string& productTitle) {
  switch (line.request) {
    case CommandRequest::Help:
      std::fputs(usageText().c_str(), stdout);
      return 0;
    case CommandRequest::AddToXScreenSaver:
      return reportAddToXScreenSaver(userXScreenSaverFiles());
    case CommandRequest::Version:
      std::printf("%s %s\nFree software under the %s.\n", productTitle.c_str(), WAVENEL_VERSION, WAVENEL_LICENSE);
      return 0;
    case CommandRequest::Error:
      std::fprintf(stderr, "%s\n", line.error.c_str());
      if (line.usageOnError) std::fputs(usageText().c_str(), stderr);
      return 1;
    case CommandRequest::Run:
      break;
  }
  return 0;
}

std::string joinCommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i) line += ' ';
    bool quote = i == 0 && argv[i].find(' ') != std::string::npos;
    line += quote ? "\"" + argv[i] + "\"" : argv[i];
  }
  return line;
}

}  // namespace wavenel
