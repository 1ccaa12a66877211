// rescomp: turns a resources folder into a linkable table.
//
//   rescomp MANIFEST OUT.cpp --symbol NAME [--depfile OUT.d] [--search DIR]...
//
// The manifest has one resource per line: TYPE NAME FILE ('#' starts a
// comment). Three types are compiled rather than copied:
//   STRINGTABLE - FILE    lines "ID text" (UTF-8, escapes \n \t \\), each
//                         becoming a STRING resource numbered ID, in code
//                         page 1252 like every text of the program;
//   ACCELERATORS ID FILE  lines "KEY [SHIFT] [CONTROL] [ALT] COMMAND",
//                         compiled to 8-byte records (see accelerators.h);
//                         COMMAND is a name from the program's command
//                         table (shell/command_table.h), read from the same
//                         header the program is built with.
//   COMMANDHELP NAME -    an RCDATA resource NAME holding the Help page's key
//                         list, written from the help lines of the command
//                         table: "KEYS<tab>TEXT<cr><lf>" for each, in its order.
// Every other file is embedded byte for byte with .incbin, so large
// textures cost no compile time.
//
//   rescomp MANIFEST OUT.rc --rc [--depfile OUT.d] [--search DIR]...
//
// writes the same resources as a Win32 resource script instead: the string
// and accelerator tables as STRINGTABLE and ACCELERATORS, each ICON as an
// .ico written beside the script, the dialog forms as DIALOG templates
// (dialog_script.h), and every other file as a user resource of its type
// (RCDATA, BITMAP, ...) holding the file's exact bytes.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "dialog_script.h"
#include "shell/command_table.h"
#include "shell/option_table.h"

namespace fs = std::filesystem;

namespace {

struct Resource {
  std::string type;
  std::string sourceType;  // as the manifest says it
  std::string name;
  std::uint32_t id = 0;
  std::optional<fs::path> file;      // embedded with .incbin
  std::vector<unsigned char> bytes;  // compiled here
  std::string script;                // the accelerators' .rc lines
  std::string text;                  // a string's text, UTF-8
  std::string where;                 // file and line, for a catalogue
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "rescomp: " << message << "\n";
  std::exit(1);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::uint32_t> parseNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(text));
}

// Code points 0x80-0x9F of code page 1252 and their Unicode equivalents.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

unsigned char toCp1252(std::uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<unsigned char>(code);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == code) return static_cast<unsigned char>(0x80 + i);
  return '?';
}

std::string utf8ToCp1252(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::uint32_t code = c;
    int extra = 0;
    if (c >= 0xF0) { code = c & 0x07; extra = 3; }
    else if (c >= 0xE0) { code = c & 0x0F; extra = 2; }
    else if (c >= 0xC0) { code = c & 0x1F; extra = 1; }
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i)
      code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    out += static_cast<char>(toCp1252(code));
  }
  return out;
}

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) { out += text[i]; continue; }
    char next = text[++i];
    if (next == 'n') out += '\n';
    else if (next == 't') out += '\t';
    else if (next == '\\') out += '\\';
    else { out += '\\'; out += next; }
  }
  return out;
}

// Strings are UTF-8 in the program's table; a resource script keeps the
// code page 1252 its compiler is told.
void compileStrings(const fs::path& file, std::vector<Resource>& out, bool cp1252) {
  std::istringstream lines(readFile(file));
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t gap = line.find_first_of(" \t");
    auto id = parseNumber(line.substr(0, gap));
    if (!id) fail(file.string() + ":" + std::to_string(number) + ": expected an id");
    std::string text;
    if (gap != std::string::npos) text = line.substr(line.find_first_not_of(" \t", gap));
    Resource r;
    r.type = "STRING";
    r.name = std::to_string(*id);
    r.id = *id;
    r.text = unescape(text);
    r.where = file.filename().string() + ":" + std::to_string(number);
    std::string bytes = cp1252 ? utf8ToCp1252(r.text) : r.text;
    r.bytes.assign(bytes.begin(), bytes.end());
    out.push_back(std::move(r));
  }
}

// The user type under which the script keeps BITMAP pictures.
constexpr const char* kPictureType = "PICTURE";

