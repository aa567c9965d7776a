/*
 * Keeps a download's settings under one recursive lock and works out its address and effective
 * groups. A setter that replaces the address text first puts the current parsed address aside in
 * fetched_, then changes url_, then drops the cached parse, so the address in use outlives the
 * text it came from. The group getters share one template that chooses between the download's own
 * groups and the document's.
 */
#include "engine/download_settings.h"

#include <algorithm>

#include "engine/download_document.h"
#include "engine/engine_context.h"
#include "engine/file_url.h"

// Compares with the last copy only: distinct groups A, B, A give three copies, as B has replaced A
// in last_. The weak pointer keeps nothing alive, so a copy goes with its last holder and lock()
// then gives null.
std::shared_ptr<const DownloadGroups> CSharedGroups::Share(const DownloadGroups& groups) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<const DownloadGroups> shared = last_.lock();
    if (!shared || !(*shared == groups)) {
        shared = std::make_shared<const DownloadGroups>(groups);
        last_ = shared;
    }
    return shared;
}

CDownloadSettings::UrlParse CDownloadSettings::ParseOfUrlLocked(bool keep) const {
    if (urlParse_) return *urlParse_;
    UrlParse parse;
    parse.ok = ParseDownloadUrl(url_.Url, parse.url) != 0;
    // A failed parse is kept too, with ok false, so a bad text is not parsed again at each look.
    if (keep) urlParse_ = std::make_unique<const UrlParse>(parse);
    return parse;
}

CUrl CDownloadSettings::ParsedLocked() const {
    if (fetched_) return *fetched_;
    if (!parsedIsUrl_) return CUrl();
    return ParseOfUrlLocked(false).url;
}

// The reference points into fetched_ or urlParse_, so use it only under the lock and before the
// address next changes.
const CUrl& CDownloadSettings::KeptParsedLocked() const {
    static const CUrl none;
    if (fetched_) return *fetched_;
    if (!parsedIsUrl_) return none;
    ParseOfUrlLocked(true);
    return urlParse_->url;
}

void CDownloadSettings::KeepParsedLocked() {
    if (!parsedIsUrl_) return;
    // Has to run before url_ changes: with no parse cached, ParsedLocked reads url_.Url here and
    // would take the new text.
    fetched_ = std::make_unique<CUrl>(ParsedLocked());
    parsedIsUrl_ = false;
}

void CDownloadSettings::ParseUrlTextLocked() { urlParse_.reset(); }

void CDownloadSettings::SetSettingsBlock(const DownloadSettingsBlock& block) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const bool changed = block.url.Url != url_.Url;
    if (changed) KeepParsedLocked();
    url_ = block.url;
    if (changed) ParseUrlTextLocked();
    groups_ = engine_->Groups().Share({block.general, block.ftp, block.proxy, block.http});
    NoteSettingsChanged();
}

DownloadSettingsBlock CDownloadSettings::GetSettingsBlock() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return {url_, groups_->general, groups_->ftp, groups_->proxy, groups_->http};
}

UrlSettings CDownloadSettings::GetUrlSettings() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return url_;
}

void CDownloadSettings::SetUrlSettings(const UrlSettings& url) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const bool changed = url.Url != url_.Url;
    if (changed) KeepParsedLocked();
    url_ = url;
    if (changed) ParseUrlTextLocked();
    NoteSettingsChanged();  // Advanced may have changed
}

std::string CDownloadSettings::GetUrl() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return url_.Url;
}

void CDownloadSettings::SetUrlText(const std::string& url) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (url == url_.Url) return;
    KeepParsedLocked();
    url_.Url = url;
    ParseUrlTextLocked();
}

void CDownloadSettings::SetStoreIn(const std::string& folder) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    url_.StoreIn = folder;
}

namespace {

// The record's own group while its Advanced flag is on (or no document
// exists), else the document's. The document is asked without the record lock
// held: it may hold its own lock while it looks at records.
template <class G, class FromDocument>
G EffectiveGroup(CEngineContext& engine, std::recursive_mutex& mutex, const UrlSettings& url,
                 const std::shared_ptr<const DownloadGroups>& groups, G DownloadGroups::*own,
                 FromDocument fromDocument) {
    DocumentRef doc(engine);
    {
        // url and groups are references to the record's members, so they are read only inside this
        // block, and the group is copied out before the lock goes. The lock is recursive: a caller
        // that already holds it still does when the document is asked.
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (url.Advanced || !doc) return (*groups).*own;
    }
    return fromDocument(*doc.Get());
}

}  // namespace

GeneralSettings CDownloadSettings::GetGeneral() const {
    return EffectiveGroup(*engine_, mutex_, url_, groups_, &DownloadGroups::general,
                          [](IDownloadDocument& doc) { return doc.GetGeneralSettings(); });
}

FtpSettings CDownloadSettings::GetFtp() const {
    return EffectiveGroup(*engine_, mutex_, url_, groups_, &DownloadGroups::ftp, [](IDownloadDocument& doc) { return doc.GetFtpSettings(); });
}

ProxySettings CDownloadSettings::GetProxy() const {
    return EffectiveGroup(*engine_, mutex_, url_, groups_, &DownloadGroups::proxy,
                          [](IDownloadDocument& doc) { return doc.GetProxySettings(); });
}

HttpSettings CDownloadSettings::GetHttp() const {
    return EffectiveGroup(*engine_, mutex_, url_, groups_, &DownloadGroups::http, [](IDownloadDocument& doc) { return doc.GetHttpSettings(); });
}

CUrl CDownloadSettings::GetParsedUrl() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return ParsedLocked();
}

void CDownloadSettings::LoginFor(const CUrl& url, std::string& user, std::string& password) const {
    const UrlSettings login = GetUrlSettings();
    user = login.Login ? login.UserName : std::string();
    password = login.Login ? login.Password : std::string();
    // User and password come from the same source: a login that is on with an empty UserName but a
    // password gives up that password and takes both from the address.
    if (user.empty()) {
        user = url.user;
        password = url.password;
    }
}

int CDownloadSettings::ReadBlockSize(const GeneralSettings& general) {
    return std::clamp(general.BlockSize, GeneralSettings::kMinBlockSize, GeneralSettings::kMaxBlockSize);
}

void CDownloadSettings::FitReadBuffer(std::vector<char>& buffer, const GeneralSettings& general) {
    const auto size = static_cast<std::size_t>(ReadBlockSize(general));
    if (buffer.size() != size) buffer.assign(size, 0);
}

// engine_ is declared before groups_, so it is set by the time groups_ is made from it.
CDownloadSettings::CDownloadSettings() : engine_(&ProgramEngine()), groups_(engine_->Groups().Share({})) {}

bool CDownloadSettings::ParseUrlLocked() {
    // On failure fetched_ and parsedIsUrl_ stay as they were, and with them the former address.
    if (!ParseOfUrlLocked(false).ok) return false;
    fetched_.reset();
    parsedIsUrl_ = true;
    return true;
}

void CDownloadSettings::SetParsedLocked(const CUrl& url) {
    // The copy is made before the old object is freed, so url may be *fetched_ itself. urlParse_
    // stays, as the text has not changed.
    fetched_ = std::make_unique<CUrl>(url);
    parsedIsUrl_ = false;
}

bool CDownloadSettings::GetUrlAndParse(std::string& url, CUrl& parsed) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // url is filled in even when the result is false; parsed is then left untouched. fetched_ is
    // not consulted, so after a redirect this still gives the parse of the text.
    url = url_.Url;
    const UrlParse& parse = ParseOfUrlLocked(true);
    if (!parse.ok) return false;
    parsed = parse.url;
    return true;
}
