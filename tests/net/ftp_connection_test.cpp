/*
 * Drives CFtp through whole FTP conversations against a local scripted server and checks its
 * return values, its log and the bytes that reached the server. A test writes the server's side as
 * a Script in the order the client has to send its commands, starts a ScriptedServer with it,
 * connects, and drops the control connection before it asks whether the script ran to its end. The
 * fixture supplies one log, stop event and client; tests that loop over cases build a new server
 * and client for each round. Parsing of replies and listings is also tested on plain text, without
 * a connection.
 */
#include "net/ftp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/traffic.h"
#include "platform/event.h"
#include "tests/net/test_log.h"
#include "tests/support/scripted_server.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Script;
using testsupport::ScriptedServer;

// The server side of a login as anonymous; the script goes on from there.
Script Login(const std::string& greeting = "220 ready\r\n", const std::string& user = "USER anonymous\r") {
    // An expected text that ends in \r pins the end of the command, so a longer user name does not
    // match; "PASS " leaves the password open.
    Script s;
    s.Send(greeting).ExpectLine(user).Send("331 password\r\n").ExpectLine("PASS ").Send("230 in\r\n");
    // The client asks for the system type as part of Connect, so a script without this step would
    // not get past the login.
    s.ExpectLine("SYST").Send("215 UNIX Type: L8\r\n");
    return s;
}

// The first line has no date and yields no entry, the next is a directory, and the last name holds
// a space. Tests rely on the order, on the CR LF after each line and on the size 12345.
const char kListing[] =
    "total 2\r\n"
    "drwxr-xr-x   2 o g  4096 Mar 10  2020 sub\r\n"
    "-rw-r--r--   1 o g   512 Jan  5  1998 a.bin\r\n"
    "-rw-r--r--   1 o g 12345 Jan  5  1998 wanted file.bin\r\n";

struct FtpConnection : ::testing::Test {
    // The client gets pointers to the log and the event, so both are declared before it: they are
    // built first and destroyed last.
    RecordingLog log;
    platform::Event stop;
    CFtp ftp{&log, &stop, 5};

    // The allowance is set through a free function and not on the client, so each test starts by
    // putting it to the same value.
    void SetUp() override { SetTrafficAllowance(-1); }

    void Finish(ScriptedServer& server) {
        // The client has to hang up first, since a script may be waiting for the close. The
        // qualified name calls the version of CSession, whatever CFtp declares under that name.
        ftp.CSession::Reset();
        // These are EXPECTs so that a script that hangs still gets its list of mismatches printed.
        EXPECT_TRUE(server.WaitDone(5s));
        EXPECT_TRUE(server.Errors().empty()) << ::testing::PrintToString(server.Errors());
    }
};

TEST_F(FtpConnection, MultiLineGreetingAnonymousLoginWithMaskedPassword) {
    // The lines with "220-" only continue the greeting; the reply ends at "220 " with a blank. A
    // client that took the first line for the whole reply would read the second as the answer to
    // USER.
    ScriptedServer server(Login("220-Welcome\r\n220-to the server\r\n220 ready\r\n"));
    // An empty user name and password stand for the anonymous login: the script wants "USER
    // anonymous", and the default password is looked for below.
    ASSERT_EQ(ftp.Connect("127.0.0.1", server.Port(), "", ""), 1) << log.Text(kindError);
    EXPECT_NE(ftp.greeting.find("to the server"), std::string::npos);
    EXPECT_EQ(ftp.serverKind, 0);
    EXPECT_EQ(ftp.systemType, "215 UNIX Type: L8");
    Finish(server);
    EXPECT_NE(server.Received(0).find(std::string("PASS ") + kDefaultAnonymousPassword + "\r\n"),
              std::string::npos);
    // The password goes over the wire as it is, but must not show up in the log of sent lines.
    EXPECT_EQ(log.Text(kindOut).find(kDefaultAnonymousPassword), std::string::npos) << log.Text(kindOut);
}

