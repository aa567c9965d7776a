// The FTP download procedure: attempts, login, the size and date from the
// listing, the restart from the local size, the data into the local file.
#include <algorithm>
#include <vector>

#include "engine/download_record.h"
#include "net/ftp.h"

void CDownloadRecord::DownloadFtp(std::string&) {
    CFtp ftp(&log_, StopEventForSession(), static_cast<unsigned>(std::max(0, GetFtp().FtpTimeOut)));
    SetConnection(&ftp);
    const CUrl url = GetParsedUrl();
    const std::string fileName = url.GetFileName();
    const std::string directory = url.GetDirectory(0);

    std::string user, password;
    LoginFor(url, user, password);
    int entryFlags = 0;
    std::vector<char> buffer;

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
        if (!ftp.Retr(fileName, local, ftpSettings.AsciiMode, announced, restartAccepted))
            return Outcome::Retry;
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
        do {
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
        } while (GetTotalSize() != GetLocalSize());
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
        LogId(transfer == 226 ? 1025 : 1029, kindInfo);
        if (sendQuit) ftp.SendCommand("QUIT\r\n");
        if (transfer != 226) return Outcome::Retry;
        PlaySound("HalvoDlEnd");
        LocalFileClose(true);
        SetState(kStateOk);
        return Outcome::End;
    });
    LocalFileClose(false);
    UpdateView(false);
    SetConnection(nullptr);
}
