#pragma once
// The user's photo folder: each PNG, JPEG, HEIC, AVIF or WebP file in it
// becomes a catalogue record (ids from 1000, ranked by creation time) and a
// member of the folder "My Photos" (64001). Scanned at start-up and after
// every change.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image_format.h"
#include "library/flag_catalog.h"

namespace wavenel {

inline constexpr std::size_t kMaxPhotos = 500;
inline constexpr std::size_t kPhotoTitleField = 250;  // bytes, terminator included
inline constexpr const char* kPhotoIcon = "Spectrum.png";

struct Photo {
  std::string path;               // folder "/" file name
  std::string title;              // "name (WxHxD)", UTF-8
  std::int64_t creationTime = 0;  // nanoseconds since 1970
  std::int32_t id = 0;            // 0 until ranked
};

// The process's photo table (listing order) and photo list (id order).
struct PhotoState {
  std::vector<Photo> table;
  IdList list;
  std::size_t leftOut = 0;  // pictures past the first kMaxPhotos, not taken
};
// The last line of the photo list when pictures were left out (item data
// 0, no photo); empty when none were.
std::string leftOutText(std::size_t leftOut);
PhotoState& photos();

// The Flags page's photo list control, while that page is open.
class PhotoListView {
 public:
  virtual ~PhotoListView() = default;
  virtual void deleteAllItems() = 0;
  virtual void insertItem(int index, const std::string& text, std::int32_t data) = 0;  // text in UTF-8
};
// Not owned; null when the page closes.
void setPhotoListView(PhotoListView* view);

// What the open-file chooser is asked for.
struct PhotoChooserRequest {
  std::string filterName = "Pictures";
  std::string filterPattern = photoFilePatterns();  // the kinds this build shows
  bool multipleFiles = true;
  bool filesMustExist = true;
  bool keepCurrentDirectory = true;
  std::size_t resultLength = 4000;  // characters
};
// The chosen files: one full path, or a folder followed by file names in
// it; empty when the user cancels.
using PhotoChooser = std::function<std::vector<std::string>(const PhotoChooserRequest&)>;

void scanPhotos(const std::string& folder);
void clearPhotos();
// Copies the chosen pictures into folder, then clears and scans.
void addPhotos(const std::string& folder, const PhotoChooser& choose);
// Deletes the photo's file (only ever one inside folder), then clears and scans.
void removePhoto(std::int32_t id, const std::string& folder);

// Positions of times in the order ids are given: earliest first, and of
// equal times the one listed last first.
std::vector<std::size_t> rankByCreationTime(const std::vector<std::int64_t>& times);

}  // namespace wavenel
