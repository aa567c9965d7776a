// The worker's writes into its record; each is dropped once the worker is
// killed.
#include "engine/worker_writes.h"

#include "engine/download_record.h"
#include "engine/worker.h"
#include "net/session.h"

// The worker goes along as the second argument, so the record knows on whose behalf the state
// changes.
void CWorkerWrites::SetState(int state) { r_.SetState(state, &w_); }

void CWorkerWrites::UpdateView(bool pastBudget) { r_.UpdateView(pastBudget, &w_); }

void CWorkerWrites::MarkTransferStart() { r_.MarkTransferStart(&w_); }

// This setter and its neighbours share one pattern: make a RecordWrite, ask Allowed(), and only
// then touch the record. The RecordWrite lives until the method returns, so the assignment falls
// within its scope; a new setter must keep that order.
void CWorkerWrites::SetAttempt(int n) {
    RecordWrite write(r_, &w_);
    if (write.Allowed()) r_.attempt_ = n;
}

void CWorkerWrites::SetResumeMode(int mode) {
    RecordWrite write(r_, &w_);
    if (write.Allowed()) r_.resumeMode_ = mode;
}

void CWorkerWrites::SetTotalSize(std::int64_t size) {
    RecordWrite write(r_, &w_);
    if (write.Allowed()) r_.totalSize_ = size;
}

void CWorkerWrites::TouchActivity() {
    RecordWrite write(r_, &w_);
    if (write.Allowed()) r_.lastActivity_ = r_.Now();
}

void CWorkerWrites::SetFileTime(const SystemTime& t) {
    RecordWrite write(r_, &w_);
    if (write.Allowed()) r_.localFile_.SetFileTimeLocked(t);
}

void CWorkerWrites::SetValidator(const std::string& validator) {
    RecordWrite write(r_, &w_);
    if (write.Allowed()) r_.validator_ = validator;
}

void CWorkerWrites::SetParsedUrl(const CUrl& url) {
    RecordWrite write(r_, &w_);
    if (!write.Allowed()) return;
    r_.SetParsedLocked(url);
}

void CWorkerWrites::SetConnection(CSession* session) {
    RecordWrite write(r_, &w_);
    if (!write.Allowed()) return;
    // A null session clears the connection and leaves the receive clock as it was.
    r_.workers_.connection = session;
    if (session) {
        // The clock is set to now before the session gets its address, so a new connection does
        // not start with the receive time of an earlier one. The session writes through this
        // pointer, so the record must outlive the session's receives.
        r_.lastReceive_ = r_.Now();
        // Each request's reset and every receive of the connection set it.
        session->SetReceiveClock(&r_.lastReceive_);
    }
}

void CWorkerWrites::NoteReceive() {
    // Every block asks; the time moves once a second.
    const std::time_t now = r_.Now();
    // The load spares a store when the second has not changed: 500 blocks within one second store
    // the time once. Relaxed order covers this value alone, so a reader must not conclude from it
    // that other fields are up to date.
    if (r_.lastReceive_.load(std::memory_order_relaxed) != now) r_.lastReceive_.store(now, std::memory_order_relaxed);
}

int CWorkerWrites::SetLogin(const std::string& user, const std::string& password) {
    RecordWrite write(r_, &w_);
    // With 0 the record keeps the login it had.
    if (!write.Allowed()) return 0;
    r_.url_.UserName = user;
    r_.url_.Password = password;
    // One of the two is enough: an empty user with a password still turns the login on.
    r_.url_.Login = (!user.empty() || !password.empty()) ? 1 : 0;
    return 1;
}

bool CWorkerWrites::BeginRun() {
    {
        // The inner braces end this RecordWrite before the checksum is prepared below.
        RecordWrite write(r_, &w_);
        if (!write.Allowed()) return false;
        r_.transferStartTime_ = r_.Now();
        r_.transferStartSize_ = -1;
        // The row's reason is this run's from now on.
        r_.log_.ClearLastErrorLocked();
    }
    r_.checksum_.Prepare(r_, &w_);
    r_.checksum_.PreparePieces(r_);
    return true;
}

int CWorkerWrites::WriteBlock(std::vector<char>& buffer, int count) {
    const GeneralSettings& general = w_.General();
    // Taken before the write, as the hashing needs the offset where this block begins: with 4096
    // bytes in the file and a block of 1000, before is 4096.
    const std::int64_t before = r_.localSize_.load();
    if (!r_.localFile_.Write(buffer.data(), count, general.SetTime, &w_)) return 0;
    // Hashed from the buffer just written: the block is read once.
    if (r_.checksum_.Wanted()) r_.checksum_.HashBlock(r_, buffer.data(), count, before, &w_);
    if (r_.checksum_.PiecesWanted()) r_.checksum_.CheckPieces(r_, buffer.data(), count, before, &w_);
    // Last, because both checksum calls above still read the block from this buffer, which is
    // fitted to another size here.
    CDownloadRecord::FitReadBuffer(buffer, general);
    return 1;
}

int CWorkerWrites::LocalFileWrite(const char* data, int count) {
    return r_.localFile_.Write(data, count, w_.General().SetTime, &w_);
}

int CWorkerWrites::LocalFileOpen() { return r_.localFile_.Open(&w_); }

int CWorkerWrites::LocalFileCut(std::int64_t size) { return r_.localFile_.Cut(size, &w_); }

int CWorkerWrites::LocalFileClose(bool complete) { return r_.localFile_.Close(complete, &w_); }

int CWorkerWrites::FlushLocalFile() { return r_.localFile_.Flush(&w_); }

int CWorkerWrites::AdoptServerFileName(const std::string& disposition) {
    return r_.localFile_.AdoptServerFileName(disposition, &w_);
}

int CWorkerWrites::SettleLocalFile(int status, const CHttpHeaders& headers) {
    return r_.localFile_.Settle(status, headers, &w_);
}

bool CWorkerWrites::ChecksumWanted() const { return r_.checksum_.Wanted(); }

void CWorkerWrites::HashPieceBytes(const char* data, std::size_t count, std::int64_t before) {
    // The count is narrowed to int, so a caller must pass blocks that fit one.
    r_.checksum_.HashBlock(r_, data, static_cast<int>(count), before, &w_);
}

int CWorkerWrites::VerifyChecksum() { return r_.checksum_.Verify(r_, &w_); }

bool CWorkerWrites::TakeBadPiece(CDownloadChecksum::BadPiece& piece) { return r_.checksum_.TakeBadPiece(r_, piece); }

void CWorkerWrites::AnnounceChecksum(const Checksum& sum) { r_.checksum_.Announce(r_, sum, &w_); }

std::string CWorkerWrites::BeginPieces() { return r_.localFile_.BeginPieces(&w_); }

// Takes the total, not an increment. An unchanged total returns early, so it neither counts as
// activity nor updates the row.
void CWorkerWrites::SetPieceProgress(std::int64_t bytes) {
    {
        std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
        // Asked with the record's mutex held, which stays held for both writes below; the view is
        // updated after it is released.
        if (w_.Killed()) return;
        if (r_.localSize_.load() == bytes) return;
        r_.localSize_ = bytes;
        r_.lastActivity_ = r_.Now();
    }
    UpdateView();
}

int CWorkerWrites::EndPieces(std::int64_t total) { return r_.localFile_.EndPieces(total, &w_); }
