// rescomp: turns a resources folder into a linkable table.
//
//   rescomp MANIFEST OUT.cpp --symbol NAME [--depfile OUT.d] [--search DIR]...
//
// The manifest has one resource per line: TYPE NAME FILE ('#' starts a
// comment). Two types are compiled rather than copied:
//   STRINGTABLE - FILE    lines "ID text" (UTF-8, escapes \n \t \\), each
//                         becoming a STRING resource numbered ID, in code
//                         page 1252 like every text of the program;
//   ACCELERATORS ID FILE  lines "KEY [SHIFT] [CONTROL] [ALT] COMMAND",
//                         compiled to 8-byte records (see accelerators.h);
//                         COMMAND is a name from the program's command
//                         table (shell/command_table.h), read from the same
//                         header the program is built with.
// Every other file is embedded byte for byte with .incbin, so large
// textures cost no compile time.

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

#include "shell/command_table.h"

namespace fs = std::filesystem;

namespace {

struct Resource {
  std::string type;
  std::string name;
  std::uint32_t id = 0;
  std::optional<fs::path> file;      // embedded with .incbin
  std::vector<unsigned char> bytes;  // compiled here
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

void compileStrings(const fs::path& file, std::vector<Resource>& out) {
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
    std::string bytes = utf8ToCp1252(unescape(text));
    r.bytes.assign(bytes.begin(), bytes.end());
    out.push_back(std::move(r));
  }
}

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
std::vector<unsigned char> compileAccelerators(const fs::path& file) {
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
    put16(out, flags);
    put16(out, key);
    put16(out, command->id);
    put16(out, 0);
  }
  return out;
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string symbol = "wavenel_program_resources";
  std::optional<fs::path> depfile;
  std::vector<fs::path> search;
  std::vector<fs::path> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--symbol" && i + 1 < args.size()) symbol = args[++i];
    else if (args[i] == "--depfile" && i + 1 < args.size()) depfile = args[++i];
    else if (args[i] == "--search" && i + 1 < args.size()) search.emplace_back(args[++i]);
    else positional.emplace_back(args[i]);
  }
  if (positional.size() != 2) fail("usage: rescomp MANIFEST OUT.cpp --symbol NAME [--depfile F] [--search DIR]...");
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
    fs::path path = locate(file, base, search);
    inputs.push_back(path);
    if (type == "STRINGTABLE") { compileStrings(path, resources); continue; }
    Resource r;
    r.name = name;
    r.id = parseNumber(name).value_or(0);
    if (type == "ACCELERATORS") {
      r.type = "ACCELERATOR";
      r.bytes = compileAccelerators(path);
    } else {
      r.type = type;
      r.file = fs::absolute(path);
    }
    resources.push_back(std::move(r));
  }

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

  // Rewrite only on change, so an unchanged folder does not relink.
  std::string text = cpp.str();
  if (!fs::exists(output) || readFile(output) != text) {
    std::ofstream out(output, std::ios::binary);
    out << text;
    if (!out) fail("cannot write " + output.string());
  }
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
