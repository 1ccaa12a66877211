// flagpack build: rasterises every flag of the committed table (in
// parallel, reusing earlier results from a cache) and writes the
// delivered archive.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "flagpack/drawn_pictures.h"
#include "flagpack/commands.h"
#include "flagpack/pack_cache.h"
#include "flagpack/pack_catalog.h"
#include "flagpack/pack_crosscheck.h"
#include "flagpack/pack_pictures.h"
#include "flagpack/pack_raster.h"
#include "flagpack/pack_sources.h"
#include "flagpack/pack_text.h"

namespace wavenel::pack {
namespace {

namespace fs = std::filesystem;

// Changed whenever the drawing or the encoding of an image changes, so
// that the cache never hands back a picture made the old way.
constexpr const char* kRasterVersion = "raster-2";
constexpr int kFullSize = 1024;  // pixels on the longer side
constexpr int kLargeIcon = 64, kSmallIcon = 16;

struct Options {
  SourcePaths paths;
  fs::path out, cache, depfile, report;
  unsigned jobs = 0;
};

Options parseOptions(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& key = args[i];
    const std::string& value = args[i + 1];
    if (key == "--data")
      o.paths.data = value;
    else if (key == "--modules")
      o.paths.modules = value;
    else if (key == "--out")
      o.out = value;
    else if (key == "--cache")
      o.cache = value;
    else if (key == "--depfile")
      o.depfile = value;
    else if (key == "--report")
      o.report = value;
    else if (key == "--jobs")
      o.jobs = static_cast<unsigned>(std::stoul(value));
    else
      throw std::invalid_argument("unknown option " + key);
  }
  if (args.size() % 2 || o.paths.data.empty() || o.out.empty())
    throw std::invalid_argument(
        "usage: flagpack build --data DIR --out FILE [--modules DIR] [--cache DIR] "
        "[--depfile FILE] [--report FILE] [--jobs N]");
  if (o.paths.modules.empty()) o.paths.modules = o.paths.data / "node_modules";
  if (o.cache.empty()) o.cache = o.out.parent_path() / "flag-cache";
  if (o.report.empty()) o.report = o.out.parent_path() / "facts-report.tsv";
  if (o.jobs == 0) o.jobs = std::max(1u, std::thread::hardware_concurrency());
  return o;
}

// One picture to draw in three sizes, or a folder icon in two.
struct Job {
  std::string label;  // for progress lines
  std::string svg;
  std::vector<std::pair<std::string, int>> outputs;  // file name, size (0 = full size)
  bool isFlag = true;
  std::vector<StoredFile> files;
  std::string ratio;
};

Bytes draw(const Job& job, int size) {
  if (size != 0) return encodePng(renderIcon(job.svg, size));
  int width = 0, height = 0;
  fitSize(svgSize(job.svg), kFullSize, width, height);
  return encodePng(renderSvg(job.svg, width, height));
}

class Progress {
 public:
  explicit Progress(std::size_t total) : total_(total) {}
  void done(bool drawn) {
    std::lock_guard lock(mutex_);
    ++done_;
    drawn_ += drawn ? 1 : 0;
    // About twenty lines per build, and always the last.
    if (done_ * 20 / total_ != (done_ - 1) * 20 / total_ || done_ == total_)
      std::printf("flagpack: %zu/%zu pictures (%zu drawn, %zu from cache)\n", done_, total_, drawn_, done_ - drawn_);
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
  std::size_t total_, done_ = 0, drawn_ = 0;
};

// True when something had to be drawn (not all from the cache).
bool runJob(Job& job, RasterCache& cache) {
  bool drawn = false;
  for (const auto& [name, size] : job.outputs) {
    std::uint64_t key = hashText(job.svg, hashText(std::string(kRasterVersion) + "/" + std::to_string(size)));
    std::optional<Bytes> png = cache.find(key);
    if (!png) {
      png = draw(job, size);
      cache.store(key, *png);
      drawn = true;
    }
    job.files.push_back({name, std::move(*png)});
  }
  if (job.isFlag) {
    SvgSize size = svgSize(job.svg);
    job.ratio = formatRatio(size.width, size.height);
  }
  return drawn;
}

// Runs the jobs on `threads` threads; the first error is rethrown.
void runAll(std::vector<Job>& jobs, RasterCache& cache, unsigned threads) {
  std::atomic<std::size_t> next{0};
  Progress progress(jobs.size());
  std::mutex errorMutex;
  std::exception_ptr error;
  auto worker = [&] {
    for (std::size_t i; (i = next++) < jobs.size();) {
      try {
        progress.done(runJob(jobs[i], cache));
      } catch (...) {
        std::lock_guard lock(errorMutex);
        if (!error) error = std::current_exception();
        next = jobs.size();
      }
    }
  };
  std::vector<std::jthread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  pool.clear();
  if (error) std::rethrow_exception(error);
}

std::vector<Job> flagJobs(const std::vector<FlagSource>& sources) {
  std::vector<Job> jobs;
  for (const FlagSource& s : sources) {
    Job job;
    job.label = s.stem;
    job.svg = s.svgPath.empty() ? drawnPicture(s.code) : readText(s.svgPath);
    job.outputs = {{s.stem + ".png", 0}, {s.stem + "64.png", kLargeIcon}, {s.stem + "16.png", kSmallIcon}};
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::vector<Job> folderJobs(const WorldMap& map) {
  std::vector<Job> jobs;
  for (FolderPicture& p : folderPictures(map)) {
    Job job;
    job.label = p.name;
    job.svg = std::move(p.svg);
    job.outputs = {{p.name + ".png", kLargeIcon}, {p.name + "16.png", kSmallIcon}};
    job.isFlag = false;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::string escapeDepfile(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '$') out += '\\';
    out += c;
  }
  return out;
}

void writeDepfile(const Options& o, const std::vector<FlagSource>& sources) {
  std::string text = escapeDepfile(o.out.string()) + ":";
  std::vector<fs::path> inputs = sourceFiles(o.paths);
  for (const fs::path& p : worldMapFiles(o.paths.modules / "world-countries"))
    if (fs::exists(p)) inputs.push_back(p);
  for (const FlagSource& s : sources)
    if (!s.svgPath.empty()) inputs.push_back(s.svgPath);
  for (const fs::path& p : inputs) text += " \\\n  " + escapeDepfile(fs::absolute(p).string());
  text += "\n";
  writeBytesAtomically(o.depfile, Bytes(text.begin(), text.end()));
}

// Writes the cross-check report and names every disagreement that the
// curated table has not reviewed yet.
void writeReport(const Options& o, const std::vector<FlagSource>& sources) {
  std::vector<Disagreement> list = crossCheck(o.paths, sources);
  std::string text = reportText(list);
  fs::create_directories(fs::absolute(o.report).parent_path());
  writeBytesAtomically(o.report, Bytes(text.begin(), text.end()));
  std::size_t open = 0;
  for (const Disagreement& d : list)
    if (d.resolution == "unreviewed") {
      ++open;
      std::printf("flagpack: unreviewed: %s %s: \"%s\" or \"%s\"\n", d.code.c_str(), d.field.c_str(), d.first.c_str(),
                  d.second.c_str());
    }
  std::printf("flagpack: facts cross-check: %zu disagreements, %zu unreviewed, in %s\n", list.size(), open,
              o.report.string().c_str());
}

int build(const Options& o) {
  auto start = std::chrono::steady_clock::now();
  std::vector<FlagSource> sources = loadSources(o.paths);
  writeReport(o, sources);
  std::vector<Job> jobs = flagJobs(sources);
  std::vector<Job> folders = folderJobs(loadWorldMap(o.paths.modules / "world-countries"));
  std::size_t flagCount = jobs.size();
  jobs.insert(jobs.end(), std::make_move_iterator(folders.begin()), std::make_move_iterator(folders.end()));

  RasterCache cache(o.cache);
  runAll(jobs, cache, o.jobs);

  std::vector<BuiltFlag> flags;
  std::vector<StoredFile> icons;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (i < flagCount)
      flags.push_back({&sources[i], jobs[i].ratio, std::move(jobs[i].files)});
    else
      for (StoredFile& f : jobs[i].files) icons.push_back(std::move(f));
  }
  Bytes archive = buildArchive(flags, deliveredFolders(), icons);
  fs::create_directories(fs::absolute(o.out).parent_path());
  // An unchanged archive keeps its time stamp, so the program is not linked again.
  std::error_code error;
  bool changed = !fs::exists(o.out, error) || fs::file_size(o.out) != archive.size() || readBytes(o.out) != archive;
  if (changed) writeBytesAtomically(o.out, archive);
  if (!o.depfile.empty()) writeDepfile(o, sources);
  cache.pruneUnused();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("flagpack: %s %s: %zu flags, %zu bytes, %.1f s on %u threads\n", changed ? "wrote" : "unchanged",
              o.out.string().c_str(), flags.size(), archive.size(), seconds, o.jobs);
  return 0;
}

}  // namespace

int buildCommand(const std::vector<std::string>& args) {
  try {
    return build(parseOptions(args));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flagpack build: %s\n", e.what());
    return 1;
  }
}

}  // namespace wavenel::pack
