#pragma once
// The FTP client of the FTP procedures: one control connection (the socket of
// CSession), logged in directly or through a "user@site" proxy, and at most one
// data connection at a time, active (PORT) or passive (PASV).

#include <cstdint>
#include <string>
#include <string_view>

#include "net/ftp_list.h"
#include "net/session.h"
#include "settings/ftp_settings.h"

class CFtp : public CSession {
public:
    static constexpr int kProxyNone = -1;
    static constexpr int kProxyUserAtSite = 1;

    CFtp(CLog* log, platform::Event* stopEvent, unsigned timeoutSeconds);
    explicit CFtp(SessionSettings settings);
    ~CFtp() override;

    void Reset();
    void SetPassive(int passive);
    void SetProxy(int type, const std::string& address, const std::string& userName,
                  const std::string& password);
    // Used for logins whose password is empty (kDefaultAnonymousPassword until set).
    void SetAnonymousPassword(const std::string& password) { anonymousPassword_ = password; }

    int Connect(const std::string& host, int port, std::string user, std::string password);
    int ProbeRest();
    int Cwd(const std::string& directory);

    int OpenDataConnection(int ascii);
    int Port();
    int Pasv();
    int StartReadData();
    int Retr(const std::string& name, std::int64_t offset, int ascii, std::int64_t& announcedSize,
             int& restartAccepted);
    // count: in the bytes wanted, out the bytes received (0 at the end of the data).
    int ReadData(char* buffer, int& count);
    using CSession::ReadData;
    int Abort();
    // Ends the transfer that Retr opened: after its data ended, the reply is
    // read; before, it is aborted. 1 when the control connection is left
    // ready for the next command.
    int FinishTransfer(bool dataEnded);
    // The size the server gives for name (SIZE), -1 when it gives none.
    std::int64_t Size(const std::string& name);

    int ListDirectory(const std::string& path, std::string& listing);
    int ReadDataToBuffer(std::string& text);
    int NextListEntry(const std::string& listing, std::size_t& position, FtpListEntry& entry);
    int FindFile(const std::string& name, FtpListEntry& entry);

    // Kind of server told by its greeting: 0 ordinary, 1 "Baikonur", 6 "WAR-FTPD".
    static int ServerKindOf(const std::string& greeting);

    int dataSocket = 0;    // 0: none
    int listenSocket = 0;  // 0: none
    std::string greeting;  // "OverProxy" when logged in through a proxy
    std::string systemType;
    int serverKind = 0;
    std::string proxyAddress;
    std::string proxyUserName;
    std::string proxyPassword;
    std::string proxyGreeting;
    int proxyType = kProxyNone;
    int passive = 0;

private:
    void CloseDataSockets();
    // Refuses an argument that would end the command line early or be cut by
    // the 1000-byte format buffer (an address must not smuggle in commands).
    int CheckArgument(const std::string& argument, const char* place);

    std::string anonymousPassword_ = kDefaultAnonymousPassword;
};

// The size a RETR reply announces in its "(N bytes)" form ("150 Opening
// BINARY mode data connection for f (4096 bytes)."), looked for after the
// file's name so that digits of the name never count; -1 when there is none.
std::int64_t RetrReplySize(std::string_view reply, std::string_view name);