// Virtual-key numbers of the keys the accelerator tables use.
const std::map<std::string, std::uint16_t> kVirtualKeys = {
    {"VK_BACK", 0x08},   {"VK_TAB", 0x09},     {"VK_RETURN", 0x0D}, {"VK_ESCAPE", 0x1B},
    {"VK_SPACE", 0x20},  {"VK_PRIOR", 0x21},   {"VK_NEXT", 0x22},   {"VK_END", 0x23},
    {"VK_HOME", 0x24},   {"VK_LEFT", 0x25},    {"VK_UP", 0x26},     {"VK_RIGHT", 0x27},
    {"VK_DOWN", 0x28},   {"VK_INSERT", 0x2D},  {"VK_DELETE", 0x2E}, {"VK_F1", 0x70},
    {"VK_F2", 0x71},     {"VK_F3", 0x72},      {"VK_F4", 0x73},     {"VK_F5", 0x74},
    {"VK_F6", 0x75},     {"VK_F7", 0x76},      {"VK_F8", 0x77},     {"VK_F9", 0x78},
    {"VK_F10", 0x79},    {"VK_F11", 0x7A},     {"VK_F12", 0x7B}};

constexpr std::uint16_t kVirtKey = 0x01, kShift = 0x04, kControl = 0x08, kAlt = 0x10;

void put16(std::vector<unsigned char>& out, std::uint16_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

// KEY is VK_name, a letter or digit (a virtual key), or a quoted character
// such as '[' (a character entry).
std::vector<unsigned char> compileAccelerators(const fs::path& file, std::string* rcLines = nullptr) {
  std::istringstream lines(readFile(file));
  std::vector<unsigned char> out;
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::size_t hash = line.find('#');
    if (hash != std::string::npos && !(hash > 0 && line[hash - 1] == '\'')) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string w; words >> w;) parts.push_back(w);
    if (parts.empty()) continue;
    std::string where = file.string() + ":" + std::to_string(number);
    if (parts.size() < 2) fail(where + ": expected KEY [MODIFIERS] COMMAND");
    std::uint16_t flags = 0, key = 0;
    const std::string& k = parts.front();
    if (k.size() == 3 && k.front() == '\'' && k.back() == '\'') {
      key = static_cast<unsigned char>(k[1]);
    } else if (k.size() == 1 && std::isalnum(static_cast<unsigned char>(k[0]))) {
      key = static_cast<std::uint16_t>(std::toupper(static_cast<unsigned char>(k[0])));
      flags |= kVirtKey;
    } else if (auto vk = kVirtualKeys.find(k); vk != kVirtualKeys.end()) {
      key = vk->second;
      flags |= kVirtKey;
    } else {
      fail(where + ": unknown key " + k);
    }
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
      if (parts[i] == "SHIFT") flags |= kShift;
      else if (parts[i] == "CONTROL") flags |= kControl;
      else if (parts[i] == "ALT") flags |= kAlt;
      else fail(where + ": unknown modifier " + parts[i]);
    }
    const wavenel::CommandRow* command = wavenel::findCommand(std::string_view(parts.back()));
    if (!command) fail(where + ": unknown command " + parts.back());
    if (rcLines) {
      *rcLines += "  " + std::to_string(key) + ", " + std::to_string(command->id) + ((flags & kVirtKey) ? ", VIRTKEY" : ", ASCII");
      if (flags & kShift) *rcLines += ", SHIFT";
      if (flags & kControl) *rcLines += ", CONTROL";
      if (flags & kAlt) *rcLines += ", ALT";
      *rcLines += "\n";
    }
    put16(out, flags);
    put16(out, key);
    put16(out, command->id);
    put16(out, 0);
  }
  return out;
}

constexpr const char* kKeysContext = "keys";

std::vector<unsigned char> commandHelpText(const rescomp::Catalogue* catalogue = nullptr) {
  std::string text;
  auto shown = [catalogue](const char* context, std::string_view english) {
    return catalogue ? catalogue->translate(context, std::string(english)) : std::string(english);
  };
  for (const wavenel::CommandRow& row : wavenel::kCommandTable)
    if (!row.help.keys.empty())
      text.append(shown(kKeysContext, row.help.keys)).append("\t").append(shown("", row.help.text)).append("\r\n");
  return {text.begin(), text.end()};
}

fs::path locate(const std::string& name, const fs::path& base, const std::vector<fs::path>& search) {
  fs::path p(name);
  if (p.is_absolute()) return p;
  if (fs::exists(base / p)) return base / p;
  for (const auto& dir : search)
    if (fs::exists(dir / p)) return dir / p;
  fail("resource file not found: " + name);
}

std::string cString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') { out += '\\'; out += static_cast<char>(c); }
    else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
    else { char buf[8]; std::snprintf(buf, sizeof buf, "\\%03o", c); out += buf; }
  }
  return out + "\"";
}

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) { h ^= c; h *= 1099511628211ull; }
  return h;
}

