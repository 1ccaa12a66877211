#include "platform/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cstring>
#include <set>
#include <thread>

#include "platform/file_replacement.h"
#include "platform/paths.h"
#include "platform/posix/registry_text.h"

namespace wavenel {
namespace fs = std::filesystem;
namespace {

using registry_text::Entry;
using KeyMap = std::map<std::string, RegistryKey, CaseInsensitiveLess>;

constexpr const char* kHeader = "REGEDIT4\n";
// How long a save waits for other processes' saves: theirs take
// milliseconds (more on a loaded disk), so a lock held a second without
// the file changing is held by something stuck, and a run that ends (on
// SIGTERM, say) must not wait for it. Saves that go on and on still end
// the wait after the longest one.
constexpr auto kLockWait = std::chrono::seconds(1);
constexpr auto kLongestLockWait = std::chrono::seconds(10);

// What changes when a save replaces the file.
struct FileVersion {
  ino_t inode = 0;
  std::int64_t seconds = 0, nanoseconds = 0;
  bool operator==(const FileVersion&) const = default;
};

FileVersion versionOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// Takes an exclusive flock on fd, giving up once file has not changed for
// kLockWait while waiting. The waiting is a blocking flock, which the
// kernel hands on to waiters in turn (polling with LOCK_NB would let a
// busy process keep the lock from the others), in a thread of its own on
// a duplicate of fd, so that it can be given up: a lock it still gets
// afterwards is let go at once.
bool lockWhileSavesGoOn(int fd, const fs::path& file) {
  struct Attempt {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false, abandoned = false, locked = false;
  };
  const int waiter = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (waiter < 0) return false;
  auto attempt = std::make_shared<Attempt>();
  std::thread([attempt, waiter] {
    int result;
    do result = ::flock(waiter, LOCK_EX);
    while (result != 0 && errno == EINTR);
    const std::lock_guard<std::mutex> hold(attempt->mutex);
    if (attempt->abandoned && result == 0) ::flock(waiter, LOCK_UN);
    ::close(waiter);  // the lock stays with fd's open file
    attempt->done = true;
    attempt->locked = result == 0 && !attempt->abandoned;
    attempt->ended.notify_all();
  }).detach();
  const auto last = std::chrono::steady_clock::now() + kLongestLockWait;
  FileVersion seen = versionOf(file);
  std::unique_lock<std::mutex> hold(attempt->mutex);
  while (!attempt->ended.wait_for(hold, kLockWait, [&] { return attempt->done; })) {
    const FileVersion now = versionOf(file);
    if (now == seen || std::chrono::steady_clock::now() >= last) {
      attempt->abandoned = true;
      break;
    }
    seen = now;
  }
  return attempt->locked;
}

// An exclusive flock on "<file>.lock" beside the store, released with
// the object. The lock file stays: removing it would let two processes
// lock two different files.
class StoreLock {
 public:
  explicit StoreLock(const fs::path& file) : path_(file) {
    path_ += ".lock";
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;  // errno tells why
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    const bool busy = errno == EWOULDBLOCK;
    if (busy && lockWhileSavesGoOn(fd_, file)) return;
    const int reason = errno;
    if (busy) problem_ = "another process holds " + path_.string() + " locked";
    ::close(fd_);
    fd_ = -1;
    errno = reason;
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool held() const { return fd_ >= 0; }
  const std::string& problem() const { return problem_; }

 private:
  fs::path path_;
  std::string problem_;
  int fd_ = -1;
};

// Temporary files of saves that were killed before their rename.
void removeStaleTemporaries(const fs::path& file) {
  std::error_code ec;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (FileReplacement::isTemporaryOf(file, it->path().filename().string()) && it->is_regular_file(typeError) &&
        !it->is_symlink(typeError))
      fs::remove(it->path(), typeError);
  }
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

// The whole file, if it is a regular one. Looked at before it is opened
// (opening a device may do something), and opened without waiting (a
// FIFO would wait for a writer).
bool readRegularFile(const fs::path& file, std::string& bytes, std::string& problem) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno != ENOENT) problem = std::strerror(errno);
    return false;
  }
  const int fd = S_ISREG(st.st_mode) ? ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = fd < 0 && S_ISREG(st.st_mode) ? std::strerror(errno) : kindOf(st.st_mode);
    if (fd >= 0) ::close(fd);
    return false;
  }
  char buffer[8192];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (n < 0) problem = std::strerror(errno);
  ::close(fd);
  return n == 0;
}

bool sameValue(const RegistryValue& a, const RegistryValue& b) { return a.type == b.type && a.data == b.data; }

std::string lineEndOfEntry(const std::string& raw) {
  if (raw.size() >= 2 && raw.compare(raw.size() - 2, 2, "\r\n") == 0) return "\r\n";
  return !raw.empty() && raw.back() == '\n' ? "\n" : "";
}

bool blank(const std::string& raw) { return raw.find_first_not_of(" \t\r\n") == std::string::npos; }