TEST_F(FtpConnection, LoginFailures) {
    struct Case {
        Script script;
        const char* why;
    };
    // Each script breaks off at the reply that refuses the login, one step later from case to
    // case, and Connect has to give 0 at every one of these points.
    Case cases[] = {
        {Script().Send("421 busy\r\n"), "greeting other than 220"},
        {Script().Send("220 ok\r\n").ExpectLine("USER").Send("530 no\r\n"), "USER refused"},
        {Script().Send("220 ok\r\n").ExpectLine("USER").Send("331 pw\r\n").ExpectLine("PASS").Send("530 no\r\n"),
         "PASS refused"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScriptedServer server(c.script);
        CFtp f(&log, &stop, 5);
        EXPECT_EQ(f.Connect("127.0.0.1", server.Port(), "u", "p"), 0);
        f.CSession::Reset();
        EXPECT_TRUE(server.WaitDone(5s));
    }
}

TEST_F(FtpConnection, UserAtSiteProxyLogin) {
    // Port 21 is left out of the user name; any other port is appended.
    struct Case {
        int port;
        const char* user;
    };
    for (const Case& c : {Case{21, "USER joe@files.example.org\r"}, Case{2121, "USER joe@files.example.org:2121\r"}}) {
        SCOPED_TRACE(c.port);
        // The expected user ends in \r, so for port 21 a name with ":21" after it would not match.
        ScriptedServer server(Login("220 proxy here\r\n", c.user));
        CFtp f(&log, &stop, 5);
        // The TCP connection goes to the proxy's address; the host and port given to Connect
        // travel only inside the USER command.
        f.SetProxy(CFtp::kProxyUserAtSite, "127.0.0.1:" + std::to_string(server.Port()), "pu", "pp");
        ASSERT_EQ(f.Connect("files.example.org", c.port, "joe", "secret"), 1) << log.Text(kindError);
        // Behind a proxy the first 220 line is not the file server's, so it is kept apart in
        // proxyGreeting, without its line end, and greeting holds a fixed word.
        EXPECT_EQ(f.greeting, "OverProxy");
        EXPECT_EQ(f.proxyGreeting, "220 proxy here");
        f.CSession::Reset();
        EXPECT_TRUE(server.WaitDone(5s));
        EXPECT_TRUE(server.Errors().empty()) << ::testing::PrintToString(server.Errors());
    }
}

TEST_F(FtpConnection, ListingUsesTheOptionUnlessTheGreetingNamesAKnownServer) {
    struct Case {
        const char* greeting;
        int kind;
        const char* list;
    };
    // Kind 0 is a server not recognised by its greeting and gets "-la"; the kinds 6 and 1 get a
    // bare LIST. The blank before \r stays even though the path is empty.
    const Case cases[] = {
        {"220 plain server\r\n", 0, "LIST -la \r"},
        {"220 WAR-FTPD 1.6 ready\r\n", 6, "LIST \r"},
        {"220 Baikonur server\r\n", 1, "LIST \r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.greeting);
        Script s = Login(c.greeting);
        // PASV comes before TYPE and LIST, as the data connection is set up before the transfer is
        // asked for.
        s.ExpectLine("PASV").Pasv().ExpectLine("TYPE A").Send("200 ok\r\n");
        // OnData moves the script to the data connection, and closing that is what marks the end
        // of the listing. OnControl then moves back for the final 226.
        s.ExpectLine(c.list).Send("150 here\r\n").OnData().Send(kListing).Close();
        s.OnControl().Send("226 done\r\n");
        ScriptedServer server(s);
        CFtp f(&log, &stop, 5);
        // Without passive mode the client would listen itself and send PORT, which this script
        // does not expect.
        f.SetPassive(1);
        ASSERT_EQ(f.Connect("127.0.0.1", server.Port(), "", ""), 1);
        EXPECT_EQ(f.serverKind, c.kind);
        std::string listing;
        ASSERT_EQ(f.ListDirectory("", listing), 1) << log.Text(kindError);
        // The text comes back byte for byte, with the "total" line and the carriage returns;
        // cutting it into entries is a separate step.
        EXPECT_EQ(listing, kListing);
        f.CSession::Reset();
        EXPECT_TRUE(server.WaitDone(5s));
        EXPECT_TRUE(server.Errors().empty()) << ::testing::PrintToString(server.Errors());
    }
}

TEST_F(FtpConnection, PasvAddressOfTheReplyIsNotTrusted) {
    // The reply names another host; the data connection still goes to the
    // control connection's peer, where the scripted listener waits.
    Script s = Login();
    // Only the host in the reply is altered. The port is still the listener's, so the listing
    // arrives only if the client uses the port and drops the address.
    s.ExpectLine("PASV").Pasv("10.9.8.7").ExpectLine("TYPE A").Send("200 ok\r\n");
    s.ExpectLine("LIST -la \r").Send("150 here\r\n").OnData().Send(kListing).Close();
    s.OnControl().Send("226 done\r\n");
    ScriptedServer server(s);
    ftp.SetPassive(1);
    ASSERT_EQ(ftp.Connect("127.0.0.1", server.Port(), "", ""), 1);
    std::string listing;
    ASSERT_EQ(ftp.ListDirectory("", listing), 1) << log.Text(kindError);
    EXPECT_EQ(listing, kListing);
    Finish(server);
}

// The port comes from the six numbers of the reply wherever the server put
// them; the code and other numbers of the text are no part of them.
TEST_F(FtpConnection, PasvReplyFormsGiveTheirPort) {
    // Each %s becomes the six numbers h1,h2,h3,h4,p1,p2, and the port is p1*256+p2. In "Mode 2 of
    // 3 (127,0,0,1,p1,p2)" the first six numbers after the code would be 2,3,127,0,0,1 and give
    // port 1; with "in 5 s" the last six would give p2*256+5. So the client has to find the run
    // joined by commas.
    for (const char* format : {"227 Entering Passive Mode (%s).\r\n", "227 =%s\r\n",
                               "227-Passive mode\r\n227 %s\r\n", "227 Mode 2 of 3 (%s)\r\n",
                               "227 Entering Passive Mode (%s) in 5 s\r\n"}) {
        SCOPED_TRACE(format);
        Script s = Login();
        s.ExpectLine("PASV").Pasv("127.0.0.1", format).ExpectLine("TYPE A").Send("200 ok\r\n");
        s.ExpectLine("LIST -la \r").Send("150 here\r\n").OnData().Send(kListing).Close();
        s.OnControl().Send("226 done\r\n");
        ScriptedServer server(s);
        CFtp f(&log, &stop, 5);
        f.SetPassive(1);
        ASSERT_EQ(f.Connect("127.0.0.1", server.Port(), "", ""), 1);
        std::string listing;
        ASSERT_EQ(f.ListDirectory("", listing), 1) << log.Text(kindError);
        EXPECT_EQ(listing, kListing);
        f.CSession::Reset();
        EXPECT_TRUE(server.WaitDone(5s));
        EXPECT_TRUE(server.Errors().empty()) << ::testing::PrintToString(server.Errors());
    }
}

TEST_F(FtpConnection, PasvReplyWithoutSevenNumbersFails) {
    Script s = Login();
    // The code and five numbers make six, one short of the seven needed: the port's high byte 4
    // has no low byte after it.
    s.ExpectLine("PASV").Send("227 Entering Passive Mode (127,0,0,1,4).\r\n");
    ScriptedServer server(s);
    ftp.SetPassive(1);
    ASSERT_EQ(ftp.Connect("127.0.0.1", server.Port(), "", ""), 1);
    EXPECT_EQ(ftp.OpenDataConnection(0), 0);
    // A value of 0 means no socket, so the failed call leaves nothing open behind it.
    EXPECT_EQ(ftp.dataSocket, 0);
    Finish(server);
}

TEST_F(FtpConnection, ActiveRetrWithRestartAndAnnouncedSize) {
    const std::string body(4096, 'x');
    Script s = Login();
    // In active mode the client listens and names its port, and the server connects back to it.
    // REST has to stand directly before RETR, because the offset holds for the next transfer
    // command.
    s.ExpectPort().Send("200 ok\r\n").ExpectLine("TYPE I").Send("200 ok\r\n");
    s.ExpectLine("REST 1000\r").Send("350 restarting\r\n");
    s.ExpectLine("RETR f.bin\r").Send("150 Opening BINARY connection for f.bin (4096 bytes)\r\n");
    s.OnData().Send(body).Close().OnControl().Send("226 done\r\n");
    ScriptedServer server(s);
    ASSERT_EQ(ftp.Connect("127.0.0.1", server.Port(), "", ""), 1);
    std::int64_t announced = 0;
    int accepted = 0;
    // The offset 1000 becomes "REST 1000", the 350 sets accepted to 1, and announced is taken from
    // "(4096 bytes)" in the 150 reply.
    ASSERT_EQ(ftp.Retr("f.bin", 1000, 0, announced, accepted), 1) << log.Text(kindError);
    EXPECT_EQ(announced, 4096);
    EXPECT_EQ(accepted, 1);
    // The listening socket serves a single transfer and is closed once the server has connected.
    EXPECT_EQ(ftp.listenSocket, 0);
    std::string got;
    char buffer[1000];
    for (;;) {
        // The count goes in as the room in the buffer and comes out as the bytes read, so it must
        // be set again before every call. The 4096 bytes need at least five rounds, and 0 marks
        // the end.
        int count = sizeof buffer;
        ASSERT_EQ(ftp.ReadData(buffer, count), 1);
        if (count == 0) break;
        got.append(buffer, count);
    }
    EXPECT_EQ(got, body);
    // Retr stops after the 150 reply. The closing 226 stays unread on the control connection until
    // the caller fetches it, or the next command would take it for its own answer.
    EXPECT_EQ(ftp.ReadReply(), 226);
    Finish(server);
}

TEST_F(FtpConnection, RestRefusedAndNoSizeAnnounced) {
    Script s = Login();
    s.ExpectLine("PASV").Pasv().ExpectLine("TYPE I").Send("200 ok\r\n");
    // A refused restart does not fail the transfer. Retr still sends RETR and reports through
    // accepted that the data starts at byte 0, not at 5.
    s.ExpectLine("REST 5\r").Send("502 no restart\r\n");
    s.ExpectLine("RETR f.bin\r").Send("150 Opening data connection\r\n");
    ScriptedServer server(s);
    ftp.SetPassive(1);
    ASSERT_EQ(ftp.Connect("127.0.0.1", server.Port(), "", ""), 1);
    // Both values start different from the expected -1 and 0, so Retr has to write them.
    std::int64_t announced = 0;
    int accepted = 1;
    ASSERT_EQ(ftp.Retr("f.bin", 5, 0, announced, accepted), 1);
    EXPECT_EQ(announced, -1);
    EXPECT_EQ(accepted, 0);
    Finish(server);
}

TEST(FtpRetrReply, SizeOnlyFromTheBytesFormAfterTheName) {
    // The size counts only after the file's name, since a name may itself hold "(12 bytes)": with
    // "(3000 bytes)" behind such a name the result is 3000, and without it -1. A number beyond 64
    // bits also gives -1, not a clamped value.
    const struct {
        const char* reply;
        const char* name;
        std::int64_t size;
    } cases[] = {
        {"150 Opening BINARY mode data connection for f.bin (4096 bytes).\r\n", "f.bin", 4096},
        {"150 Opening BINARY mode data connection for f.bin (4096 Bytes)\r\n", "f.bin", 4096},
        {"150 Opening data connection for 'report (1).pdf' ( 4096  bytes ).\r\n", "report (1).pdf", 4096},
        {"150 Opening BINARY mode data connection for report (1).pdf.\r\n", "report (1).pdf", -1},
        {"150 Opening BINARY mode data connection for report (12 bytes).pdf\r\n", "report (12 bytes).pdf", -1},
        {"150 Opening for report (12 bytes).pdf (3000 bytes).\r\n", "report (12 bytes).pdf", 3000},
        {"150 File status okay. About to open data connection.\r\n", "f.bin", -1},
        {"150 Here (1) it comes\r\n", "f.bin", -1},
        {"150 Here it comes (99999999999999999999 bytes)\r\n", "f.bin", -1},
        {"150-Note (10 bytes)\r\n150 Opening for f.bin\r\n", "f.bin", -1},
        {"", "f.bin", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(RetrReplySize(c.reply, c.name), c.size) << c.reply;
}

TEST_F(FtpConnection, ProbeRestCwdAndRetrReplies) {
    Script s = Login();
    // Two probes in one session get opposite answers, so the result cannot be remembered from the
    // first. REST 0 follows even after a refusal, so that the offset 100 cannot carry over to a
    // later transfer.
    s.ExpectLine("TYPE I").Send("200 ok\r\n").ExpectLine("REST 100").Send("502 not implemented\r\n").ExpectLine("REST 0").Send("502 no\r\n");
    s.ExpectLine("TYPE I").Send("200 ok\r\n").ExpectLine("REST 100").Send("350 ok\r\n").ExpectLine("REST 0").Send("350 ok\r\n");
    s.ExpectLine("CWD pub/dir\r").Send("250 ok\r\n");
    s.ExpectLine("CWD missing").Send("550 no such directory\r\n");
    // With offset 0 Retr sends no REST at all; RETR follows TYPE directly.
    s.ExpectLine("PASV").Pasv().ExpectLine("TYPE I").Send("200 ok\r\n");
    s.ExpectLine("RETR gone").Send("550 not found\r\n");
    ScriptedServer server(s);
    ftp.SetPassive(1);
    ASSERT_EQ(ftp.Connect("127.0.0.1", server.Port(), "", ""), 1);
    EXPECT_EQ(ftp.ProbeRest(), 0);
    EXPECT_EQ(ftp.ProbeRest(), 1);
    EXPECT_EQ(ftp.Cwd("pub/dir"), 1);
    EXPECT_EQ(ftp.Cwd("missing"), 0);
    std::int64_t announced = 0;
    int accepted = 0;
    EXPECT_EQ(ftp.Retr("gone", 0, 0, announced, accepted), 0);
    Finish(server);
}

TEST_F(FtpConnection, ArgumentsThatWouldAddCommandsAreRefused) {
    // After the login the script waits for just any line end, so the first command that gets
    // through is the one it answers.
    ScriptedServer server(Login().Expect("\r\n").Send("200 fine\r\n"));
    ASSERT_EQ(ftp.Connect("127.0.0.1", server.Port(), "", ""), 1);
    EXPECT_EQ(ftp.Cwd("dir\r\nDELE important"), 0);
    std::string listing;
    EXPECT_EQ(ftp.ListDirectory("x\nRMD y", listing), 0);
    // No line break here: the length alone has the argument refused.
    EXPECT_EQ(ftp.Cwd(std::string(2000, 'a')), 0);
    EXPECT_NE(log.Text(kindError).find("CFtp::Cwd"), std::string::npos);
    // This is the one command meant to arrive. It ends the script's wait and shows that the
    // connection still works after the refusals.
    ftp.SendCommand("NOOP\r\n");
    Finish(server);
    EXPECT_EQ(server.Received(0).find("DELE"), std::string::npos);
    EXPECT_EQ(server.Received(0).find("RMD"), std::string::npos);
    EXPECT_NE(server.Received(0).find("NOOP"), std::string::npos);
}

// A transfer that ended before the ABOR gets 225 and nothing after it: the
// stop must not wait out the connection's time-out for a 426.
TEST_F(FtpConnection, AbortOfAnEndedTransferDoesNotWaitForA426) {
    Script s = Login();
    // The server stays silent and keeps the connection open after the 225, so neither a reply nor
    // a close would end a wait for more.
    s.Expect("ABOR\r\n").Send("225 no transfer to abort\r\n").WaitClientClose();
    ScriptedServer server(s);
    // The time-out of 120 seconds is twice the 60 allowed below: waiting it out fails the test,
    // while a slow machine does not.
    CFtp patient{&log, &stop, 120};
    ASSERT_EQ(patient.Connect("127.0.0.1", server.Port(), "", ""), 1);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(patient.Abort(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
    patient.CSession::Reset();
    EXPECT_TRUE(server.WaitDone(5s));
}

TEST_F(FtpConnection, AbortSendsTelnetInterruptUrgentMarkAndAbor) {
    Script s = Login();
    // The 426 answers the broken transfer and the 226 the ABOR itself; they may arrive in one
    // read.
    s.Expect("ABOR\r\n").Send("426 aborted\r\n226 closed\r\n");
    ScriptedServer server(s);
    ASSERT_EQ(ftp.Connect("127.0.0.1", server.Port(), "", ""), 1);
    EXPECT_EQ(ftp.Abort(), 1);
    Finish(server);
    const std::string got = server.Received(0);
    // These two bytes are Telnet's IAC and Interrupt Process, which have to come before the
    // command.
    const std::size_t ip = got.find("\xff\xf4");
    ASSERT_NE(ip, std::string::npos);
    EXPECT_LT(ip, got.find("ABOR\r\n"));
}

TEST_F(FtpConnection, FindFileParsesTheLineThatNamesIt) {
    Script s = Login();
    s.ExpectLine("PASV").Pasv().ExpectLine("TYPE A").Send("200 ok\r\n");
    // The name goes out unquoted with its blank. The server answers with the full listing, so
    // FindFile must choose the line by name: the size 12345 tells it from a.bin with 512.
    s.ExpectLine("LIST -la wanted file.bin\r").Send("150 here\r\n").OnData().Send(kListing).Close();
    s.OnControl().Send("226 done\r\n");
    ScriptedServer server(s);
    ftp.SetPassive(1);
    ASSERT_EQ(ftp.Connect("127.0.0.1", server.Port(), "", ""), 1);
    FtpListEntry entry;
    ASSERT_EQ(ftp.FindFile("wanted file.bin", entry), 1) << log.Text(kindError);
    EXPECT_EQ(entry.name, "wanted file.bin");
    EXPECT_EQ(entry.size, 12345);
    Finish(server);
}

TEST(FtpListEntries, LinesAreCutAtCarriageReturnsOnly) {
    // Only text is parsed here, so the client gets neither a log nor a stop event.
    CFtp ftp(nullptr, nullptr, 5);
    // The added line has a date and a name but no carriage return after it, so it counts as
    // unfinished and is not returned.
    const std::string listing = std::string(kListing) + "-rw-r--r-- 1 o g 9 Jan 5 1998 no-cr-at-end";
    std::size_t pos = 0;
    FtpListEntry e;
    std::vector<std::string> names;
    while (ftp.NextListEntry(listing, pos, e)) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"sub", "a.bin", "wanted file.bin"}));

    // The position is the cursor that each call moves on, so a new text has to start from 0 again.
    pos = 0;
    EXPECT_EQ(ftp.NextListEntry("-rw-r--r-- 1 o g 9 Jan 5 1998 a\n-rw-r--r-- 1 o g 9 Jan 5 1998 b\n", pos, e), 0);
}

}  // namespace
