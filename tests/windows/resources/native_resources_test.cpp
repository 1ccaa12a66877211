// The resources windres compiled into this program from resources/, found
// as Windows finds them, against the table the Linux build compiles from
// the same manifest (the bytes and texts the Linux program uses).

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "dialog/dialog_ids.h"
#include "platform/resource_module.h"
#include "platform/resource_table.h"
#include "platform/win32/native_resource_module.h"
#include "platform/win32/wide_text.h"

namespace wavenel {
namespace {

using win32::NativeResourceModule;

std::vector<const ResourceEntry*> linuxEntries(std::string_view type) {
  std::vector<const ResourceEntry*> out;
  for (std::uint32_t i = 0; i < wavenel_program_resources.count; ++i)
    if (equalsIgnoringCase(wavenel_program_resources.entries[i].type, type))
      out.push_back(&wavenel_program_resources.entries[i]);
  return out;
}

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

TEST(NativeResources, EveryStringHasTheLinuxText) {
  const auto native = NativeResourceModule::program();
  const auto table = ResourceModule::program();
  const auto strings = linuxEntries("STRING");
  ASSERT_FALSE(strings.empty());
  for (const ResourceEntry* e : strings) {
    SCOPED_TRACE(e->id);
    EXPECT_EQ(native.loadString(e->id, 4096), table.loadString(e->id, 4096));
    // Cut at the same length, never inside a character.
    EXPECT_EQ(native.loadString(e->id, 12), table.loadString(e->id, 12));
  }
  EXPECT_EQ(native.loadString(9999), "");
  EXPECT_FALSE(native.find("STRING", 301u));
}

// Files kept byte for byte, by number or by name in any case.
TEST(NativeResources, FilesHaveTheirExactBytes) {
  const auto native = NativeResourceModule::program();
  const auto table = ResourceModule::program();
  std::size_t checked = 0;
  for (std::string_view type : {"RCDATA", "BITMAP", "ICON"}) {
    for (const ResourceEntry* e : linuxEntries(type)) {
      SCOPED_TRACE(std::string(type) + " " + e->name);
      const std::vector<unsigned char> expected(e->data, e->data + e->size);
      auto found = e->id ? native.find(type, e->id) : native.find(type, std::string_view(e->name));
      ASSERT_TRUE(found);
      EXPECT_EQ(std::vector<unsigned char>(found->begin(), found->end()), expected);
      if (!e->id) {
        auto lower = native.find(lowerCase(std::string(type)), lowerCase(e->name));
        ASSERT_TRUE(lower);
        EXPECT_EQ(lower->size(), expected.size());
        // The same lookup the table answers, on the same terms.
        EXPECT_TRUE(table.find(type, lowerCase(e->name)));
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u);
  EXPECT_FALSE(native.find("RCDATA", "NO_SUCH_RESOURCE"));
  EXPECT_FALSE(native.find("RCDATA", "#100"));
  EXPECT_FALSE(native.find("RCDATA", 0u));
}

TEST(NativeResources, AcceleratorsMatchTheLinuxTable) {
  auto table = ResourceModule::program().find("ACCELERATOR", 140u);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size() % 8, 0u);
  HACCEL loaded = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(140));
  ASSERT_NE(loaded, nullptr);
  std::vector<ACCEL> entries(static_cast<std::size_t>(CopyAcceleratorTableW(loaded, nullptr, 0)));
  CopyAcceleratorTableW(loaded, entries.data(), static_cast<int>(entries.size()));
  DestroyAcceleratorTable(loaded);
  ASSERT_EQ(entries.size(), table->size() / 8);
  auto word = [&](std::size_t at) { return static_cast<unsigned>((*table)[at] | ((*table)[at + 1] << 8)); };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    // Virtual key, Shift, Control and Alt have the same bits in both.
    EXPECT_EQ(entries[i].fVirt & 0x7F, word(i * 8) & 0x7F);
    EXPECT_EQ(entries[i].key, word(i * 8 + 2));
    EXPECT_EQ(entries[i].cmd, word(i * 8 + 4));
  }
}

TEST(NativeResources, ProgramIconLoads) {
  HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(static_cast<HICON>(icon), &info));
  EXPECT_TRUE(info.fIcon);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  DestroyIcon(static_cast<HICON>(icon));
}

