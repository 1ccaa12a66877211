#include "photos/photo_folder.h"


#include <algorithm>
#include <filesystem>
#include <system_error>

#include "image/image_decoders.h"
#include "image/image_format.h"
#include "image/image_source.h"
#include "library/texts.h"
#include "platform/codepage.h"
#include "platform/file_access.h"
#include "platform/paths.h"

namespace wavenel {
namespace fs = std::filesystem;
namespace {

PhotoListView*& listView() {
  static PhotoListView* view = nullptr;
  return view;
}

constexpr std::uint32_t kTextCannotBeShown = 440;

// A name the listing takes: an extension of one to three characters, or
// one that phones and browsers give their photos (.heic, .webp, ...).
bool takesName(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot != std::string::npos &&
         ((name.size() - dot - 1 >= 1 && name.size() - dot - 1 <= 3) || isPhotoFormatName(name));
}

// Width, height and depth from the picture's header; 1 when none could
// be read. A photo as a phone or a browser saves it is known by its bytes
// (format).
std::int32_t probePhoto(const ImageSource& source, PictureFormat format, const std::string& name,
                        const std::string& path, std::int32_t& width, std::int32_t& height, std::int32_t& depth) {
  if (format != PictureFormat::Other) return probePicture(source, format, path, width, height, depth);
  const bool png = name.find(".PNG") != std::string::npos || name.find(".png") != std::string::npos;
  return png ? probePng(source, path, width, height, depth) : probeJpeg(source, path, width, height, depth);
}

// Regular files of the folder in name order (the order a Windows file
// system lists them in, and one that does not change between scans).
std::vector<std::string> listFolder(const Folder& folder) {
  std::vector<std::string> names = folder.regularFileNames(takesName);
  std::sort(names.begin(), names.end());
  return names;
}

// "name (WxHxD)" and the creation time; a picture no probe can read
// shows 0x0x0, and one of a kind this build cannot decode says so. A
// loose file is opened once for both.
void describePhoto(const ResourceModule& module, const Folder& folder, const std::string& name, Photo& photo) {
  std::int32_t width = 0, height = 0, depth = 0;
  std::optional<ImageSource> source =
      openImageSource(module, photo.path, [&] { return folder.openRegular(name); });
  const PictureFormat format = source ? pictureFormatOf(*source) : PictureFormat::Other;
  std::int32_t result = source ? probePhoto(*source, format, name, photo.path, width, height, depth) : kImageFailed;
  if (result != kImageOk) width = height = depth = 0;
  photo.title.reserve(name.size() + 40);
  photo.title.append(name).append(" (");
  if (!buildDecodes(format)) {
    photo.title.append(text(kTextCannotBeShown, "cannot be shown by this build"));
  } else {
    photo.title.append(std::to_string(width)).append("x").append(std::to_string(height));
    photo.title.append("x").append(std::to_string(depth));
  }
  photo.title.append(")");
  // The title field's length, as the record has always held it. The name
  // is the file system's, in UTF-8, and stays so: shown as it is.
  cutUtf8(photo.title, kPhotoTitleField - 1);
  photo.creationTime = source && source->isFile() ? source->file->file().creationTime() : fileCreationTime(photo.path);
}

CatalogRecord photoRecord(const Photo& photo) {
  CatalogRecord r;
  r.id = photo.id;
  r.ownImageName(photo.path);
  r.ownTitle(photo.title);
  r.information = "";
  r.largeIcon = r.mediumIcon = r.smallIcon = kPhotoIcon;
  return r;
}

void refillListView() {
  PhotoListView* view = listView();
  if (!view) return;
  view->deleteAllItems();
  for (std::size_t k = 0; k < photos().table.size(); ++k) {
    const std::int32_t id = kFirstPhotoId + static_cast<std::int32_t>(k);
    const CatalogRecord* r = findRecord(id);
    view->insertItem(static_cast<int>(k), r && r->title ? r->title : "NULL", id);
  }
  if (photos().leftOut > 0)
    view->insertItem(static_cast<int>(photos().table.size()), leftOutText(photos().leftOut), 0);
}

// A chosen name that stays inside the folder.
bool safeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void copyInto(const fs::path& from, const std::string& name, const std::string& folder) {
  if (!safeName(name)) return;
  std::error_code ec;  // failures are ignored; the rescan shows what is there
  fs::copy_file(from, pathFromUtf8(folder) / pathFromUtf8(name), fs::copy_options::overwrite_existing, ec);
}

bool insideFolder(const fs::path& file, const std::string& folder) {
  const fs::path parent = file.lexically_normal().parent_path();
  const fs::path home = (pathFromUtf8(folder) / "").lexically_normal().parent_path();
  return !home.empty() && parent == home && safeName(utf8FromPath(file.filename()));
}

}  // namespace

std::string leftOutText(std::size_t leftOut) {
  if (leftOut == 0) return {};
  return std::to_string(leftOut) + (leftOut == 1 ? " more picture is" : " more pictures are") +
         " left out: only the first " + std::to_string(kMaxPhotos) + " are taken";
}

PhotoState& photos() {
  static PhotoState state;
  return state;
}

void setPhotoListView(PhotoListView* view) { listView() = view; }

std::vector<std::size_t> rankByCreationTime(const std::vector<std::int64_t>& times) {
  // Starting from the reversed listing, a stable sort by time leaves the
  // last listed of equal times in front.
  std::vector<std::size_t> order(times.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
  return order;
}

void scanPhotos(const std::string& folder) {
  PhotoState& state = photos();
  state.table.clear();
  state.leftOut = 0;
  std::error_code ec;
  fs::create_directories(pathFromUtf8(folder), ec);  // already there, or cannot be made: go on
  const ResourceModule module = ResourceModule::program();
  const Folder opened(folder);
  for (const std::string& name : listFolder(opened)) {
    if (state.table.size() >= kMaxPhotos) {
      ++state.leftOut;
      continue;
    }
    Photo photo;
    photo.path.reserve(folder.size() + 1 + name.size());
    photo.path.append(folder).append("/").append(name);
    describePhoto(module, opened, name, photo);
    state.table.push_back(std::move(photo));
  }
  std::vector<std::int64_t> times;
  for (const Photo& p : state.table) times.push_back(p.creationTime);
  IdList list;
  std::int32_t next = kFirstPhotoId;
  for (std::size_t index : rankByCreationTime(times)) {
    Photo& photo = state.table[index];
    photo.id = next++;
    appendRecord(photoRecord(photo));
    list.ids.push_back(photo.id);
  }
  state.list = list;
  if (CatalogRecord* myPhotos = findRecord(kFolderMyPhotos)) myPhotos->members = std::move(list);
  refillListView();
}

void clearPhotos() {
  PhotoState& state = photos();
  for (std::int32_t id : state.list.ids) unlinkRecord(id);
  state.table.clear();
  state.list.ids.clear();
}

void addPhotos(const std::string& folder, const PhotoChooser& choose) {
  std::vector<std::string> chosen = choose ? choose(PhotoChooserRequest{}) : std::vector<std::string>{};
  if (chosen.empty()) return;
  if (chosen.size() == 1) {
    const fs::path from = pathFromUtf8(chosen[0]);
    copyInto(from, utf8FromPath(from.filename()), folder);
  } else {
    for (std::size_t i = 1; i < chosen.size(); ++i) copyInto(pathFromUtf8(chosen[0]) / pathFromUtf8(chosen[i]), chosen[i], folder);
  }
  clearPhotos();
  scanPhotos(folder);
}

void removePhoto(std::int32_t id, const std::string& folder) {
  const CatalogRecord* record = findRecord(id);
  if (!record) return;
  const fs::path file = pathFromUtf8(record->imageName ? record->imageName : "");
  std::error_code ec;
  if (insideFolder(file, folder)) fs::remove(file, ec);
  clearPhotos();
  scanPhotos(folder);
}

}  // namespace wavenel
