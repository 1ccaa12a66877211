#include "shell/xscreensaver_list.h"

#include <vector>

namespace wavenel {
namespace {

constexpr std::string_view kBlanks = " \t";
// What xscreensaver-settings puts after "programs:" on the resource's first line.
constexpr std::string_view kFirstLinePadding = "\t\t\t\t\t\t\t\t      \\";
constexpr std::string_view kNewFileHeader =
    "# XScreenSaver Preferences File\n"
    "# Written by wavenel --add-to-xscreensaver: XScreenSaver's default list of\n"
    "# screen savers with Wavenel's at its top. Every setting not given here keeps\n"
    "# XScreenSaver's default; xscreensaver-settings writes them all when it saves.\n"
    "\n";

struct Line {
  std::string_view text;  // without its end
  std::string_view eol;   // "\n", "\r\n" or empty at the end of the file
};

std::vector<Line> splitLines(std::string_view file) {
  std::vector<Line> lines;
  while (!file.empty()) {
    std::size_t end = file.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back({file, {}});
      break;
    }
    const std::size_t textEnd = end > 0 && file[end - 1] == '\r' ? end - 1 : end;
    lines.push_back({file.substr(0, textEnd), file.substr(textEnd, end + 1 - textEnd)});
    file.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) + 1 - first);
}

bool continues(std::string_view text) { return !text.empty() && text.back() == '\\'; }

// The programs resource: its first and one-past-last line.
struct Resource {
  std::size_t first = 0, end = 0;
};

