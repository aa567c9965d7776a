#pragma once
// Command numbers of menus, accelerators and toolbars, and the numbers of the
// resources themselves. Numbers are shared with every language module.

namespace cmd {
// File
inline constexpr unsigned kFileNew = 57600;
inline constexpr unsigned kFileOpen = 57601;
inline constexpr unsigned kFileSave = 57603;
inline constexpr unsigned kFileSaveAs = 57604;
inline constexpr unsigned kFilePrint = 57607;
inline constexpr unsigned kFileMru1 = 57616;  // the recent files take 57616..57619
inline constexpr unsigned kAppExit = 57665;
inline constexpr unsigned kImportList = 40003;
inline constexpr unsigned kMerge = 40048;
// Edit
inline constexpr unsigned kEditCopy = 57634;
inline constexpr unsigned kEditCut = 57635;
inline constexpr unsigned kEditPaste = 57637;
inline constexpr unsigned kEditSelectAll = 57642;
inline constexpr unsigned kEditUndo = 57643;
// View
inline constexpr unsigned kViewToolbar = 59392;
inline constexpr unsigned kViewStatusBar = 59393;
inline constexpr unsigned kMinimizeAtStart = 40044;
inline constexpr unsigned kLangDeutsch = 40046;
inline constexpr unsigned kLangJapanese = 40029;
inline constexpr unsigned kLangRussian = 32833;
inline constexpr unsigned kLangEnglish = 32834;
// Download
inline constexpr unsigned kNewDownload = 32777;
inline constexpr unsigned kStart = 32778;
inline constexpr unsigned kPause = 32775;
inline constexpr unsigned kDelete = 32795;
inline constexpr unsigned kDeleteSuccessful = 40042;
inline constexpr unsigned kProperties = 32779;
inline constexpr unsigned kViewLog = 32780;
inline constexpr unsigned kMoveUp = 32801;
inline constexpr unsigned kMoveDown = 32800;
inline constexpr unsigned kOpenFile = 32839;
inline constexpr unsigned kOpenFolder = 32840;
inline constexpr unsigned kOptions = 32806;
// Help
inline constexpr unsigned kAbout = 57664;
inline constexpr unsigned kHomePage = 40001;
inline constexpr unsigned kOnlineDoc = 40036;
inline constexpr unsigned kMailAuthor = 40038;
inline constexpr unsigned kHelp = 57670;
inline constexpr unsigned kNextPane = 57680;
inline constexpr unsigned kPrevPane = 57681;
// Tray and toolbar only
inline constexpr unsigned kMonitorClipboard = 40005;
inline constexpr unsigned kOpenClose = 32810;
inline constexpr unsigned kModeSuspended = 40057;
inline constexpr unsigned kModeCooperative = 40058;
inline constexpr unsigned kModeHigh = 40059;
// Finding rows, and commands over more than the selection
inline constexpr unsigned kRestart = 40070;
inline constexpr unsigned kCopyAddress = 40071;
inline constexpr unsigned kRestartFailed = 40072;
inline constexpr unsigned kRemoveFinished = 40073;
inline constexpr unsigned kStartAll = 40074;
inline constexpr unsigned kPauseAll = 40075;
inline constexpr unsigned kQueueOrder = 40076;
}  // namespace cmd

namespace res {
inline constexpr unsigned kMainMenu = 128;      // menu, accelerators, toolbar, icon
inline constexpr unsigned kRowMenu = 108;
inline constexpr unsigned kLogMenu = 138;
inline constexpr unsigned kTrayMenu = 153;
inline constexpr unsigned kAboutDialog = 100;
inline constexpr unsigned kGeneralPage = 107;
inline constexpr unsigned kProxyPage = 144;
inline constexpr unsigned kUrlPage = 147;
inline constexpr unsigned kFtpPage = 148;
inline constexpr unsigned kHttpPage = 175;
inline constexpr unsigned kProgramPage = 150;
inline constexpr unsigned kColumnsPage = 152;
inline constexpr unsigned kLogPage = 166;
inline constexpr unsigned kLimitsPage = 172;
inline constexpr unsigned kMonitorPage = 174;
inline constexpr unsigned kSoundsDialog = 180;
inline constexpr unsigned kLogWindow = 132;
inline constexpr unsigned kLogRecordDialog = 105;
inline constexpr unsigned kLoginDialog = 142;
// Pictures (the main icon and toolbar bitmap are kMainMenu).
inline constexpr unsigned kDocumentIcon = 129;
inline constexpr unsigned kRowImages = 130;
inline constexpr unsigned kLogKindImages = 136;
inline constexpr unsigned kLogWindowIcon = 140;
inline constexpr unsigned kTrayWorkingIcon = 154;
inline constexpr unsigned kTrayIdleIcon = 155;
inline constexpr unsigned kTrayErrorIcon = 156;
}  // namespace res

// Controls of dialogs whose text is not a settings field.
namespace ctl {
inline constexpr unsigned kOk = 1;
inline constexpr unsigned kCancel = 2;
inline constexpr unsigned kAboutVersion = 1018;
inline constexpr unsigned kAboutCredits = 1003;
// The server login ("Access denied").
inline constexpr unsigned kLoginIntro = 1200;
inline constexpr unsigned kLoginAddress = 1201;
inline constexpr unsigned kLoginResource = 1202;
inline constexpr unsigned kLoginUser = 1203;
inline constexpr unsigned kLoginPassword = 1204;
}  // namespace ctl

// A field's static texts: the label before it and the unit after it are
// numbered from the field's own number.
constexpr unsigned LabelOf(unsigned field) { return field + 10000; }
constexpr unsigned SuffixOf(unsigned field) { return field + 20000; }
