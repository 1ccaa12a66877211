#include "platform/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/file_replacement.h"
#include "platform/paths.h"

namespace wavenel {
namespace fs = std::filesystem;
namespace {

constexpr const char* kRoot = "HKEY_CURRENT_USER\\";
constexpr const char* kHeader = "REGEDIT4";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "text" with \\ and \" escapes; the rest of the line follows in rest.
std::optional<std::string> parseQuoted(const std::string& line, std::size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string out;
  for (++at; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') {
      ++at;
      return out;
    }
    if (c == '\\' && at + 1 < line.size()) c = line[++at];
    out += c;
  }
  return std::nullopt;
}

std::optional<std::vector<unsigned char>> parseHex(const std::string& text) {
  std::vector<unsigned char> bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ',')) ++i;
    if (i >= text.size()) break;
    if (i + 1 >= text.size()) return std::nullopt;
    int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
    i += 2;
  }
  return bytes;
}

// One value line: "Name"=hex:.. or "Name"="text".
std::optional<std::pair<std::string, RegistryValue>> parseValue(const std::string& line) {
  std::size_t at = 0;
  auto name = parseQuoted(line, at);
  if (!name || at >= line.size() || line[at] != '=') return std::nullopt;
  ++at;
  if (at < line.size() && line[at] == '"') {
    auto text = parseQuoted(line, at);
    if (!text) return std::nullopt;
    return std::make_pair(*name, RegistryValue::string(*text));
  }
  if (line.compare(at, 4, "hex:") != 0) return std::nullopt;
  auto bytes = parseHex(line.substr(at + 4));
  if (!bytes) return std::nullopt;
  return std::make_pair(*name, RegistryValue::binary(std::move(*bytes)));
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Hex values wrap after about 76 columns with a trailing backslash.
std::string hexLine(const std::string& prefix, const std::vector<unsigned char>& bytes) {
  std::string out = prefix + "hex:";
  std::size_t column = out.size();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02x", bytes[i]);
    out += b;
    column += 2;
    if (i + 1 < bytes.size()) {
      out += ',';
      ++column;
      if (column > 74) {
        out += "\\\n  ";
        column = 2;
      }
    }
  }
  return out;
}

// An exclusive flock on "<file>.lock" beside the store, released with
// the object. The lock file stays: removing it would let two processes
// lock two different files.
class StoreLock {
 public:
  explicit StoreLock(const fs::path& file) {
    fs::path path = file;
    path += ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Temporary files of saves that were killed before their rename.
void removeStaleTemporaries(const fs::path& file) {
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (FileReplacement::isTemporaryOf(file, it->path().filename().string()) && it->is_regular_file(typeError) &&
        !it->is_symlink(typeError))
      fs::remove(it->path(), typeError);
  }
}

}  // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char x = lower(a[i]), y = lower(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

fs::path RegistryStore::defaultFile() { return configDirectory() / "settings.reg"; }

bool RegistryStore::load() {
  keys_.clear();
  std::ifstream in(file_, std::ios::binary);
  if (!in) return false;
  RegistryKey* key = nullptr;
  std::string line, pending;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool continued = !line.empty() && line.back() == '\\';
    if (continued && (!pending.empty() || line.find("=hex:") != std::string::npos)) {
      pending += line.substr(0, line.size() - 1);
      continue;
    }
    if (!pending.empty()) {
      std::size_t first = line.find_first_not_of(" \t");
      line = pending + (first == std::string::npos ? "" : line.substr(first));
      pending.clear();
    }
    if (line.empty() || line[0] == ';' || line == kHeader) continue;
    if (line.front() == '[' && line.back() == ']') {
      std::string path = line.substr(1, line.size() - 2);
      const std::string root = kRoot;
      bool ours = path.size() > root.size() && !CaseInsensitiveLess{}(path.substr(0, root.size()), root) &&
                  !CaseInsensitiveLess{}(root, path.substr(0, root.size()));
      key = ours ? &keys_[path.substr(root.size())] : nullptr;
      continue;
    }
    if (!key) continue;
    if (auto value = parseValue(line)) (*key)[value->first] = std::move(value->second);
  }
  return true;
}

bool RegistryStore::save() const {
  std::ostringstream text;
  text << kHeader << "\n";
  for (const auto& [path, values] : keys_) {
    text << "\n[" << kRoot << path << "]\n";
    for (const auto& [name, value] : values) {
      if (value.type == RegistryValue::Type::String)
        text << quoted(name) << "=" << quoted(std::string(value.data.begin(), value.data.end())) << "\n";
      else
        text << hexLine(quoted(name) + "=", value.data) << "\n";
    }
  }
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  FileReplacement out(file_);
  return out.write(text.str()) && out.commit();
}

bool RegistryStore::update(const std::function<void(RegistryStore&)>& change) {
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  const StoreLock lock(file_);
  if (!lock.held()) return false;
  load();
  change(*this);
  removeStaleTemporaries(file_);
  return save();
}

RegistryKey* RegistryStore::openKey(const std::string& path) {
  auto it = keys_.find(path);
  return it == keys_.end() ? nullptr : &it->second;
}

RegistryKey& RegistryStore::createKey(const std::string& path) { return keys_[path]; }

}  // namespace wavenel