// A resource line names "programs" under any prefix ("*programs",
// "XScreenSaver.programs"); comment lines and continued values are skipped.
std::optional<Resource> findPrograms(const std::vector<Line>& lines) {
  bool continued = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i].text;
    const bool inValue = continued;
    continued = continues(text);
    const std::string_view line = trim(text);
    if (inValue || line.empty() || line[0] == '!' || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = trim(line.substr(0, colon));
    if (const std::size_t cut = name.find_last_of(".*"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
    if (name != "programs") continue;
    std::size_t last = i;
    while (last + 1 < lines.size() && continues(lines[last].text)) ++last;
    return Resource{i, last + 1};
  }
  return std::nullopt;
}

// The text after the resource name's colon on its first line.
std::string_view afterColon(std::string_view text) { return text.substr(text.find(':') + 1); }

// The resource's value: its lines joined, continuations dropped.
std::string resourceValue(const std::vector<Line>& lines, Resource r) {
  std::string value;
  for (std::size_t i = r.first; i < r.end; ++i) {
    std::string_view text = i == r.first ? afterColon(lines[i].text) : lines[i].text;
    if (continues(text)) text.remove_suffix(1);
    value.append(text);
  }
  return value;
}

// Whether an entry runs wavenel, and whether it is switched off.
struct EntryName {
  bool wavenel = false;
  bool disabled = false;
};

EntryName readEntry(std::string_view entry) {
  EntryName out;
  entry = trim(entry);
  if (!entry.empty() && entry[0] == '-') {
    out.disabled = true;
    entry = trim(entry.substr(1));
  }
  // A visual ("GL:", "default:") comes first.
  const std::string_view first = entry.substr(0, entry.find_first_of(kBlanks));
  if (!first.empty() && first.back() == ':') entry = trim(entry.substr(first.size()));
  // A quoted name for the settings' list.
  if (!entry.empty() && entry[0] == '"') {
    const std::size_t close = entry.find('"', 1);
    entry = close == std::string_view::npos ? std::string_view{} : trim(entry.substr(close + 1));
  }
  // The program's word, which a shell may see quoted ('/my saver/wavenel').
  std::string_view program = entry.substr(0, entry.find_first_of(kBlanks));
  if (!entry.empty() && (entry[0] == '\'' || entry[0] == '"')) {
    const std::size_t close = entry.find(entry[0], 1);
    program = close == std::string_view::npos ? std::string_view{} : entry.substr(1, close - 1);
  }
  if (const std::size_t slash = program.rfind('/'); slash != std::string_view::npos) program.remove_prefix(slash + 1);
  out.wavenel = program == "wavenel";
  return out;
}

// Tabs from column `at` to `target` (at least one), as the settings write them.
void tabTo(std::string& out, std::size_t& at, std::size_t target) {
  do {
    out += '\t';
    at = (at / 8 + 1) * 8;
  } while (at < target);
}

// The resource with the entry first: after an empty, continued first line
// it is one more line; otherwise the first line is split after its colon.
void insertEntry(std::string& out, const std::vector<Line>& lines, Resource r, std::string_view command) {
  const Line& head = lines[r.first];
  const std::string_view eol = head.eol.empty() ? std::string_view("\n") : head.eol;
  const std::string_view value = trim(afterColon(head.text));
  if (value == "\\") {
    out.append(head.text).append(eol);
  } else {
    out.append(head.text.substr(0, head.text.find(':') + 1)).append(kFirstLinePadding).append(eol);
  }
  out += programsEntryLine(command, eol);
  if (value.empty()) out.append(eol);  // the value ended on its first line: an empty line ends it now
  else if (value != "\\") out.append("\t\t\t\t").append(value).append(eol);
}

std::string joined(const std::vector<Line>& lines, std::size_t first, std::size_t end) {
  std::string out;
  for (std::size_t i = first; i < end; ++i) out.append(lines[i].text).append(lines[i].eol);
  return out;
}

// A programs resource holding just the entry, for a file or defaults without one.
std::string resourceOfOne(std::string_view command) {
  return std::string("programs:").append(kFirstLinePadding).append("\n") + programsEntryLine(command, "\n") + "\n";
}

std::string defaultsWithEntry(std::string_view defaultResource, std::string_view command) {
  const std::vector<Line> lines = splitLines(defaultResource);
  const std::optional<Resource> r = findPrograms(lines);
  if (!r) return resourceOfOne(command);
  std::string out;
  insertEntry(out, lines, *r, command);
  out += joined(lines, r->first + 1, lines.size());
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

}  // namespace

ListEntry wavenelEntry(std::string_view fileText) {
  const std::vector<Line> lines = splitLines(fileText);
  const std::optional<Resource> r = findPrograms(lines);
  if (!r) return ListEntry::Missing;
  const std::string value = resourceValue(lines, *r);
  ListEntry state = ListEntry::Missing;
  std::size_t at = 0;
  while (at <= value.size()) {
    std::size_t end = value.find("\\n", at);
    if (end == std::string::npos) end = value.size();
    const EntryName entry = readEntry(std::string_view(value).substr(at, end - at));
    if (entry.wavenel && !entry.disabled) return ListEntry::Present;
    if (entry.wavenel) state = ListEntry::Disabled;
    at = end + 2;
  }
  return state;
}

std::optional<std::string> defaultProgramsResource(std::string_view appDefaults) {
  const std::vector<Line> lines = splitLines(appDefaults);
  const std::optional<Resource> r = findPrograms(lines);
  if (!r) return std::nullopt;
  std::string out = joined(lines, r->first, r->end);
  const std::size_t name = out.find_first_not_of(kBlanks);
  if (name != std::string::npos && out[name] == '*') out.erase(name, 1);
  return out;
}

std::string programsEntryLine(std::string_view command, std::string_view eol) {
  std::string line = "  GL: ";
  std::size_t at = line.size();
  tabTo(line, at, 32);
  line.append(command);
  at += command.size();
  tabTo(line, at, 72);
  line.append("    \\n\\").append(eol);
  return line;
}

std::string withWavenelEntry(std::optional<std::string_view> fileText, std::string_view defaultResource,
                             std::string_view command) {
  if (!fileText) return std::string(kNewFileHeader) + defaultsWithEntry(defaultResource, command);
  const std::vector<Line> lines = splitLines(*fileText);
  const std::optional<Resource> r = findPrograms(lines);
  if (!r) {
    std::string out(*fileText);
    const std::string_view eol = !lines.empty() && lines[0].eol == "\r\n" ? "\r\n" : "\n";
    if (!out.empty() && out.back() != '\n') out.append(eol);
    if (!out.empty()) out.append(eol);
    std::string resource = defaultsWithEntry(defaultResource, command);
    if (eol == "\r\n") {
      std::string crlf;
      for (char c : resource) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      resource = crlf;
    }
    return out + resource;
  }
  std::string out = joined(lines, 0, r->first);
  insertEntry(out, lines, *r, command);
  return out + joined(lines, r->first + 1, lines.size());
}

}  // namespace wavenel
