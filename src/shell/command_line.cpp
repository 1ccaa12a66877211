#include "shell/command_line.h"

#include <cstdlib>
#include <cstring>

namespace wavenel {
namespace {

// The decimal number that starts at the first digit after position at, as
// atol would read it; none when no digit follows.
std::optional<std::uint64_t> numberAfter(std::string_view line, std::size_t at) {
  std::size_t digit = line.find_first_of("0123456789", at);
  if (digit == std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = digit; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
    value = value * 10 + static_cast<std::uint64_t>(line[i] - '0');
  return value;
}

std::string stripDashes(const std::string& arg) {
  std::size_t n = arg.rfind("--", 0) == 0 ? 2 : (arg.rfind('-', 0) == 0 ? 1 : 0);
  return arg.substr(n);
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

CommandLine parseArguments(const std::vector<std::string>& argv, const char* screensaverWindow) {
  CommandLine result;
  bool xOptions = false;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string word = stripDashes(argv[i]);
    if (word == argv[i]) continue;  // no dash: not one of ours
    auto next = [&]() -> std::optional<std::string> {
      return i + 1 < argv.size() ? std::optional<std::string>(argv[++i]) : std::nullopt;
    };
    if (word == "root") {
      xOptions = true;
      result.target = DrawTarget::Root;
      if (screensaverWindow && *screensaverWindow)
        result.targetWindow = std::strtoull(screensaverWindow, nullptr, 0);
    } else if (word == "window-id") {
      xOptions = true;
      auto id = next();
      result.target = DrawTarget::ForeignWindow;
      result.targetWindow = id ? std::strtoull(id->c_str(), nullptr, 0) : 0;
      result.releaseMutex = true;  // a preview never turns a real run away
    } else if (word == "window") {
      xOptions = true;
      result.target = DrawTarget::Window;
    } else if (word == "fps") {
      xOptions = true;
      result.fps = true;
    } else if (word == "snapshot") {
      xOptions = true;
      result.snapshot = next().value_or("wavenel.png");
      result.releaseMutex = true;
    } else if (word == "size") {
      if (auto v = next()) std::sscanf(v->c_str(), "%dx%d", &result.snapshotWidth, &result.snapshotHeight);
    } else if (word == "seconds") {
      if (auto v = next()) result.snapshotSeconds = std::atof(v->c_str());
    } else if (word == "flag") {
      if (auto v = next()) result.snapshotFlag = std::atoi(v->c_str());
    }
  }
  if (!xOptions) {
    CommandLine windows = parseCommandLine(joinCommandLine(argv));
    windows.fps = result.fps;
    return windows;
  }
  result.mode = SaverMode::Full;
  return result;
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
