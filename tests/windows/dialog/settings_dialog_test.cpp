// The Win32 configuration dialog in this process, driven by its controls'
// ids: what OK stores in the registry and Cancel leaves alone, the page
// that opens first, and the pages' controls inside the tab control.

#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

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

std::vector<std::int32_t> liveSet() { return {catalog().flagSet.ids.begin(), catalog().flagSet.ids.end()}; }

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
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
    std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, 0, 0)), L'\0');
    SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
    EXPECT_EQ(text.substr(0, name.size() + 8), name + L" (20x20x");
    for (HWND link : {dialogControl(frame, 0, kLinkButton), dialogControl(frame, kAboutTemplate, kLinkButton)}) {
      ASSERT_NE(link, nullptr);
      EXPECT_EQ((GetWindowLongW(link, GWL_STYLE) & WS_VISIBLE) != 0, linkAddress().has_value());
    }
    click(dialogControl(frame, 0, kCancelButton));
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
    const LRESULT rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
    ASSERT_EQ(rows, static_cast<LRESULT>(kMaxPhotos + 1));
    std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, rows - 1, 0)), L'\0');
    SendMessageW(list, LB_GETTEXT, rows - 1, reinterpret_cast<LPARAM>(text.data()));
    EXPECT_EQ(text, L"2 more pictures are left out: only the first 500 are taken");
    SendMessageW(list, LB_SETCURSEL, rows - 1, 0);
    for (WORD code : {LBN_SELCHANGE, LBN_DBLCLK})
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(kPhotoList, code), reinterpret_cast<LPARAM>(list));
    click(dialogControl(frame, kFlagsTemplate, kInsertButton));
    click(dialogControl(frame, kFlagsTemplate, kRemovePhoto));
    EXPECT_EQ(liveSet(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(SendMessageW(dialogControl(frame, kFlagsTemplate, kSetList), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), rows);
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
  SendMessageW(set, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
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

// A drag from the flag list (the page captures the mouse) released at a screen point.
void dragFlag(HWND frame, int row, POINT release) {
  HWND page = GetDlgItem(frame, kFlagsTemplate);
  NMLISTVIEW begin{};
  begin.hdr = {dialogControl(frame, kFlagsTemplate, kFlagList), static_cast<UINT_PTR>(kFlagList), static_cast<UINT>(LVN_BEGINDRAG)};
  begin.iItem = row;
  SendMessageW(page, WM_NOTIFY, kFlagList, reinterpret_cast<LPARAM>(&begin));
  ScreenToClient(page, &release);
  SendMessageW(page, WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
}

// A drag of a set entry (the set list is a drag list) released at a screen point.
void dragSetEntry(HWND frame, int row, POINT release) {
  static const UINT dragListMessage = RegisterWindowMessageW(DRAGLISTMSGSTRING);
  HWND page = GetDlgItem(frame, kFlagsTemplate), set = dialogControl(frame, kFlagsTemplate, kSetList);
  DRAGLISTINFO drag{DL_BEGINDRAG, set, setEntryPoint(frame, row)};
  ASSERT_TRUE(SendMessageW(page, dragListMessage, kSetList, reinterpret_cast<LPARAM>(&drag)));
  drag = {DL_DROPPED, set, release};
  SendMessageW(page, dragListMessage, kSetList, reinterpret_cast<LPARAM>(&drag));
}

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
      EXPECT_EQ(SendMessageW(dialogControl(frame, kFlagsTemplate, kSetList), LB_GETCOUNT, 0, 0),
                static_cast<LRESULT>(c.set.size()));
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
// comes too late), fewer do not. (The frame's own timer may add one tick
// while the test sends its own: 119 stay clear of it.)
TEST_F(SettingsDialogTest, ASaversDialogCancelsItselfAfter121SecondsWithoutInput) {
  for (int ticks : {kAutoCancelTicks - 2, kAutoCancelTicks}) {
    SCOPED_TRACE(std::to_string(ticks) + " ticks");
    SaverOwner owner;
    HWND ownerWindow = reinterpret_cast<HWND>(owner.nativeWindow());
    ASSERT_NE(ownerWindow, nullptr);
    const int result = runDriven(kOptionsPage, [&](HWND frame) {
      EXPECT_EQ(GetWindow(frame, GW_OWNER), ownerWindow);
      for (int tick = 0; tick < ticks; ++tick) SendMessageW(frame, WM_TIMER, 2, 0);
      click(dialogControl(frame, 0, kOkButton));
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

}  // namespace
}  // namespace wavenel::test
