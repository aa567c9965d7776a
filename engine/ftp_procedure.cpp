#include "engine/ftp_procedure.h"

#include <algorithm>

#include "engine/download_record.h"
#include "engine/pieces/piece_download.h"
#include "engine/worker.h"

CFtpProcedure::CFtpProcedure(CWorker& run)
    : CFtpSteps(run), fileName_(url_.GetFileName()), directory_(url_.GetDirectory(0)) {
    ftp_.SetBeforeBlockingWait([this] { writes_.FlushLocalFile(); });
}

bool CFtpProcedure::DownloadFtp(std::string& url) {
    const bool mirror = RunAttempts([this] { return Attempt(); }, &url);
    writes_.LocalFileClose(false);
    return mirror;
}

CFtpProcedure::Outcome CFtpProcedure::Attempt() {
    run_.BeginRequest();
    if (!writes_.LocalFileOpen()) return Outcome::Fatal;  // reported by LocalFileOpen
    const FtpSettings ftpSettings = record_.GetFtp();
    if (!Connect()) return Outcome::Retry;

    // A new download learns early whether the server resumes.
    if (record_.GetResumeMode() == kResumeUnknown && record_.GetLocalSize() == 0)
        writes_.SetResumeMode(ftp_.ProbeRest() ? kResumeYes : kResumeNo);
    if (!directory_.empty() && !ftp_.Cwd(directory_)) return Outcome::Retry;

    if (record_.GetTotalSize() == 0) {
        FtpListEntry entry;
        if (ftp_.FindFile(fileName_, entry)) {
            // A link is listed with its own size, not its target's: no size.
            if (!(entry.flags & kFtpEntryLink)) writes_.SetTotalSize(entry.size);
            writes_.SetFileTime(entry.time);
        }
    }
    if (record_.GetTotalSize() == record_.GetLocalSize() && record_.GetTotalSize() != 0) {
        run_.End(CWorker::Ending::Ok, 1015);
        return Outcome::End;
    }
    if (PiecesWanted(ftpSettings)) return Pieces(record_.GetTotalSize());

    std::int64_t announced = -1;
    int restartAccepted = 1;
    const std::int64_t local = record_.GetLocalSize();
    if (!ftp_.Retr(fileName_, restartIgnored_ ? 0 : local, ftpSettings.AsciiMode, announced, restartAccepted))
        return Outcome::Retry;
    if (restartIgnored_ && local > 0) restartAccepted = 0;
    if (record_.GetTotalSize() == 0 && announced != -1)
        writes_.SetTotalSize(announced);

    if (record_.GetResumeMode() == kResumeUnknown && local > 0)
        writes_.SetResumeMode(restartAccepted ? kResumeYes : kResumeNo);
    if (local == 0) {
        run_.SetState(kStateDownload);
    } else if (restartAccepted) {
        run_.SetState(kStateHalvo);
    } else {
        if (record_.GetGeneral().NoOverWrite) {
            log_.AddTextId(1019, kindError);
            return Outcome::Fatal;
        }
        writes_.LocalFileTruncate();
        run_.SetState(kStateDownload);
    }
    return Receive(ftpSettings.AsciiMode);
}

bool CFtpProcedure::PiecesWanted(const FtpSettings& ftp) {
    const GeneralSettings& general = run_.General();
    if (general.Connections <= 1 || ftp.AsciiMode || restartIgnored_ || record_.GetLocalSize() != 0 ||
        record_.GetResumeMode() != kResumeYes)
        return false;
    // A size the listing did not give (a link) may come from SIZE.
    if (record_.GetTotalSize() <= 0) {
        const std::int64_t size = ftp_.Size(fileName_);
        if (size > 0) writes_.SetTotalSize(size);
    }
    return record_.GetTotalSize() >= 2 * CPieceDownload::SmallestPiece(general);
}

CFtpProcedure::Outcome CFtpProcedure::Pieces(std::int64_t total) {
    const GeneralSettings& general = run_.General();
    const int connections = std::clamp(general.Connections, 1, GeneralSettings::kMaxConnections);
    writes_.MarkTransferStart();
    CPieceDownload download(run_, record_.GetUrl());
    const CPieceDownload::Result result = download.RunFtp(
        ftp_, total, connections, CPieceDownload::SmallestPiece(general),
        [this](CFtp& ftp) { return Connect(ftp) && (directory_.empty() || ftp.Cwd(directory_)) ? 1 : 0; },
        fileName_);
    record_.LogSummary(log_);
    if (!record_.GetFtp().NotSendQuit && ftp_.Socket() > 0) ftp_.SendCommand("QUIT\r\n");
    switch (result) {
    case CPieceDownload::Result::Ok:
        run_.End(CWorker::Ending::Ok, 1025);
        return Outcome::End;
    case CPieceDownload::Result::Stopped:
        run_.End(CWorker::Ending::Stopped);
        return Outcome::End;
    case CPieceDownload::Result::OtherVersion:
        return Outcome::Retry;
    case CPieceDownload::Result::Fatal:
        break;
    }
    return Outcome::Fatal;
}

CFtpProcedure::Outcome CFtpProcedure::Receive(bool asciiMode) {
    writes_.MarkTransferStart();
    record_.FitReadBuffer(buffer_);
    // To the end of the data, also past the size known: only then does a
    // server that sends more than it announced show.
    for (;;) {
        int count = static_cast<int>(buffer_.size());
        if (!ftp_.ReadData(buffer_.data(), count)) {
            // After a time-out the session's own line is the reason.
            if (ftp_.StopReason() != 1) log_.AddTextId(1028, kindError);
            return Outcome::Retry;
        }
        if (count <= 0) break;
        writes_.NoteReceive();
        if (!writes_.WriteBlock(buffer_, count)) {
            run_.ReportError(0, "LocalFileWrite");
            return Outcome::Fatal;
        }
    }
    buffer_.clear();
    record_.LogSummary(log_);

    const bool sendQuit = !record_.GetFtp().NotSendQuit;
    if (run_.StopRequested()) {
        if (sendQuit) {
            ftp_.Abort();
            ftp_.SendCommand("QUIT\r\n");
        }
        run_.End(CWorker::Ending::Stopped);
        return Outcome::End;
    }
    const int transfer = ftp_.ReadReply();
    // Gathered bytes that cannot reach the disk must not end as Ok.
    if (!writes_.FlushLocalFile()) {
        run_.ReportError(0, "LocalFileWrite");
        if (sendQuit) ftp_.SendCommand("QUIT\r\n");
        return Outcome::Fatal;
    }
    // Ok only with the size that the listing or the RETR reply announced,
    // when one is known (ASCII mode changes line ends, and so the size).
    const std::int64_t expected = asciiMode ? 0 : record_.GetTotalSize();
    const std::int64_t received = record_.GetLocalSize();
    const bool sizeFits = expected <= 0 || received == expected;
    log_.AddTextId(transfer == 226 && sizeFits ? 1025 : 1029, kindInfo);
    if (sendQuit) ftp_.SendCommand("QUIT\r\n");
    if (!sizeFits) {
        log_.AddFormatId(received > expected ? 1096 : 1097, kindError, static_cast<long long>(received),
                         static_cast<long long>(expected));
        if (received > expected) {
            // None of this transfer's bytes can be trusted to be in place.
            writes_.LocalFileCut(record_.GetTransferStartSize());
            restartIgnored_ = true;
            writes_.SetTotalSize(0);  // listed again by the next attempt
        }
        return Outcome::Retry;
    }
    if (transfer != 226) return Outcome::Retry;
    run_.End(CWorker::Ending::Ok);
    return Outcome::End;
}
