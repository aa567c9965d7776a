#pragma once
// The states of a download, with their long (numbered text 500 + state) and
// short names.

#include <string>

inline constexpr int kStatePause = 0;
inline constexpr int kStateWaitingInQueue = 1;
inline constexpr int kStateDownload = 2;
inline constexpr int kStateRequest = 3;
inline constexpr int kStateError = 4;
inline constexpr int kStateOk = 5;
inline constexpr int kStateHalvo = 6;  // receiving after a successful resume
inline constexpr int kStateStop = 7;
inline constexpr int kStateWaiting = 8;  // between two attempts

// Resume modes.
inline constexpr int kResumeUnknown = 0;
inline constexpr int kResumeYes = 1;
inline constexpr int kResumeNo = 2;

std::string StateLongName(int state);
// "Pause", "Queue", "DL", "Req", "Error", "Ok", "DL", "Stoped", "Wait"; "?" outside.
const char* StateShortName(int state);
