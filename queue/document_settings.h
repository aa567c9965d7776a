#pragma once
// The program-wide settings of the queue document: one set of the ten
// groups, read freely on the document's thread and changed there only through
// ChangeSettings, while workers read copies of the groups (under the guard) at
// any time through the document's interface.

#include <mutex>
#include <string>
#include <string_view>

#include "engine/download_document.h"
#include "engine/download_record.h"
#include "settings/settings_groups.h"

class CDownload;

class CDocumentSettings : public IDownloadDocument {
public:
    // Loads the ten groups from the settings store.
    CDocumentSettings();
    // Saves them back unless switched off.
    ~CDocumentSettings() override;

    const ProgramWideSettings& Settings() const { return settings_; }
    // change is called with the settings to change, under the guard.
    template <class F>
    void ChangeSettings(F change) {
        std::lock_guard<std::mutex> lock(mutex_);
        change(settings_);
        NoteSettingsChanged();
    }
    void SaveAllSettings() const { settings_.Save(); }
    // halvo-get runs with values of its own and leaves the user's store alone.
    void SetSaveSettingsOnExit(bool on) { saveOnExit_ = on; }
    // The five travelling groups, as a new download or a queue block starts from.
    DownloadSettingsBlock ProgramWideBlock() const;
    // Those of a new download of this address, as its property sheet shows
    // them before the user changes them.
    DownloadSettingsBlock NewDownloadSettings(std::string_view url) const;

    // Copies under the guard, for any thread.
    GeneralSettings GetGeneralSettings() const override;
    UrlSettings GetUrlSettings() const override;
    FtpSettings GetFtpSettings() const override;
    ProxySettings GetProxySettings() const override;
    HttpSettings GetHttpSettings() const override;
    ProgramSettings GetProgramSettings() const override;
    LogSettings GetLogSettings() const override;
    ColumnSettings GetColumnSettings() const override;
    int MaxActive() const;

    // Folder rules (download_folder.cpp): a download's empty or relative
    // folder is made absolute below the program-wide folder (the current
    // folder while that is not absolute) when it is added; a folder chosen
    // with Browse is the program-wide folder from then on, and stored.
    void MakeFolderAbsolute(CDownload& download);
    std::string NewDownloadBase() const;
    void RememberFolder(const std::string& folder);

private:
    mutable std::mutex mutex_;
    ProgramWideSettings settings_;
    bool saveOnExit_ = true;
};
