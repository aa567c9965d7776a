#pragma once
// The settings of one download: its url settings, the four groups it carries
// of its own (used while it is Advanced, else the document's are), and the
// parsed address. The parse of the address text is kept with it once a row
// or a run needs it, and made again only when the text changes; a queued
// download that nobody looks at keeps none. The first part of CDownloadRecord; it holds the record
// lock, which guards it and most of the record.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/url.h"
#include "settings/ftp_settings.h"
#include "settings/general_settings.h"
#include "settings/http_settings.h"
#include "settings/proxy_settings.h"
#include "settings/url_settings.h"

class CEngineContext;

// The settings that travel with a download.
struct DownloadSettingsBlock {
    UrlSettings url;
    GeneralSettings general;
    FtpSettings ftp;
    ProxySettings proxy;
    HttpSettings http;

    bool operator==(const DownloadSettingsBlock&) const = default;
};

// The four groups a download carries of its own, used while it is Advanced.
// Downloads whose groups are equal share one copy that nobody changes (most
// share the program-wide values they were made with); a change makes a new one.
struct DownloadGroups {
    GeneralSettings general;
    FtpSettings ftp;
    ProxySettings proxy;
    HttpSettings http;

    bool operator==(const DownloadGroups&) const = default;
};
// The last copy made, kept for the next download of an engine: a queue of
// downloads with the same settings then holds them once.
class CSharedGroups {
public:
    std::shared_ptr<const DownloadGroups> Share(const DownloadGroups& groups);

private:
    std::mutex mutex_;
    std::weak_ptr<const DownloadGroups> last_;
};

class CDownloadSettings {
public:
    CDownloadSettings();
    CDownloadSettings(const CDownloadSettings&) = delete;
    CDownloadSettings& operator=(const CDownloadSettings&) = delete;

    // Copies the block in (all of it: url settings and the four groups).
    void SetSettingsBlock(const DownloadSettingsBlock& block);
    DownloadSettingsBlock GetSettingsBlock() const;
    UrlSettings GetUrlSettings() const;
    void SetUrlSettings(const UrlSettings& url);
    std::string GetUrl() const;
    void SetUrlText(const std::string& url);
    void SetStoreIn(const std::string& folder);
    // The address as the run fetches it (a redirect's once one came).
    CUrl GetParsedUrl() const;
    // The address text and its parse, as a run starts from them; false when
    // the text is not an address the engine fetches.
    bool GetUrlAndParse(std::string& url, CUrl& parsed) const;

    // ---- a download of a Metalink (engine/download_metalink.cpp)
    // The addresses to fetch the file from: Url first, then the Mirrors.
    std::vector<std::string> MirrorUrls() const;
    // The size the file is to have, -1 unknown.
    std::int64_t ExpectedSize() const;

    // Effective settings, read at the moment of use.
    GeneralSettings GetGeneral() const;
    FtpSettings GetFtp() const;
    ProxySettings GetProxy() const;
    HttpSettings GetHttp() const;

    // The credentials of a request: the download's login when it is on and
    // names a user, else those of the address.
    void LoginFor(const CUrl& url, std::string& user, std::string& password) const;
    // Bytes per network read: the effective BlockSize kept to its settings
    // range, since a queue file or the store may carry 0 (a read of nothing
    // looks like the end of the data) or 2^31 (a 2 GB buffer per attempt).
    int ReadBlockSize() const { return ReadBlockSize(GetGeneral()); }
    static int ReadBlockSize(const GeneralSettings& general);
    // Resizes buffer to ReadBlockSize() when that changed.
    void FitReadBuffer(std::vector<char>& buffer) const { FitReadBuffer(buffer, GetGeneral()); }
    static void FitReadBuffer(std::vector<char>& buffer, const GeneralSettings& general);

protected:
    // Record lock held for the rest.
    // The address as the run fetches it (GetParsedUrl).
    CUrl ParsedLocked() const;
    // The same, the parse of the address text kept for the next look (a
    // row's paint, a run's start).
    const CUrl& KeptParsedLocked() const;
    // The parse of url_ is kept from now on (the two part).
    void KeepParsedLocked();
    // The address becomes the parse of url_.Url; false when that does not parse.
    bool ParseUrlLocked();
    void SetParsedLocked(const CUrl& url);

    // The engine the download runs in, whose document gives the settings of
    // a download that is not Advanced (the program's unless another is given).
    CEngineContext* engine_;

    // The record lock: made first, as the settings are the record's first part.
    mutable std::recursive_mutex mutex_;
    UrlSettings url_;
    std::shared_ptr<const DownloadGroups> groups_;

    // url_.Url changed: its parse goes.
    void ParseUrlTextLocked();

private:
    // The parse of url_.Url once kept; ok when it is a fetchable address.
    struct UrlParse {
        CUrl url;
        bool ok = false;
    };
    mutable std::unique_ptr<const UrlParse> urlParse_;
    // The parse of url_.Url: the kept one, else made (and kept when keep is set).
    UrlParse ParseOfUrlLocked(bool keep) const;
    // While parsedIsUrl_ is set the parsed address is urlParse_; once the two
    // part (a redirect, or an address text changed other than by SetUrl) it
    // is fetched_.
    std::unique_ptr<CUrl> fetched_;
    bool parsedIsUrl_ = false;
};