// For each key of the current user in the file, the entry after which a
// value new to it goes: the last one of its last section that is not blank.
std::map<std::string, std::size_t, CaseInsensitiveLess> insertionPoints(const std::vector<Entry>& entries) {
  std::map<std::string, std::size_t, CaseInsensitiveLess> points;
  const std::string* section = nullptr;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind == Entry::Kind::Key) section = entries[i].path.empty() ? nullptr : &entries[i].path;
    if (section && (entries[i].kind == Entry::Kind::Key || !blank(entries[i].raw))) points[*section] = i;
  }
  return points;
}

// The loaded text with the store's values in it: a value that is unchanged
// keeps its own lines, a changed one is written anew in its place, a new
// one goes to the end of its key, and a new key to the end of the file.
class TextMerge {
 public:
  TextMerge(const KeyMap& keys, const std::string& loaded)
      : keys_(keys), eol_(registry_text::lineEndOf(loaded)), entries_(registry_text::parseEntries(loaded)) {}

  std::string run() {
    const auto points = insertionPoints(entries_);
    const std::string* section = nullptr;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& e = entries_[i];
      if (e.kind == Entry::Kind::Key) section = e.path.empty() ? nullptr : &e.path;
      out_ += e.kind == Entry::Kind::Value ? valueEntry(e, *section) : e.raw;
      const auto point = section ? points.find(*section) : points.end();
      if (point != points.end() && point->second == i) appendUnwritten(*section);
    }
    for (const auto& [path, values] : keys_)
      if (!points.count(path)) {
        endLine();
        out_ += eol_ + registry_text::keyText(path, eol_);
        appendUnwritten(path);
      }
    return out_;
  }

 private:
  std::string valueEntry(const Entry& e, const std::string& path) {
    const auto key = keys_.find(path);
    const auto value = key == keys_.end() ? RegistryKey::const_iterator() : key->second.find(e.name);
    if (key == keys_.end() || value == key->second.end()) return e.raw;
    written_[path].insert(e.name);
    if (e.value && sameValue(*e.value, value->second)) return e.raw;
    return registry_text::valueText(e.name, value->second, lineEndOfEntry(e.raw));
  }

  void appendUnwritten(const std::string& path) {
    const auto key = keys_.find(path);
    if (key == keys_.end()) return;
    std::set<std::string, CaseInsensitiveLess>& done = written_[path];
    for (const auto& [name, value] : key->second)
      if (done.insert(name).second) {
        endLine();
        out_ += registry_text::valueText(name, value, eol_);
      }
  }

  // A file's last line may have no line end.
  void endLine() {
    if (!out_.empty() && out_.back() != '\n') out_ += eol_;
  }

  const KeyMap& keys_;
  std::string eol_;
  std::vector<Entry> entries_;
  std::map<std::string, std::set<std::string, CaseInsensitiveLess>, CaseInsensitiveLess> written_;
  std::string out_;
};

}  // namespace

fs::path RegistryStore::defaultFile() { return configDirectory() / "settings.reg"; }

bool RegistryStore::load() {
  keys_.clear();
  loadedText_.clear();
  loadedEncoding_ = TextEncoding::Bytes;
  problem_.clear();
  std::string bytes;
  if (!readRegularFile(file_, bytes, problem_)) return false;
  registry_text::DecodedFile decoded = registry_text::decodeFile(bytes);
  RegistryKey* key = nullptr;
  for (Entry& e : registry_text::parseEntries(decoded.text)) {
    if (e.kind == Entry::Kind::Key) key = e.path.empty() ? nullptr : &keys_[e.path];
    if (e.kind == Entry::Kind::Value && key && e.value) (*key)[e.name] = std::move(*e.value);
  }
  loadedText_ = std::move(decoded.text);
  loadedEncoding_ = decoded.encoding;
  return true;
}

bool RegistryStore::save() const {
  const std::string text = loadedText_.empty() ? TextMerge(keys_, kHeader).run() : TextMerge(keys_, loadedText_).run();
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  FileReplacement out(file_, FileReaders::Owner, LinkHandling::WriteThrough);
  return out.write(registry_text::encodeFile(text, loadedEncoding_)) && out.commit();
}

bool RegistryStore::update(const std::function<void(RegistryStore&)>& change) {
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  const StoreLock lock(file_);
  if (!lock.held()) {
    problem_ = lock.problem();
    return false;
  }
  // A file that is there but cannot be read is not written over.
  if (!load() && !problem_.empty()) return false;
  change(*this);
  const fs::path target = FileReplacement::finalTarget(file_);
  if (!target.empty()) removeStaleTemporaries(target);
  return save();
}

RegistryKey* RegistryStore::openKey(const std::string& path) {
  auto it = keys_.find(path);
  return it == keys_.end() ? nullptr : &it->second;
}

RegistryKey& RegistryStore::createKey(const std::string& path) { return keys_[path]; }

}  // namespace wavenel
