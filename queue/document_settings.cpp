/*
 * Keeps the program-wide settings from load to save and hands out copies of them. The getters copy
 * under the same mutex that ChangeSettings holds, so a worker sees a group either before or after
 * a change, and can then use its copy without the lock.
 */
#include "queue/document_settings.h"

#include "engine/file_url.h"

CDocumentSettings::CDocumentSettings() { settings_.Load(); }

CDocumentSettings::~CDocumentSettings() {
    // A derived document's destructor body has already run here, so settings it changed are saved
    // too.
    if (saveOnExit_) SaveAllSettings();
}

DownloadSettingsBlock CDocumentSettings::ProgramWideBlock() const {
    // One lock for the five groups keeps them consistent with each other; separate getter calls
    // could straddle a change.
    std::lock_guard<std::mutex> lock(mutex_);
    DownloadSettingsBlock block;
    block.url = settings_.url;
    block.general = settings_.general;
    block.ftp = settings_.ftp;
    block.proxy = settings_.proxy;
    block.http = settings_.http;
    return block;
}

DownloadSettingsBlock CDocumentSettings::NewDownloadSettings(std::string_view url) const {
    DownloadSettingsBlock block = ProgramWideBlock();
    block.url.Url = std::string(url);
    // Works on the private copy, after the lock is released.
    NormalizeAddress(block.url);
    return block;
}

#define HALVO_SETTINGS_COPY(Type, member)                   \
    Type CDocumentSettings::Get##Type() const {                     \
        std::lock_guard<std::mutex> lock(mutex_);   \
        return member;                                      \
    }
HALVO_SETTINGS_COPY(GeneralSettings, settings_.general)
HALVO_SETTINGS_COPY(UrlSettings, settings_.url)
HALVO_SETTINGS_COPY(FtpSettings, settings_.ftp)
HALVO_SETTINGS_COPY(ProxySettings, settings_.proxy)
HALVO_SETTINGS_COPY(HttpSettings, settings_.http)
HALVO_SETTINGS_COPY(ProgramSettings, settings_.program)
HALVO_SETTINGS_COPY(LogSettings, settings_.log)
HALVO_SETTINGS_COPY(ColumnSettings, settings_.columns)
#undef HALVO_SETTINGS_COPY

int CDocumentSettings::MaxActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_.limits.MaxActive;
}
