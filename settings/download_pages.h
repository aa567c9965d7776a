#pragma once
// The five pages that edit what travels with a download: used by the
// per-download property sheet and by the options dialog.

#include "settings/ftp_settings.h"
#include "settings/general_settings.h"
#include "settings/http_settings.h"
#include "settings/option_page.h"
#include "settings/proxy_settings.h"
#include "settings/url_settings.h"

class COptionsGeneral : public CGroupPage<GeneralSettings> {
public:
    COptionsGeneral();
};

class COptionsProxy : public CGroupPage<ProxySettings> {
public:
    COptionsProxy();
};

class COptionsFTP : public CGroupPage<FtpSettings> {
public:
    COptionsFTP();
};

class COptionsHttp : public CGroupPage<HttpSettings> {
public:
    COptionsHttp();
};

// The URL page. The program-wide page hides the address, Info and Save as
// fields; the per-download variant (CSmartOptionsURL) shows them.
class COptionsURL : public CGroupPage<UrlSettings> {
public:
    COptionsURL();
    std::span<const FieldDef> Fields() const override;

protected:
    explicit COptionsURL(bool showAddress);

private:
    std::vector<FieldDef> shown_;
};

class CSmartOptionsURL : public COptionsURL {
public:
    CSmartOptionsURL() : COptionsURL(true) {}
    // The name and password fields follow the login check box.
    bool LoginFieldsEnabled() const { return values_.Login != 0; }
};

// Control numbers the window layer acts on.
namespace urlpage {
inline constexpr unsigned kUrl = 1000;
inline constexpr unsigned kFolder = 1004;
inline constexpr unsigned kBrowse = 1089;
inline constexpr unsigned kLogin = 1088;
inline constexpr unsigned kUserName = 1001;
inline constexpr unsigned kPassword = 1002;
inline constexpr unsigned kAdvanced = 1113;
}  // namespace urlpage
