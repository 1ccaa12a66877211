// The Win32 configuration dialog in this process, driven by its controls'
// ids: what OK stores in the registry and Cancel leaves alone, the page
// that opens first, and the pages' controls inside the tab control.

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <functional>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "dialog/dialog_session.h"
#include "dialog/link_target.h"
#include "flagpack/archive_writer.h"
#include "image/image_png_writer.h"
#include "library/flag_archive.h"
#include "library/flag_catalog.h"
#include "library/text_pool.h"
#include "library/texts.h"
#include "photos/photo_folder.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "support/temp_dir.h"
#include "dialog/recording_owner.h"
#include "windows/dialog/dialog_driver.h"
#include "windows/support/private_current_user.h"

namespace wavenel::test {
namespace {

const std::wstring kKey = L"Software\\Strevin\\Quorvane\\Wavenel";
constexpr int kFlags = 6;
constexpr int kFrameWidth = 466, kFrameHeight = 281;  // template 230, dialog units

std::vector<unsigned char> solidPng(const TempDir& dir, int size, std::uint32_t colour) {
  Bitmap bitmap(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) bitmap.setPixel(x, y, colour);
  const auto path = dir / "picture.png";
  EXPECT_TRUE(writePngFile(bitmap, path.string()));
  return readFile(path);
}

// Flags 1..kFlags with their icons and names, the folders All and My Photos.
pack::Bytes dialogArchive(const TempDir& dir) {
  pack::ArchiveWriter w;
  w.head("Wavenel dialog flags");
  std::vector<pack::Word> words = {{0, 1000, 1, "Name"}};
  for (int i = 1; i <= kFlags; ++i) {
    const std::string name = "Flag" + std::to_string(i);
    const std::uint32_t colour = argb(255, static_cast<std::uint8_t>(40 * i), 90, static_cast<std::uint8_t>(220 - 30 * i));
    for (int size : {64, 32, 16}) w.file(name + "-" + std::to_string(size) + ".png", solidPng(dir, size, colour));
    w.file(name + ".png", solidPng(dir, 30, colour));
    w.flag({i, 0, name + ".png", name + "-64.png", name + "-32.png", name + "-16.png", {{1000, 20000 + i}}});
    words.push_back({0, 20000 + i, 2, "Land " + std::to_string(i)});
  }
  w.file("Folder.png", solidPng(dir, 32, argb(255, 230, 190, 60)));
  std::vector<std::int32_t> all;
  for (int i = 1; i <= kFlags; ++i) all.push_back(i);
  w.folder({kFolderAll, 0, "Folder.png", "Folder.png", "Folder.png", {{1000, 30001}}, all});
  w.folder({kFolderMyPhotos, 0, "Folder.png", "Folder.png", "Folder.png", {{1000, 30002}}, {}});
  words.push_back({0, 30001, 2, "All"});
  words.push_back({0, 30002, 2, "My Photos"});
  w.words(words);
  return w.archive();
}

// Every settings value as the registry holds it.
std::vector<std::pair<DWORD, std::basic_string<unsigned char>>> storedValues() {
  std::vector<std::pair<DWORD, std::basic_string<unsigned char>>> values;
  for (const SettingRow& row : kSettingRows) {
    const RawValue raw = queryValue(kKey, std::wstring(row.name, row.name + std::strlen(row.name)));
    values.emplace_back(raw.type, raw.bytes);
  }
  return values;
}

std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::vector<std::int32_t> liveSet() { return {catalog().flagSet.ids.begin(), catalog().flagSet.ids.end()}; }

LRESULT itemCount(HWND list) { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); }

std::wstring itemText(HWND list, int row) {
  wchar_t text[512] = {};
  LVITEMW item{};
  item.pszText = text;
  item.cchTextMax = 512;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(user.ok());
    catalog().clear();
    archiveFiles().clear();
    textPool().releaseAll();
    clearPhotos();
    initTexts(dir.path());  // no language module here: the program's templates
    settings() = SaverSettings{};
    buildDisplay() = false;
    writeFile(dir / "flags.archive", dialogArchive(dir));
    loadArchive((dir / "flags.archive").string());
    IdList set;
    set.ids = {1, 2, 3};
    storeList(&set, std::span<std::int32_t>(settings().flagSet));
    ASSERT_TRUE(saveSettings());
  }
  void TearDown() override {
    clearPhotos();
    catalog().clear();
    archiveFiles().clear();
    textPool().releaseAll();
    settings() = SaverSettings{};
  }

