#pragma once
// The numbers the dialog shares with its templates and resources: pages,
// templates, controls, pictures and the texts of the string table. Every
// toolkit finds its controls by these ids.

#include <cstdint>

namespace wavenel {

// Pages, as the saver's commands ask for them.
inline constexpr int kOptionsPage = 1, kFlagsPage = 2, kHelpPage = 4, kAboutPage = 5;

// Dialog templates.
inline constexpr int kFrameTemplate = 230, kOptionsTemplate = 231, kFlagsTemplate = 232;
inline constexpr int kHelpTemplate = 234, kAboutTemplate = 235;

// Pictures and icons.
inline constexpr int kBackgroundBitmap = 252;
inline constexpr int kProgramIcon = 100, kInsertIcon = 102, kRemoveIcon = 103;

// Controls of more than one template.
inline constexpr int kOkButton = 1, kCancelButton = 2, kTabControl = 1096, kLinkButton = 604;
inline constexpr int kInsertButton = 1112, kRemoveButton = 1113;

// The Options page.
inline constexpr int kMouseExit = 1058, kOnTop = 1059, kFlagName = 1060, kDisableSleep = 1063;
inline constexpr int kLimitRate = 1070, kDepth16Button = 1075, kDepth24Button = 1076, kDepth32Button = 1077;
inline constexpr int kResolutionList = 1095, kRateSlider = 1117, kRateLabel = 1119;
// The texts' language: the system's, or one of the language modules.
inline constexpr int kLanguageList = 1160;
inline constexpr int kFirstWind = 1129, kFirstCamera = 1139;  // a button per mode, in value order, labelled from the mode tables

// The Flags page.
inline constexpr int kSetList = 1100, kFlagList = 1101, kFolderList = 1102, kInformationPane = 1104;
inline constexpr int kRandomOrder = 1135, kDelayLabel = 1136, kDelaySlider = 1137;
inline constexpr int kPhotoList = 1146, kAddPhotos = 1147, kRemovePhoto = 1148;

// The Help and About pages.
inline constexpr int kHelpKeyList = 1108;
inline constexpr int kVersionButton = 1082, kProgramIconButton = 1115;
inline constexpr int kBuildLabel = 1076, kNoticeLabel = 1143, kCreditsText = 1150;
inline constexpr int kPlatformLabel = 1149;  // the system the program runs on

// Texts of the string table.
inline constexpr std::uint32_t kCaptionText = 358, kDefaultResolutionText = 396,
                               kLinkText = 398, kNoticeText = 431, kNewsText = 434;

}  // namespace wavenel
