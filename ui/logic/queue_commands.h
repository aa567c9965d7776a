#pragma once
// Commands over a chosen part of the queue rather than the selection alone:
// Restart, Start all and Pause all, and the commands for the rows the list
// shows (Restart failed, Remove finished). Flag 0 counts, 1 acts; both give
// the count, as the document's own commands do.

#include <functional>

class CDownload;
class CHalvoDoc;

using DownloadChoice = std::function<bool(const CDownload&)>;

// Queues again every chosen download that neither runs nor waits (failed,
// paused, stopped or finished): it starts at once while a slot is free.
int RestartDownloads(CHalvoDoc& doc, int flag, const DownloadChoice& chosen);
// Every download that is paused, stopped or failed, queued again.
int StartAll(CHalvoDoc& doc, int flag);
// Every download that runs or waits, paused.
int PauseAll(CHalvoDoc& doc, int flag);
// Whether a download is one of those the selection or a view names.
bool IsFailed(const CDownload& download);
bool IsFinished(const CDownload& download);