struct WindowCloser {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using Window = std::unique_ptr<std::remove_pointer_t<HWND>, WindowCloser>;

INT_PTR CALLBACK quietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The information pane's rich edit class, as the dialog registers it.
struct RichEdit {
  HMODULE module = LoadLibraryW(L"riched20.dll");
  ~RichEdit() {
    if (module) FreeLibrary(module);
  }
};

std::string narrowForTrace(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

struct TemplateCase {
  int id;
  std::vector<int> controls;  // what the dialog's logic finds by id
};

const TemplateCase kTemplates[] = {
    {kFrameTemplate, {kOkButton, kCancelButton, kTabControl, kLinkButton}},
    {kOptionsTemplate,
     {kMouseExit, kOnTop, kFlagName, kDisableSleep, kLimitRate, kDepth16Button, kDepth24Button, kDepth32Button,
      kResolutionList, kRateSlider, kRateLabel, kFirstWind, kFirstWind + 1, kFirstWind + 2, kFirstWind + 3,
      kFirstCamera, kFirstCamera + 1, kFirstCamera + 2, kFirstCamera + 3}},
    {kFlagsTemplate,
     {kSetList, kFlagList, kFolderList, kInformationPane, kRandomOrder, kDelayLabel, kDelaySlider, kPhotoList,
      kAddPhotos, kRemovePhoto, kInsertButton, kRemoveButton}},
    {kHelpTemplate, {kHelpKeyList}},
    {kAboutTemplate, {kVersionButton, kProgramIconButton, kBuildLabel, kNoticeLabel, kCreditsText, kLinkButton}},
};

// The frame as a hidden popup, each page hidden inside it, as the dialog
// makes them.
TEST(NativeResources, DialogTemplatesHaveTheDialogsControls) {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&classes));
  const RichEdit richEdit;
  ASSERT_NE(richEdit.module, nullptr);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  Window frame(CreateDialogParamW(instance, MAKEINTRESOURCEW(kFrameTemplate), nullptr, quietDialog, 0));
  ASSERT_NE(frame, nullptr) << GetLastError();
  EXPECT_FALSE(IsWindowVisible(frame.get()));
  for (const TemplateCase& c : kTemplates) {
    SCOPED_TRACE(c.id);
    Window page;
    HWND dialog = frame.get();
    if (c.id != kFrameTemplate) {
      page.reset(CreateDialogParamW(instance, MAKEINTRESOURCEW(c.id), frame.get(), quietDialog, c.id));
      ASSERT_NE(page, nullptr) << GetLastError();
      EXPECT_EQ(GetWindowLongPtrW(page.get(), GWL_STYLE) & WS_CHILD, WS_CHILD);
      dialog = page.get();
    }
    for (int control : c.controls) EXPECT_NE(GetDlgItem(dialog, control), nullptr) << "control " << control;
  }
  EXPECT_FALSE(IsWindowVisible(frame.get()));
}

struct ControlClassCase {
  int templateId, control;
  const wchar_t* windowClass;
  LONG_PTR buttonType;  // BS_ type for buttons, -1 otherwise
};

// Controls the dialog drives through their own messages: a trackbar's
// position, a list view's columns, an owner-drawn link.
const ControlClassCase kControlClasses[] = {
    {kFrameTemplate, kTabControl, L"SysTabControl32", -1},
    {kFrameTemplate, kLinkButton, L"Button", BS_OWNERDRAW},
    {kFrameTemplate, kOkButton, L"Button", BS_PUSHBUTTON},
    {kOptionsTemplate, kResolutionList, L"ComboBox", -1},
    {kOptionsTemplate, kRateSlider, L"msctls_trackbar32", -1},
    {kOptionsTemplate, kDepth16Button, L"Button", BS_AUTORADIOBUTTON},
    {kOptionsTemplate, kLimitRate, L"Button", BS_AUTOCHECKBOX},
    {kFlagsTemplate, kSetList, L"SysListView32", -1},
    {kFlagsTemplate, kPhotoList, L"SysListView32", -1},
    {kFlagsTemplate, kFolderList, L"SysListView32", -1},
    {kFlagsTemplate, kFlagList, L"SysListView32", -1},
    {kFlagsTemplate, kDelaySlider, L"msctls_trackbar32", -1},
    {kFlagsTemplate, kInformationPane, L"RichEdit20W", -1},
    {kHelpTemplate, kHelpKeyList, L"SysListView32", -1},
    {kAboutTemplate, kCreditsText, L"Edit", -1},
};