  PrivateCurrentUser user;
  TempDir dir;
};

// Windy, the flag's name off, and flag 5 put before the selected (last)
// set entry.
void changeWindNameAndSet(HWND frame) {
  chooseTab(frame, 0);
  click(dialogControl(frame, kOptionsTemplate, kFirstWind + 1));
  // Each run of radio buttons is a choice of its own.
  HWND options = GetDlgItem(frame, kOptionsTemplate);
  for (int id : {kFirstWind + 1, kFirstCamera, kDepth16Button})
    EXPECT_EQ(IsDlgButtonChecked(options, id), static_cast<UINT>(BST_CHECKED)) << "button " << id;
  click(dialogControl(frame, kOptionsTemplate, kFlagName));
  chooseTab(frame, 1);
  selectListItem(dialogControl(frame, kFlagsTemplate, kFlagList), 4);
  click(dialogControl(frame, kFlagsTemplate, kInsertButton));
}

TEST_F(SettingsDialogTest, OkStoresTheChangesAndTheFlagSetInTheRegistry) {
  const int result = runDriven(kOptionsPage, [](HWND frame) {
    changeWindNameAndSet(frame);
    click(dialogControl(frame, 0, kOkButton));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(queryValue(kKey, L"Windmode").bytes, (std::basic_string<unsigned char>{1}));
  EXPECT_EQ(queryValue(kKey, L"FlagInfoMode").bytes, (std::basic_string<unsigned char>{0}));
  settings() = SaverSettings{};
  loadSettings();
  reloadFlagSet();
  EXPECT_EQ(settings().windMode, WindMode::Windy);
  EXPECT_EQ(liveSet(), (std::vector<std::int32_t>{1, 2, 5, 3}));
}

TEST_F(SettingsDialogTest, CancelLeavesTheRegistryAndTheSettingsAsTheyWere) {
  const auto before = storedValues();
  const int result = runDriven(kFlagsPage, [](HWND frame) {
    changeWindNameAndSet(frame);
    EXPECT_EQ(liveSet(), (std::vector<std::int32_t>{1, 2, 5, 3}));  // the pages edit the live settings
    click(dialogControl(frame, 0, kCancelButton));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(storedValues(), before);
  EXPECT_EQ(settings().windMode, WindMode::Gusty);
  EXPECT_EQ(settings().flagInfoMode, 1);
  EXPECT_EQ(liveSet(), (std::vector<std::int32_t>{1, 2, 3}));
}

// "My Photos" shows the photo list with Add and Remove in place of the
// flags, and is the chosen folder from then on; "All" brings the flags back.
TEST_F(SettingsDialogTest, MyPhotosShowsThePhotoListInPlaceOfTheFlags) {
  runDriven(kFlagsPage, [](HWND frame) {
    HWND folders = dialogControl(frame, kFlagsTemplate, kFolderList);
    auto shown = [frame](int id) { return IsWindowVisible(dialogControl(frame, kFlagsTemplate, id)) != FALSE; };
    selectListItem(folders, 1);
    EXPECT_EQ(settings().selectedFolder, 1);
    EXPECT_FALSE(shown(kFlagList));
    for (int id : {kPhotoList, kAddPhotos, kRemovePhoto}) EXPECT_TRUE(shown(id)) << "control " << id;
    selectListItem(folders, 0);
    EXPECT_TRUE(shown(kFlagList));
    for (int id : {kPhotoList, kAddPhotos, kRemovePhoto}) EXPECT_FALSE(shown(id)) << "control " << id;
    EXPECT_EQ(ListView_GetItemCount(dialogControl(frame, kFlagsTemplate, kFlagList)), kFlags);
  });
}

// A photo's name comes from the file system in UTF-16 and is kept in UTF-8:
// the photo list shows its own letters, not its bytes read as code page
// 1252. The link buttons are shown only when they lead somewhere (this
// build names no home page, and no README lies beside the test program).
TEST_F(SettingsDialogTest, AccentedPhotoNamesShowAndLinkButtonsLeadSomewhere) {
  const std::filesystem::path folder = dir / "photos";
  std::filesystem::create_directories(folder);
  const std::wstring name = L"\u00F1and\u00FA \u00E9t\u00E9.png";  // ñandú été.png
  writeFile(folder / name, solidPng(dir, 20, argb(255, 40, 90, 200)));
  scanPhotos(utf8FromPath(folder));
  ASSERT_EQ(photos().table.size(), 1u);
  runDriven(kFlagsPage, [&](HWND frame) {
    selectListItem(dialogControl(frame, kFlagsTemplate, kFolderList), 1);
    HWND list = dialogControl(frame, kFlagsTemplate, kPhotoList);
    ASSERT_EQ(itemCount(list), 1);
    EXPECT_EQ(itemText(list, 0).substr(0, name.size() + 8), name + L" (20x20x");
    for (HWND link : {dialogControl(frame, 0, kLinkButton), dialogControl(frame, kAboutTemplate, kLinkButton)}) {
      ASSERT_NE(link, nullptr);
      EXPECT_EQ((GetWindowLongW(link, GWL_STYLE) & WS_VISIBLE) != 0, linkAddress().has_value());
    }
    click(dialogControl(frame, 0, kCancelButton));
  });
}

// The set and photo lists show each record's 16-pixel icon beside its
// title; the Insert key on the photo list puts the selected photo into
// the set, Delete there leaves the set and the folder alone.
TEST_F(SettingsDialogTest, PhotosGoInByTheInsertKeyAndTheListsShowSmallIcons) {
  const std::filesystem::path folder = dir / "photos";
  std::filesystem::create_directories(folder);
  writeFile(folder / "beach.png", solidPng(dir, 20, argb(255, 40, 90, 200)));
  scanPhotos(utf8FromPath(folder));
  ASSERT_EQ(photos().table.size(), 1u);
  runDriven(kFlagsPage, [&](HWND frame) {
    selectListItem(dialogControl(frame, kFlagsTemplate, kFolderList), 1);
    HWND photoList = dialogControl(frame, kFlagsTemplate, kPhotoList);
    HWND set = dialogControl(frame, kFlagsTemplate, kSetList);
    selectListItem(photoList, 0);
    SendMessageW(photoList, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(liveSet(), (std::vector<std::int32_t>{1, 2, 3}));
    selectListItem(set, 0);
    SendMessageW(photoList, WM_KEYDOWN, VK_INSERT, 0);
    EXPECT_EQ(liveSet(), (std::vector<std::int32_t>{kFirstPhotoId, 1, 2, 3}));
    EXPECT_EQ(photos().table.size(), 1u);
    for (HWND list : {set, photoList}) {
      auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
      ASSERT_NE(images, nullptr);
      int width = 0, height = 0;
      ImageList_GetIconSize(images, &width, &height);
      EXPECT_EQ(width, 16);
      EXPECT_EQ(height, 16);
      LVITEMW item{};
      item.mask = LVIF_IMAGE;
      ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
      EXPECT_GE(item.iImage, 0);
    }
  });
}

// The information pane reads the record's RTF: the field names bold, the
// values plain, each paragraph with a hanging indent.
TEST_F(SettingsDialogTest, TheInformationPaneShowsBoldHeadingsAndHangingIndents) {
  runDriven(kFlagsPage, [](HWND frame) {
    selectListItem(dialogControl(frame, kFlagsTemplate, kFlagList), 0);
    HWND pane = dialogControl(frame, kFlagsTemplate, kInformationPane);
    wchar_t text[256] = {};
    GetWindowTextW(pane, text, 256);
    const std::wstring shown = text;
    ASSERT_NE(shown.find(L"Land 1"), std::wstring::npos) << narrow(shown);
    struct Word {
      const wchar_t* text;
      bool bold;
    };
    for (Word word : {Word{L"Name", true}, Word{L"Land 1", false}}) {
      const auto at = static_cast<WPARAM>(shown.find(word.text));
      SendMessageW(pane, EM_SETSEL, at, static_cast<LPARAM>(at + wcslen(word.text)));
      CHARFORMATW format{};
      format.cbSize = sizeof format;
      SendMessageW(pane, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
      EXPECT_TRUE(format.dwMask & CFM_BOLD) << narrow(word.text);
      EXPECT_EQ((format.dwEffects & CFE_BOLD) != 0, word.bold) << narrow(word.text);
      PARAFORMAT paragraph{};
      paragraph.cbSize = sizeof paragraph;
      SendMessageW(pane, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
      EXPECT_GT(paragraph.dxOffset, 0) << narrow(word.text);  // the lines after the first start further in
    }
  });
}

// A drag shows the record's 32-pixel icon under the cursor, held at its
// middle, until it is released.
TEST_F(SettingsDialogTest, ADragShowsTheRecordsIcon) {
  runDriven(kFlagsPage, [](HWND frame) {
    HWND page = GetDlgItem(frame, kFlagsTemplate), flags = dialogControl(frame, kFlagsTemplate, kFlagList);
    NMLISTVIEW begin{};
    begin.hdr = {flags, static_cast<UINT_PTR>(kFlagList), static_cast<UINT>(LVN_BEGINDRAG)};
    begin.iItem = 4;
    SendMessageW(page, WM_NOTIFY, kFlagList, reinterpret_cast<LPARAM>(&begin));
    POINT at{}, hotSpot{};
    HIMAGELIST image = ImageList_GetDragImage(&at, &hotSpot);
    ASSERT_NE(image, nullptr);
    int width = 0, height = 0;
    ImageList_GetIconSize(image, &width, &height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(hotSpot.x, 16);
    EXPECT_EQ(hotSpot.y, 16);
    SendMessageW(page, WM_LBUTTONUP, 0, MAKELPARAM(-5, -5));
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_EQ(liveSet(), (std::vector<std::int32_t>{1, 2, 3}));
  });
}

// Past the first 500 photos the list's last line says how many were left
// out. It is no photo: selecting it, double-clicking it, "<" and Remove
// leave the set and the folder as they were.
TEST_F(SettingsDialogTest, TheLeftOutLineOfThePhotoListIsNoPhoto) {
  const std::wstring install = dir.path().wstring();
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey.c_str(), L"InstallDir", REG_SZ, install.c_str(),
                            static_cast<DWORD>((install.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  const std::filesystem::path folder(photoFolderPath());
  ASSERT_EQ(folder, dir.path() / "MyPhotos");
  std::filesystem::create_directories(folder);
  for (std::size_t i = 0; i < kMaxPhotos + 2; ++i) writeFile(folder / ("p" + std::to_string(1000 + i) + ".jpg"), std::string());
  scanPhotos(photoFolderPath());
  ASSERT_EQ(photos().leftOut, 2u);
  runDriven(kFlagsPage, [&](HWND frame) {
    selectListItem(dialogControl(frame, kFlagsTemplate, kFolderList), 1);
    HWND list = dialogControl(frame, kFlagsTemplate, kPhotoList), page = GetDlgItem(frame, kFlagsTemplate);
    const LRESULT rows = itemCount(list);
    ASSERT_EQ(rows, static_cast<LRESULT>(kMaxPhotos + 1));
    EXPECT_EQ(itemText(list, static_cast<int>(rows - 1)), L"2 more pictures are left out: only the first 500 are taken");
    selectListItem(list, static_cast<int>(rows - 1));
    NMITEMACTIVATE doubled{};
    doubled.hdr = {list, static_cast<UINT_PTR>(kPhotoList), static_cast<UINT>(NM_DBLCLK)};
    doubled.iItem = static_cast<int>(rows - 1);
    SendMessageW(page, WM_NOTIFY, kPhotoList, reinterpret_cast<LPARAM>(&doubled));
    for (WORD key : {VK_INSERT, VK_DELETE}) SendMessageW(list, WM_KEYDOWN, key, 0);
    click(dialogControl(frame, kFlagsTemplate, kInsertButton));
    click(dialogControl(frame, kFlagsTemplate, kRemovePhoto));
    EXPECT_EQ(liveSet(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(itemCount(dialogControl(frame, kFlagsTemplate, kSetList)), 3);
    EXPECT_EQ(itemCount(list), rows);
  });
  EXPECT_EQ(photos().table.size(), kMaxPhotos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            static_cast<std::ptrdiff_t>(kMaxPhotos + 2));
}

// Screen points on the Flags page: the middle of a set entry, the set
// list's empty space below its entries, and the information pane.
POINT setEntryPoint(HWND frame, int row) {
  HWND set = dialogControl(frame, kFlagsTemplate, kSetList);
  RECT item{};
  item.left = LVIR_BOUNDS;
  SendMessageW(set, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(set, &at);
  return at;
}
POINT setEmptyPoint(HWND frame) {
  HWND set = dialogControl(frame, kFlagsTemplate, kSetList);
  RECT client;
  GetClientRect(set, &client);
  POINT at{client.right / 2, client.bottom - 3};
  ClientToScreen(set, &at);
  return at;
}
POINT offSetPoint(HWND frame) {
  RECT pane;
  GetWindowRect(dialogControl(frame, kFlagsTemplate, kInformationPane), &pane);
  return {(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2};
}

// A drag from a list (the page captures the mouse) released at a screen point.
void dragFrom(HWND frame, int listId, int row, POINT release) {
  HWND page = GetDlgItem(frame, kFlagsTemplate);
  NMLISTVIEW begin{};
  begin.hdr = {dialogControl(frame, kFlagsTemplate, listId), static_cast<UINT_PTR>(listId), static_cast<UINT>(LVN_BEGINDRAG)};
  begin.iItem = row;
  SendMessageW(page, WM_NOTIFY, listId, reinterpret_cast<LPARAM>(&begin));
  ScreenToClient(page, &release);
  SendMessageW(page, WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
}
void dragFlag(HWND frame, int row, POINT release) { dragFrom(frame, kFlagList, row, release); }
void dragSetEntry(HWND frame, int row, POINT release) { dragFrom(frame, kSetList, row, release); }

struct SetEditCase {
  const char* what;
  std::function<void(HWND frame)> edit;
  std::vector<std::int32_t> set;  // from 1, 2, 3 with 3 selected
};
const SetEditCase kSetEdits[] = {
    {"the Delete key removes the selected entry",
     [](HWND frame) { SendMessageW(dialogControl(frame, kFlagsTemplate, kSetList), WM_KEYDOWN, VK_DELETE, 0); },
     {1, 2}},
    {"a flag dropped on an entry goes before it", [](HWND frame) { dragFlag(frame, 4, setEntryPoint(frame, 0)); },
     {5, 1, 2, 3}},
    {"an entry dragged off the set is gone", [](HWND frame) { dragSetEntry(frame, 1, offSetPoint(frame)); }, {1, 3}},
    {"an entry released on the empty space goes last", [](HWND frame) { dragSetEntry(frame, 0, setEmptyPoint(frame)); },
     {2, 3, 1}},
};

TEST_F(SettingsDialogTest, TheSetIsEditedByKeysAndDrags) {
  for (const SetEditCase& c : kSetEdits) {
    SCOPED_TRACE(c.what);
    runDriven(kFlagsPage, [&](HWND frame) {
      c.edit(frame);
      EXPECT_EQ(liveSet(), c.set);
      EXPECT_EQ(itemCount(dialogControl(frame, kFlagsTemplate, kSetList)), static_cast<LRESULT>(c.set.size()));
    });
  }
}

// The running saver's window as the dialog's owner.
class SaverOwner : public RecordingOwner {
 public:
  SaverOwner() : window_(CreateWindowExW(0, L"STATIC", L"saver", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr)) {}
  ~SaverOwner() override { DestroyWindow(window_); }
  std::uintptr_t nativeWindow() const override { return reinterpret_cast<std::uintptr_t>(window_); }

 private:
  HWND window_;
};

// The dialog belongs to the saver's window and pauses the saver while it
// is open; 121 one-second ticks without input cancel it (OK after them
// comes too late), fewer do not. (The frame's own timer goes on ticking
// while the test sends its own, once a second, more on a loaded machine
// that takes seconds to send them: 111 stay clear of it.)
TEST_F(SettingsDialogTest, ASaversDialogCancelsItselfAfter121SecondsWithoutInput) {
  for (int ticks : {kAutoCancelTicks - 10, kAutoCancelTicks}) {
    SCOPED_TRACE(std::to_string(ticks) + " ticks");
    SaverOwner owner;
    HWND ownerWindow = reinterpret_cast<HWND>(owner.nativeWindow());
    ASSERT_NE(ownerWindow, nullptr);
    const int result = runDriven(kOptionsPage, [&](HWND frame) {
      EXPECT_EQ(GetWindow(frame, GW_OWNER), ownerWindow);
      for (int tick = 0; tick < ticks; ++tick) SendMessageW(frame, WM_TIMER, 2, 0);
      // A frame that cancelled itself may be gone already, its OK with it;
      // the result says which came first.
      if (HWND ok = dialogControl(frame, 0, kOkButton)) SendMessageW(ok, BM_CLICK, 0, 0);
    }, &owner);
    EXPECT_EQ(result, ticks < kAutoCancelTicks ? 1 : 0);
    ASSERT_FALSE(owner.calls.empty());
    EXPECT_EQ(owner.calls.front(), "pause");
    EXPECT_EQ(owner.calls.back(), "resume");
  }
}

bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

std::string describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

BOOL CALLBACK collect(HWND window, LPARAM out) {
  reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
  return TRUE;
}

struct FirstPageCase {
  int requested;
  int tab;         // selected
  int templateId;  // the page shown
};
const FirstPageCase kFirstPages[] = {
    {kOptionsPage, 0, kOptionsTemplate}, {kFlagsPage, 1, kFlagsTemplate}, {kHelpPage, 2, kHelpTemplate},
    {kAboutPage, 3, kAboutTemplate},     {9, 0, kOptionsTemplate},
};
const int kPageTemplates[] = {kOptionsTemplate, kFlagsTemplate, kHelpTemplate, kAboutTemplate};

// The requested page opens (any other number the Options page); every
// control of every page lies inside the tab control's display area, the
// pages fit the frame as designed, and OK, Cancel and the link lie below
// the tab control, inside the frame.
TEST_F(SettingsDialogTest, TheRequestedPageOpensAndEveryPageFitsItsTab) {
  for (const FirstPageCase& c : kFirstPages) {
    SCOPED_TRACE("page " + std::to_string(c.requested));
    runDriven(c.requested, [&](HWND frame) {
      HWND tabs = GetDlgItem(frame, kTabControl);
      EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), c.tab);
      for (int page : kPageTemplates) EXPECT_EQ(IsWindowVisible(GetDlgItem(frame, page)) != FALSE, page == c.templateId);
      RECT display, tab, client;
      GetWindowRect(tabs, &tab);
      display = tab;
      SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
      for (int page : kPageTemplates) {
        std::vector<HWND> controls;
        EnumChildWindows(GetDlgItem(frame, page), collect, reinterpret_cast<LPARAM>(&controls));
        EXPECT_GT(controls.size(), 0u);
        for (HWND control : controls) {
          RECT box;
          GetWindowRect(control, &box);
          EXPECT_TRUE(inside(box, display)) << "template " << page << " control " << GetDlgCtrlID(control) << " at "
                                            << describe(box) << " outside " << describe(display);
        }
      }
      GetClientRect(frame, &client);
      // The pages fit the tab control as the frame's template draws it:
      // fitting the tab to them only ever shrinks the frame.
      RECT designed{0, 0, kFrameWidth, kFrameHeight};
      MapDialogRect(frame, &designed);
      EXPECT_LE(client.right, designed.right);
      EXPECT_LE(client.bottom, designed.bottom);
      MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&client), 2);
      for (int id : {kOkButton, kCancelButton, kLinkButton}) {
        RECT box;
        GetWindowRect(GetDlgItem(frame, id), &box);
        EXPECT_GE(box.top, tab.bottom) << "control " << id;
        EXPECT_TRUE(inside(box, client)) << "control " << id << " at " << describe(box) << " outside " << describe(client);
      }
    });
  }
}

// At any DPI the frame lies inside the screen's work area, and each page
// and each control inside its parent: nothing runs off the screen or is
// cut off. (dialog_on_display.py runs this again at 192 DPI.)
TEST_F(SettingsDialogTest, TheFrameAndItsControlsFitTheWorkArea) {
  runDriven(kOptionsPage, [](HWND frame) {
    RECT work, outer;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(frame, &outer);
    HDC screen = GetDC(nullptr);
    std::cout << "dpi " << GetDeviceCaps(screen, LOGPIXELSY) << ", frame " << describe(outer) << std::endl;
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(inside(outer, work)) << "frame at " << describe(outer) << " outside " << describe(work);
    std::vector<HWND> controls;
    EnumChildWindows(frame, collect, reinterpret_cast<LPARAM>(&controls));
    for (HWND control : controls) {
      HWND parent = GetParent(control);
      RECT box, client;
      GetWindowRect(control, &box);
      GetClientRect(parent, &client);
      MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
      EXPECT_TRUE(inside(box, client)) << "control " << GetDlgCtrlID(control) << " of " << GetDlgCtrlID(parent)
                                       << " at " << describe(box) << " outside " << describe(client);
    }
  });
}

// For a look at each page on the X display: with WAVENEL_DIALOG_HANDSHAKE
// set, each page is shown in turn, announced on standard output ("page N
// shown"), and held until a line comes on standard input
// (tests/windows/dialog_on_display.py captures it meanwhile).
TEST_F(SettingsDialogTest, EachPageShownForACapture) {
  if (!std::getenv("WAVENEL_DIALOG_HANDSHAKE")) GTEST_SKIP() << "run by dialog_on_display.py";
  runDriven(kOptionsPage, [](HWND frame) {
    for (int tab = 0; tab < 4; ++tab) {
      chooseTab(frame, tab);
      RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      std::cout << "page " << tab << " shown" << std::endl;
      std::string line;
      std::getline(std::cin, line);
    }
  });
}

// The colours a window shows in its client area, sampled every few pixels.
std::size_t coloursShown(HWND window, RECT area) {
  HDC dc = GetDC(window);
  std::vector<COLORREF> seen;
  for (int y = area.top; y < area.bottom; y += 2)
    for (int x = area.left; x < area.right; x += 2) {
      const COLORREF colour = GetPixel(dc, x, y);
      if (std::find(seen.begin(), seen.end(), colour) == seen.end()) seen.push_back(colour);
    }
  ReleaseDC(window, dc);
  return seen.size();
}

// Every control in the Arial control font, bold; the background picture
// under the frame, the pages and the arrow buttons' icons, never a flat
// face of one colour.
TEST_F(SettingsDialogTest, ControlsShowTheBoldArialFontOverTheBackgroundPicture) {
  runDriven(kFlagsPage, [](HWND frame) {
    std::vector<HWND> controls;
    EnumChildWindows(frame, collect, reinterpret_cast<LPARAM>(&controls));
    for (HWND control : controls) {
      wchar_t kind[64] = {};
      GetClassNameW(control, kind, 64);
      // The pages keep their templates' font for their dialog units; sliders show no text.
      if (!lstrcmpW(kind, L"#32770") || !lstrcmpiW(kind, TRACKBAR_CLASSW)) continue;
      if (!lstrcmpiW(kind, L"RichEdit20W")) {  // its text's own weights over the font's face
        CHARFORMATW format{};
        format.cbSize = sizeof format;
        SendMessageW(control, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
        EXPECT_STREQ(format.szFaceName, L"Arial");
        continue;
      }
      auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
      LOGFONTW shape{};
      ASSERT_TRUE(font && GetObjectW(font, sizeof shape, &shape)) << "control " << GetDlgCtrlID(control);
      EXPECT_STREQ(shape.lfFaceName, L"Arial") << "control " << GetDlgCtrlID(control);
      EXPECT_EQ(shape.lfWeight, FW_BOLD) << "control " << GetDlgCtrlID(control);
    }
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT tab, client;
    GetWindowRect(GetDlgItem(frame, kTabControl), &tab);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&tab), 2);
    GetClientRect(frame, &client);
    // Between the tab control and the frame's bottom edge, left of the buttons.
    EXPECT_GE(coloursShown(frame, {client.left, tab.bottom, client.right / 4, client.bottom}), 4u);
    for (int id : {kInsertButton, kRemoveButton}) {
      HWND button = dialogControl(frame, kFlagsTemplate, id);
      RECT box;
      GetClientRect(button, &box);
      // The strip inside the edge, beside the icon.
      const RECT strip{3, 3, 6, box.bottom - 3};
      EXPECT_GE(coloursShown(button, strip), 2u) << "button " << id;
      HDC dc = GetDC(button);
      EXPECT_NE(GetPixel(dc, 4, 4), GetSysColor(COLOR_BTNFACE)) << "button " << id;
      ReleaseDC(button, dc);
    }
  });
}

// The display at 16 bits per pixel for the scope, as a full-screen run
// leaves it when the dialog opens over it; the desktop's mode after.
class SixteenBitDisplay {
 public:
  SixteenBitDisplay() {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return;
    mode.dmBitsPerPel = 16;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    changed_ = ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
  }
  ~SixteenBitDisplay() {
    if (changed_) ChangeDisplaySettingsW(nullptr, 0);
  }
  SixteenBitDisplay(const SixteenBitDisplay&) = delete;
  SixteenBitDisplay& operator=(const SixteenBitDisplay&) = delete;
  bool changed() const { return changed_; }

 private:
  bool changed_ = false;
};

int colourDistance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) + std::abs(GetBValue(a) - GetBValue(b));
}

// Opened during a run at 16 bits per pixel, the arrow buttons still show
// the background picture around their icons, as the page beside them
// does: no square of another colour behind the icons.
TEST_F(SettingsDialogTest, TheArrowIconsKeepThePictureBehindThemAt16BitsPerPixel) {
  const SixteenBitDisplay display;
  if (!display.changed()) GTEST_SKIP() << "the display takes no 16-bit mode";
  runDriven(kFlagsPage, [](HWND frame) {
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    ReleaseDC(nullptr, screen);
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HWND page = GetDlgItem(frame, kFlagsTemplate);
    for (int id : {kInsertButton, kRemoveButton}) {
      HWND button = dialogControl(frame, kFlagsTemplate, id);
      RECT box;
      GetWindowRect(button, &box);
      // Left of the arrow, inside the edge; and just above the button.
      POINT inside{box.left + 4, (box.top + box.bottom) / 2}, beside{(box.left + box.right) / 2, box.top - 2};
      for (POINT* at : {&inside, &beside}) ScreenToClient(page, at);
      HDC dc = GetDC(page);
      const COLORREF behindIcon = GetPixel(dc, inside.x, inside.y), besideButton = GetPixel(dc, beside.x, beside.y);
      ReleaseDC(page, dc);
      EXPECT_LE(colourDistance(behindIcon, besideButton), 40)
          << "button " << id << std::hex << ": 0x" << behindIcon << " behind the icon, 0x" << besideButton << " beside it";
    }
  });
}

}  // namespace
}  // namespace wavenel::test
