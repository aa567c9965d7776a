// The FTP download procedure: attempts, login, the size and date from the
// listing, the restart from the local size, the data into the local file.
#include <algorithm>
#include <vector>

#include "engine/download_record.h"
#include "engine/worker_log.h"
#include "net/ftp.h"

void CDownloadRecord::DownloadFtp(WorkerRun& run) {
    CWorkerLog log(Log(), run);
    CFtp ftp(&log, &run.stop, static_cast<unsigned>(std::max(0, GetFtp().FtpTimeOut)));
    SetConnection(&ftp);
    ftp.beforeBlockingWait = [this] { FlushLocalFile(); };
    const CUrl url = GetParsedUrl();
    const std::string fileName = url.GetFileName();
    const std::string directory = url.GetDirectory(0);

    std::string user, password;
    LoginFor(url, user, password);
    int entryFlags = 0;
    std::vector<char> buffer;
    // Set when a transfer brought more bytes than announced: the server did not
    // send from the restart offset, so later attempts start from the beginning.
    bool restartIgnored = false;

    using Outcome = FtpOutcome;
    RunFtpAttempts([&]() -> Outcome {
        BeginRequest();
        if (!LocalFileOpen()) return Outcome::Fatal;  // reported by LocalFileOpen
        const FtpSettings ftpSettings = GetFtp();
        if (!ConnectFtp(ftp, url, user, password)) return Outcome::Retry;

        // A new download learns early whether the server resumes.
        if (GetResumeMode() == kResumeUnknown && GetLocalSize() == 0)
            SetResumeMode(ftp.ProbeRest() ? kResumeYes : kResumeNo);
        if (!directory.empty() && !ftp.Cwd(directory)) return Outcome::Retry;

        if (GetTotalSize() == 0) {
            FtpListEntry entry;
            if (ftp.FindFile(fileName, entry)) {
                SetTotalSize(entry.size);
                SetFileTime(entry.time);
                entryFlags = entry.flags;
            }
        }
        if (GetTotalSize() == GetLocalSize() && GetTotalSize() != 0) {
            LogId(1015, kindInfo);
            PlaySound("HalvoDlEnd");
            LocalFileClose(true);
            SetState(kStateOk);
            return Outcome::End;
        }

        std::int64_t announced = -1;
        int restartAccepted = 1;
        const std::int64_t local = GetLocalSize();
        if (!ftp.Retr(fileName, restartIgnored ? 0 : local, ftpSettings.AsciiMode, announced,
                      restartAccepted))
            return Outcome::Retry;
        if (restartIgnored && local > 0) restartAccepted = 0;
        // A link is listed with the size of the link, not of its target.
        if ((GetTotalSize() == 0 || (entryFlags & kFtpEntryLink)) && announced != -1)
            SetTotalSize(announced);

        if (GetResumeMode() == kResumeUnknown && local > 0)
            SetResumeMode(restartAccepted ? kResumeYes : kResumeNo);
        if (local == 0) {
            SetState(kStateDownload);
        } else if (restartAccepted) {
            SetState(kStateHalvo);
        } else {
            if (GetGeneral().NoOverWrite) {
                LogId(1019, kindError);
                return Outcome::Fatal;
            }
            LocalFileTruncate();
            SetState(kStateDownload);
        }

        MarkTransferStart();
        FitReadBuffer(buffer);
        // To the end of the data, also past the size known: only then does a
        // server that sends more than it announced show.
        for (;;) {
            int count = static_cast<int>(buffer.size());
            if (!ftp.ReadData(buffer.data(), count)) {
                LogId(1028, kindError);
                return Outcome::Retry;
            }
            if (count <= 0) break;
            NoteReceive();
            if (!WriteBlock(buffer, count)) {
                ReportError(0, "LocalFileWrite");
                return Outcome::Fatal;
            }
        }
        buffer.clear();
        LogSummary();

        const bool sendQuit = !GetFtp().NotSendQuit;
        if (StopRequested()) {
            LogId(1024, kindInfo);
            if (sendQuit) {
                ftp.Abort();
                ftp.SendCommand("QUIT\r\n");
            }
            SetState(kStatePause);
            PlaySound("HalvoDlPause");
            LocalFileClose(false);
            return Outcome::End;
        }
        const int transfer = ftp.ReadReply();
        // Ok only with the size that the listing or the RETR reply announced,
        // when one is known (ASCII mode changes line ends, and so the size).
        const std::int64_t expected = ftpSettings.AsciiMode ? 0 : GetTotalSize();
        const std::int64_t received = GetLocalSize();
        const bool sizeFits = expected <= 0 || received == expected;
        LogId(transfer == 226 && sizeFits ? 1025 : 1029, kindInfo);
        if (sendQuit) ftp.SendCommand("QUIT\r\n");
        if (!sizeFits) {
            LogFormatId(received > expected ? 1096 : 1097, kindError, static_cast<long long>(received),
                        static_cast<long long>(expected));
            if (received > expected) {
                // None of this transfer's bytes can be trusted to be in place.
                LocalFileCut(GetTransferStartSize());
                restartIgnored = true;
                SetTotalSize(0);  // listed again by the next attempt
            }
            return Outcome::Retry;
        }
        if (transfer != 226) return Outcome::Retry;
        PlaySound("HalvoDlEnd");
        LocalFileClose(true);
        SetState(kStateOk);
        return Outcome::End;
    });
    LocalFileClose(false);
    UpdateView();
    SetConnection(nullptr);
}