// Rewrite only on change, so an unchanged folder does not relink.
void writeIfChanged(const fs::path& output, const std::string& text) {
  if (!fs::exists(output) || readFile(output) != text) {
    std::ofstream out(output, std::ios::binary);
    out << text;
    if (!out) fail("cannot write " + output.string());
  }
}

// The linkable table: strings and accelerators compiled, files embedded.
std::string tableSource(const std::vector<Resource>& resources, const fs::path& manifest, const std::string& symbol) {
  std::ostringstream cpp;
  cpp << "// Generated by rescomp from " << manifest.filename().string() << ". Do not edit.\n";
  cpp << "#include \"platform/resource_table.h\"\n\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const Resource& r = resources[i];
    std::string label = symbol + "_r" + std::to_string(i);
    if (r.file) {
      // The content hash makes this file change whenever an embedded file does.
      std::string bytes = readFile(*r.file);
      cpp << "// " << r.file->filename().string() << " fnv1a " << std::hex << fnv1a(bytes) << std::dec << "\n";
      std::string path = r.file->string();
      if (path.find_first_of("\"\\\n") != std::string::npos) fail("unsupported characters in path " + path);
      cpp << "__asm__(\".section .rodata\\n.balign 16\\n" << label << ":\\n.incbin \\\"" << path
          << "\\\"\\n.byte 0\\n.previous\\n\");\n";
      cpp << "extern \"C\" const unsigned char " << label << "[];\n";
    } else {
      cpp << "alignas(8) static const unsigned char " << label << "[] = {";
      for (std::size_t k = 0; k < r.bytes.size(); ++k) cpp << (k % 24 ? "" : "\n ") << int(r.bytes[k]) << ",";
      cpp << "0};\n";
    }
  }
  cpp << "\nstatic const ResourceEntry " << symbol << "_entries[] = {\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const Resource& r = resources[i];
    std::size_t size = r.file ? fs::file_size(*r.file) : r.bytes.size();
    cpp << "  {" << cString(r.type) << ", " << cString(r.name) << ", " << r.id << "u, " << symbol << "_r" << i
        << ", " << size << "u},\n";
  }
  if (resources.empty()) cpp << "  {\"\", \"\", 0u, nullptr, 0u},\n";
  cpp << "};\n\n";
  cpp << "extern \"C\" __attribute__((visibility(\"default\"))) const ResourceTable " << symbol << " = {"
      << resources.size() << "u, " << symbol << "_entries};\n";

  return cpp.str();
}

// ICONDIR with one entry, the PNG itself: Windows reads PNG-compressed
// icon images, and the entry's size comes from the PNG's header.
std::string iconFile(const std::string& png, const fs::path& source) {
  static const char kSignature[] = "\x89PNG\r\n\x1A\n";
  if (png.size() < 24 || png.compare(0, 8, kSignature, 8) != 0 || png.compare(12, 4, "IHDR") != 0)
    fail(source.string() + ": an icon must be a PNG file");
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
  };
  const std::uint32_t width = be32(16), height = be32(20);
  if (width == 0 || height == 0 || width > 256 || height > 256) fail(source.string() + ": icons are at most 256 pixels");
  std::vector<unsigned char> out;
  auto put32 = [&](std::uint32_t v) { put16(out, std::uint16_t(v & 0xFFFF)); put16(out, std::uint16_t(v >> 16)); };
  put16(out, 0);
  put16(out, 1);  // an icon
  put16(out, 1);  // one image
  out.push_back(static_cast<unsigned char>(width & 0xFF));  // 256 is written as 0
  out.push_back(static_cast<unsigned char>(height & 0xFF));
  out.push_back(0);  // no palette
  out.push_back(0);
  put16(out, 1);   // planes
  put16(out, 32);  // bits per pixel
  put32(static_cast<std::uint32_t>(png.size()));
  put32(22);  // the image follows this header
  return std::string(out.begin(), out.end()) + png;
}

std::string quotedPath(const fs::path& path) {
  std::string p = fs::absolute(path).string();
  if (p.find_first_of("\"\\\n") != std::string::npos) fail("unsupported characters in path " + p);
  return "\"" + p + "\"";
}

