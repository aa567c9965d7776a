#pragma once
// The name rules of a download's local file: SaveAs when it is set, else the
// name the server gave (Content-Disposition, kept over a restart), else the
// address's file name, else the default page name. The free numbered
// variants and whose file it is are CDownloadFile's, which is made on it.
// The record lock guards it.

#include <string>

class CDownloadRecord;
class CLog;

class CDownloadFileName {
public:
    explicit CDownloadFileName(CDownloadRecord& record) : r_(record) {}
    CDownloadFileName(const CDownloadFileName&) = delete;
    CDownloadFileName& operator=(const CDownloadFileName&) = delete;

    // The path the rules give (record lock held): SaveAs without the blanks
    // at its ends, in the folder ended by its separator.
    std::string RulePathLocked() const;
    // Writes SaveAs and the folder as RulePathLocked reads them (record lock
    // held): done when the address is set and when the file is opened, so
    // the stored settings are the ones the name came from.
    void SettleLocked();
    // The name the server gave (cleaned; "" none; record lock held).
    const std::string& ServerNameLocked() const { return serverName_; }
    void SetServerNameLocked(const std::string& name) { serverName_ = name; }
    // A new address: its server names it anew (record lock held).
    void ForgetServerNameLocked() { serverName_.clear(); }
    // The name a queue file kept; only a plain name is taken, so the file
    // stays in the download's folder.
    void RestoreServerName(const std::string& name);
    // Logs the default name when a page address names no file (and nothing
    // else names the local file).
    void LogDefaultName(CLog& log) const;

protected:
    CDownloadRecord& r_;

private:
    std::string serverName_;
};