TEST(NativeResources, DialogControlsAreTheWin32ControlsTheirFormsAskFor) {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&classes));
  const RichEdit richEdit;
  ASSERT_NE(richEdit.module, nullptr);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  Window frame(CreateDialogParamW(instance, MAKEINTRESOURCEW(kFrameTemplate), nullptr, quietDialog, 0));
  ASSERT_NE(frame, nullptr);
  for (const ControlClassCase& c : kControlClasses) {
    SCOPED_TRACE(std::to_string(c.templateId) + "/" + std::to_string(c.control));
    Window page;
    if (c.templateId != kFrameTemplate)
      page.reset(CreateDialogParamW(instance, MAKEINTRESOURCEW(c.templateId), frame.get(), quietDialog, 0));
    HWND control = GetDlgItem(page ? page.get() : frame.get(), c.control);
    ASSERT_NE(control, nullptr);
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    EXPECT_EQ(lstrcmpiW(name, c.windowClass), 0) << "class " << narrowForTrace(name);
    if (c.buttonType >= 0) {
      EXPECT_EQ(GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK, c.buttonType);
    }
  }
}

// A DLL of resources only, read as data, against the language module the
// Linux table makes from the same manifest.
TEST(NativeResources, LanguageModuleStringsMatchTheTableModule) {
  auto native = NativeResourceModule::open(WAVENEL_NATIVE_LANGUAGE);
  auto table = ResourceModule::open(WAVENEL_TABLE_LANGUAGE);
  ASSERT_TRUE(native);
  ASSERT_TRUE(table);
  for (std::uint32_t id : {420u, 301u, 307u}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(native->loadString(id), table->loadString(id));
  }
  EXPECT_EQ(native->loadString(420), "Drapeaux");
  EXPECT_EQ(native->loadString(301), "Impossible d'\xC3\xA9" "crire les r\xC3\xA9glages.");  // UTF-8
  EXPECT_FALSE(native->find("DIALOG", 230u));
  EXPECT_FALSE(NativeResourceModule::open("no_such_module.dll"));
}

// The program file as Windows reads it before running it: the manifest
// (DPI awareness, common controls 6, supported versions) and the version
// strings the file's Properties show.
struct LoadedAsData {
  HMODULE module = LoadLibraryExW(win32::widen(WAVENEL_PROGRAM_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ~LoadedAsData() {
    if (module) FreeLibrary(module);
  }
};

TEST(ProgramFile, HasItsManifestAndVersionStrings) {
  LoadedAsData program;
  ASSERT_TRUE(program.module) << WAVENEL_PROGRAM_FILE;
  HRSRC found = FindResourceW(program.module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_TRUE(found) << "no manifest";
  const auto* text = static_cast<const char*>(LockResource(LoadResource(program.module, found)));
  const std::string manifest(text, SizeofResource(program.module, found));
  for (const char* part : {"PerMonitorV2", "true/pm", "Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"",
                           "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;

  const std::wstring path = win32::widen(WAVENEL_PROGRAM_FILE);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"ProductName", L"Wavenel"},
      {L"FileDescription", L"Wavenel screen saver"},
      {L"OriginalFilename", L"Wavenel.scr"},
      {L"ProductVersion", WAVENEL_PROGRAM_VERSION},
      {L"FileVersion", WAVENEL_PROGRAM_VERSION},
  };
  for (const auto& [name, expected] : strings) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), &value, &length)) << win32::narrow(name);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), expected) << win32::narrow(name);
  }
  void* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &fixed, &length));
  EXPECT_EQ(static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwSignature, 0xFEEF04BDu);
}

}  // namespace
}  // namespace wavenel