// The Win32 resource script, for windres --codepage=1252: the strings'
// bytes are code page 1252 already.
std::string resourceScript(const std::vector<Resource>& resources, const fs::path& manifest, const fs::path& output) {
  std::ostringstream rc;
  rc << "// Generated by rescomp from " << manifest.filename().string() << ". Do not edit.\n";
  rc << "LANGUAGE 9, 1\n\n";  // English (United States)
  bool strings = false;
  for (const Resource& r : resources) {
    if (r.type != "STRING") continue;
    if (!strings) rc << "STRINGTABLE\nBEGIN\n";
    strings = true;
    rc << "  " << r.id << ", " << rescomp::rcString(std::string(r.bytes.begin(), r.bytes.end())) << "\n";
  }
  if (strings) rc << "END\n\n";
  for (const Resource& r : resources) {
    if (r.type == "STRING") continue;
    // Numbered resources by number, named ones by name; Windows keeps
    // names upper-cased and looks them up so.
    std::string name = r.id ? std::to_string(r.id) : r.name;
    if (!r.id && (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") != std::string::npos ||
        std::isdigit(static_cast<unsigned char>(name[0]))))
      fail("resource name " + name + " cannot be written in a resource script");
    if (r.type == "ACCELERATOR") {
      rc << name << " ACCELERATORS\nBEGIN\n" << r.script << "END\n\n";
    } else if (r.type == "ICON") {
      fs::path ico = output;
      ico.replace_filename(output.stem().string() + "_icon" + r.name + ".ico");
      writeIfChanged(ico, iconFile(readFile(*r.file), *r.file));
      rc << name << " ICON " << quotedPath(ico) << "\n";
    } else if (r.type == "DIALOG") {
      rc << rescomp::dialogScript(readFile(*r.file), r.id, r.file->string()) << "\n";
    } else {
      // The file's exact bytes under its type; BITMAP files are PNG
      // pictures, not Windows bitmaps, so they go under a type of their own.
      // Bytes compiled here go to a file beside the script first.
      fs::path file = r.file.value_or(fs::path());
      if (!r.file) {
        file = output;
        file.replace_filename(output.stem().string() + "_" + r.name + ".bin");
        writeIfChanged(file, std::string(r.bytes.begin(), r.bytes.end()));
      }
      rc << name << " " << (r.type == "BITMAP" ? std::string(kPictureType) : r.type) << " " << quotedPath(file)
         << "\n";
    }
  }
  return rc.str();
}

// The product's name is the same in every language: the single-instance
// lock is named by it.
bool productName(const Resource& r) { return r.id == 358 || r.id == 420; }

constexpr const char* kLanguageNameContext = "language name";

// Keys are named in words ("Esc", "Spacebar", "Ctrl+S") that some
// keyboards print otherwise; a lone letter or "F1" stays as it is.
bool namesAKey(std::string_view keys) {
  for (std::size_t i = 0; i + 1 < keys.size(); ++i)
    if (std::isalpha(static_cast<unsigned char>(keys[i])) && std::isalpha(static_cast<unsigned char>(keys[i + 1])))
      return true;
  return false;
}

// Every text a user reads, for the translators' template: the string
// table, the Help page's key list, the dialog forms, the usage text, and
// the language's own name.
std::vector<rescomp::Message> messagesOf(const std::vector<Resource>& resources) {
  std::vector<rescomp::Message> out{{kLanguageNameContext, "English", "the language's own name, as a list of languages shows it"}};
  for (const Resource& r : resources) {
    if (r.type == "STRING" && !productName(r) && !r.text.empty()) out.push_back({"", r.text, r.where});
    if (r.sourceType == "COMMANDHELP")
      for (const wavenel::CommandRow& row : wavenel::kCommandTable)
        if (!row.help.keys.empty()) {
          if (namesAKey(row.help.keys)) out.push_back({kKeysContext, std::string(row.help.keys), "shell/command_table.h"});
          out.push_back({"", std::string(row.help.text), "shell/command_table.h"});
        }
    if (r.type == "DIALOG") {
      auto form = rescomp::formMessages(readFile(*r.file), "dialogs/" + r.file->filename().string());
      out.insert(out.end(), form.begin(), form.end());
    }
  }
  for (const char* heading : {wavenel::kUsageWord, wavenel::kSwitchesHeading, wavenel::kOptionsHeading})
    out.push_back({"", heading, "shell/option_table.h"});
  for (const wavenel::SwitchSpec& s : wavenel::kWindowsSwitches) out.push_back({"", s.help, "shell/option_table.h"});
  for (const wavenel::OptionSpec& o : wavenel::kLongOptions) out.push_back({"", o.help, "shell/option_table.h"});
  return out;
}

