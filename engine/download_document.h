#pragma once
// What a download needs of the queue document that owns it. The document
// (queue/) implements this and registers itself; the engine never includes
// queue/, so it builds and runs headless with any owner, or none.
//
// The settings come back as copies taken under the document's own guard: a
// worker reads them at the moment of use while the options dialog may change
// them on the user-interface thread.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/service_slot.h"

#include "settings/settings_groups.h"

class CDownload;
class CDownloadRecord;
class CEngineContext;
class CLog;

class IDownloadDocument {
public:
    virtual ~IDownloadDocument() = default;

    virtual GeneralSettings GetGeneralSettings() const = 0;
    virtual UrlSettings GetUrlSettings() const = 0;
    virtual FtpSettings GetFtpSettings() const = 0;
    virtual ProxySettings GetProxySettings() const = 0;
    virtual HttpSettings GetHttpSettings() const = 0;
    virtual ProgramSettings GetProgramSettings() const = 0;
    virtual LogSettings GetLogSettings() const = 0;
    virtual ColumnSettings GetColumnSettings() const = 0;

    // True when one more download may start now (active count below MaxActive).
    virtual bool CanStart() const = 0;
    virtual int GetActiveCount() const = 0;
    virtual void SetModifiedFlag(int modified = 1) = 0;
    // Appends a download (FTP expansion adds children from a worker thread);
    // takes ownership. Returns its index.
    virtual int NewDownload(CDownload* download) = 0;
    // Index of the first download whose address is exactly url, or -1. FTP
    // expansion asks it from a worker thread before adding a child.
    virtual int FindUrl(std::string_view url) const {
        (void)url;
        return -1;
    }
    // The downloads of a Metalink document that an answer of parent carried,
    // made like parent (its folder and settings); none when the document is
    // refused, the reasons logged into log. A worker thread asks it.
    virtual std::vector<std::unique_ptr<CDownload>> MetalinkDownloads(std::string_view text,
                                                                      const CDownloadRecord& parent,
                                                                      CLog& log) const;
};

// The document of an engine (the program's unless one is named), held for as
// long as the reference lives. A worker may outlive its download and the
// document (a killed worker is detached), so it reaches the document only
// through this: clearing the document waits until no reference is held, and
// later references find none.
class DocumentRef {
public:
    DocumentRef();
    explicit DocumentRef(CEngineContext& engine);
    ~DocumentRef();
    DocumentRef(const DocumentRef&) = delete;
    DocumentRef& operator=(const DocumentRef&) = delete;
    explicit operator bool() const { return document_ != nullptr; }
    IDownloadDocument* operator->() const { return document_; }
    IDownloadDocument* Get() const { return document_; }

private:
    platform::ServiceSlot<IDownloadDocument>::Ref ref_;
    IDownloadDocument* document_;
};

// Set by the document when it is created, cleared (nullptr) when it goes;
// clearing waits for every DocumentRef to be released, so the document must
// not hold a lock that a holder of a reference may wait for. The program's
// engine unless one is named.
void SetDownloadDocument(IDownloadDocument* document);
void SetDownloadDocument(CEngineContext& engine, IDownloadDocument* document);

// Moves on after every change of settings that a download reads (the
// document's groups, a download's own block, the document itself), once the
// change is made: a copy read before the number moved may be stale, one read
// after it is not. Saves a worker reading its settings anew for every block.
std::uint64_t SettingsGeneration();
void NoteSettingsChanged();

// Program-wide groups as the engine reads them: the document's, or the
// defaults when no document exists.
ProgramSettings ProgramWideProgram();
ProgramSettings ProgramWideProgram(CEngineContext& engine);
ColumnSettings ProgramWideColumns();
