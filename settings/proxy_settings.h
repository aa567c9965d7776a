#pragma once
// The HTTP and FTP proxies, their credentials and the rollback after a
// failed attempt through them.

#include <string>
#include <string_view>

struct ProxySettings {
    static constexpr const char* kSection = "Settings\\Proxy";

    std::string ProxyError = "HTTP/1., <HTML>";  // comma-separated error page marks
    std::string FtpPassword;  // missing in the store: HttpPassword
    std::string FtpUserName;  // missing in the store: HttpUserName
    std::string HttpPassword;
    std::string HttpUserName;
    int FtpProxyType = 0;  // 0 through an HTTP proxy, 1 user@site
    int ForceReload = 0;
    int SmartRollback = 1;
    int Rollback = 2000;  // bytes
    std::string FtpProxyAddress;   // host[:port]
    std::string HttpProxyAddress;  // host[:port]
    int UseFtpProxy = 0;
    int UseHttpProxy = 0;

    // The two passwords are kept protected in the store.
    void Load();
    bool Save() const;
    bool ParseValue(std::string_view name, std::string_view value);
    void WriteValues(std::string& out) const;

    bool operator==(const ProxySettings&) const = default;
};