// A language module: the translated strings (the program's own stand in
// for the others), the key list and every dialog form in the language, and
// the whole catalogue for the texts of the program's sources.
std::vector<Resource> translatedResources(const std::vector<Resource>& resources, const rescomp::Catalogue& catalogue) {
  std::vector<Resource> out;
  for (const Resource& r : resources) {
    if (r.type == "STRING" && !productName(r) && catalogue.entries.count({"", r.text})) {
      Resource s = r;
      const std::string& text = catalogue.translate("", r.text);
      s.bytes.assign(text.begin(), text.end());
      out.push_back(std::move(s));
    } else if (r.sourceType == "COMMANDHELP") {
      Resource h = r;
      h.bytes = commandHelpText(&catalogue);
      out.push_back(std::move(h));
    } else if (r.type == "DIALOG") {
      Resource d = r;
      const std::string form = rescomp::translateForm(readFile(*r.file), catalogue);
      d.file.reset();
      d.bytes.assign(form.begin(), form.end());
      out.push_back(std::move(d));
    }
  }
  Resource messages;
  messages.type = "RCDATA";
  messages.name = "MESSAGES";
  for (const auto& [key, text] : catalogue.entries) {
    const std::string id = key.first.empty() ? key.second : key.first + '\x04' + key.second;
    messages.bytes.insert(messages.bytes.end(), id.begin(), id.end());
    messages.bytes.push_back(0);
    messages.bytes.insert(messages.bytes.end(), text.begin(), text.end());
    messages.bytes.push_back(0);
  }
  out.push_back(std::move(messages));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string symbol = "wavenel_program_resources";
  std::optional<fs::path> depfile;
  bool rcScript = false, potFile = false;
  std::optional<fs::path> catalogueFile;
  std::vector<fs::path> search;
  std::vector<fs::path> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--symbol" && i + 1 < args.size()) symbol = args[++i];
    else if (args[i] == "--depfile" && i + 1 < args.size()) depfile = args[++i];
    else if (args[i] == "--search" && i + 1 < args.size()) search.emplace_back(args[++i]);
    else if (args[i] == "--rc") rcScript = true;
    else if (args[i] == "--pot") potFile = true;
    else if (args[i] == "--po" && i + 1 < args.size()) catalogueFile = args[++i];
    else positional.emplace_back(args[i]);
  }
  if (positional.size() != 2)
    fail("usage: rescomp MANIFEST OUT.cpp --symbol NAME [--po LANG.po] | OUT.rc --rc | OUT.pot --pot "
         "[--depfile F] [--search DIR]...");
  const fs::path manifest = fs::absolute(positional[0]);
  const fs::path output = positional[1];
  const fs::path base = manifest.parent_path();

  std::vector<Resource> resources;
  std::vector<fs::path> inputs{manifest};
  std::istringstream lines(readFile(manifest));
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string type, name, file;
    if (!(words >> type)) continue;
    if (!(words >> name >> file)) fail(manifest.string() + ":" + std::to_string(number) + ": expected TYPE NAME FILE");
    if (type == "COMMANDHELP") {
      Resource r;
      r.type = "RCDATA";
      r.sourceType = type;
      r.name = name;
      r.id = parseNumber(name).value_or(0);
      r.bytes = commandHelpText();
      resources.push_back(std::move(r));
      continue;
    }
    // A catalogue and a language module hold texts only.
    if ((potFile || catalogueFile) && type != "STRINGTABLE" && type != "DIALOG") continue;
    fs::path path = locate(file, base, search);
    inputs.push_back(path);
    if (type == "STRINGTABLE") { compileStrings(path, resources, rcScript); continue; }
    Resource r;
    r.name = name;
    r.sourceType = type;
    r.id = parseNumber(name).value_or(0);
    if (type == "ACCELERATORS") {
      r.type = "ACCELERATOR";
      r.bytes = compileAccelerators(path, &r.script);
    } else {
      r.type = type;
      r.file = fs::absolute(path);
    }
    resources.push_back(std::move(r));
  }

  std::string text;
  if (potFile) {
    text = rescomp::templateText(messagesOf(resources));
  } else if (catalogueFile) {
    inputs.push_back(*catalogueFile);
    const rescomp::Catalogue catalogue = rescomp::readCatalogue(readFile(*catalogueFile), catalogueFile->string());
    text = tableSource(translatedResources(resources, catalogue), manifest, symbol);
  } else {
    text = rcScript ? resourceScript(resources, manifest, output) : tableSource(resources, manifest, symbol);
  }
  writeIfChanged(output, text);
  if (depfile) {
    std::ofstream dep(*depfile);
    dep << output.string() << ":";
    for (const auto& in : inputs) {
      std::string p = fs::absolute(in).string();
      std::string escaped;
      for (char c : p) { if (c == ' ') escaped += '\\'; escaped += c; }
      dep << " \\\n  " << escaped;
    }
    dep << "\n";
  }
  return 0;
}
