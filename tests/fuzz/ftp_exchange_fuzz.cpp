// A whole FTP download: greeting, login, the REST probe, the listing of the
// file, PASV and the data connection, RETR with the size in its reply, the
// transfer's last reply and QUIT, driving the worker, the FTP procedure and
// the local file. The server is truthful (every data byte is the file's byte
// at its offset, a transfer cut short ends with 426) but its answers vary as
// the input says: names with digits in brackets or month names, the listing
// refused, empty or showing a link, REST refused, the PASV reply's form, the
// RETR reply with the whole size, the size left or none; replies and data in
// pieces of the input's sizes. Checked (fuzz_download.h): the local file is
// always the file's start, and equals the file when the run ends Ok.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_download.h"
#include "tests/fuzz/fuzz_peer.h"

namespace {

constexpr const char* kNames[] = {"f.bin", "report (1).pdf", "data (20 bytes).bin", "notes Feb 1 2024 x.txt",
                                  "v2 (1999).tar"};

// How the server answers this run, as the input describes it.
struct Server {
    int name = 0;
    int listing = 0;   // 0 the file's line, 1 refused, 2 empty, 3 the file as a link, 4 another file first
    bool restOk = true;
    int pasvForm = 0;  // which of the 227 texts
    int sizeForm = 0;  // 0 "(N bytes)" of the file, 1 none, 2 "(N bytes)" left after REST
    std::uint8_t cutAt[4] = {};  // per transfer: 0 whole, else the data ends at cutAt/256
};

// Pieces of the input's sizes: (1 + b0) << (b1 % 12) bytes, all the rest once
// the input is used up. A reply's first piece holds its code and separator.
std::size_t NextPiece(FuzzInput& pieces, std::size_t left, std::size_t least) {
    if (pieces.Empty()) return left;
    const std::size_t b0 = pieces.Byte(), b1 = pieces.Byte();
    return std::min(left, std::max(least, (1 + b0) << (b1 % 12)));
}

// The state both connections share: what the next data connection carries.
struct Exchange {
    const Server& server;
    const std::string& file;
    FuzzInput& pieces;
    int dataPort;
    std::string nextPayload;
    int transfers = 0;
};

// A data connection takes its payload when the session first waits on it: a
// connection opened for a listing that was refused is never waited on.
class DataConversation : public FuzzPeer::Conversation {
public:
    explicit DataConversation(Exchange& x) : x_(x) {}
    void OnWait(FuzzPeer& peer, int fd) override {
        if (!taken_) {
            payload_ = std::move(x_.nextPayload);
            x_.nextPayload.clear();
            taken_ = true;
        }
        if (sent_ >= payload_.size()) {
            peer.Close(fd);
            return;
        }
        const std::size_t n = NextPiece(x_.pieces, payload_.size() - sent_, 1);
        peer.Send(fd, std::string_view(payload_).substr(sent_, n));
        sent_ += n;
    }

private:
    Exchange& x_;
    bool taken_ = false;
    std::string payload_;
    std::size_t sent_ = 0;
};

class ControlConversation : public FuzzPeer::Conversation {
public:
    explicit ControlConversation(Exchange& x) : x_(x) {}

    void OnWait(FuzzPeer& peer, int fd) override {
        if (pending_.empty()) {
            if (!greeted_) {
                greeted_ = true;
                Queue("220-Welcome\r\n220 ready\r\n");
            } else if (!afterData_.empty()) {
                Queue(afterData_);  // the data connection has ended
                afterData_.clear();
            } else {
                const std::string command = peer.Read(fd, "\r\n");
                if (command.empty()) {
                    peer.Close(fd);
                    return;
                }
                Answer(command.substr(0, command.size() - 2));
                if (closing_ && pending_.empty()) {
                    peer.Close(fd);
                    return;
                }
            }
        }
        const std::size_t n = NextPiece(x_.pieces, pending_.size(), std::min<std::size_t>(4, firstOfReply_));
        peer.Send(fd, std::string_view(pending_).substr(0, n));
        pending_.erase(0, n);
        firstOfReply_ = pending_.empty() ? 4 : 0;
        if (pending_.empty() && closing_) peer.Close(fd);
    }

private:
    void Queue(const std::string& reply) {
        pending_ = reply;
        firstOfReply_ = 4;
    }

    std::string ListLine(const std::string& name, std::int64_t size, char kind) const {
        return std::string(1, kind) + "rw-r--r--   1 user group " + std::to_string(size) + " Jan  5  2024 " + name +
               (kind == 'l' ? " -> target.bin" : "") + "\r\n";
    }

    void Answer(const std::string& command) {
        const Server& s = x_.server;
        const std::string name = kNames[s.name];
        const std::int64_t size = static_cast<std::int64_t>(x_.file.size());
        const std::string verb = command.substr(0, command.find(' '));
        const std::string argument = command.size() > verb.size() ? command.substr(verb.size() + 1) : "";
        if (verb == "USER") return Queue("331 Password required\r\n");
        if (verb == "PASS") return Queue("230 Logged in\r\n");
        if (verb == "SYST") return Queue("215 UNIX Type: L8\r\n");
        if (verb == "TYPE") return Queue("200 Type set\r\n");
        if (verb == "CWD") return Queue("250 Done\r\n");
        if (verb == "QUIT") {
            closing_ = true;
            return Queue("221 Goodbye\r\n");
        }
        if (verb == "REST") {
            if (!s.restOk) return Queue("502 REST not implemented\r\n");
            rest_ = std::strtoll(argument.c_str(), nullptr, 10);
            return Queue("350 Restarting at " + argument + "\r\n");
        }
        if (verb == "PASV") {
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, "127,0,0,1,%d,%d", x_.dataPort >> 8, x_.dataPort & 0xff);
            static constexpr const char* kForms[] = {"227 Entering Passive Mode (%s).\r\n",
                                                     "227 Entering Passive Mode %s\r\n",
                                                     "227-Passive\r\n227 =%s\r\n",
                                                     "227 Mode 2 of 3 (%s) for 60 s\r\n"};
            char reply[160];
            std::snprintf(reply, sizeof reply, kForms[s.pasvForm], numbers);
            return Queue(reply);
        }
        if (verb == "LIST") {
            if (s.listing == 1) return Queue("550 No listing\r\n");
            std::string listing;
            if (s.listing == 0) listing = ListLine(name, size, '-');
            if (s.listing == 3) listing = ListLine(name, 14, 'l');
            if (s.listing == 4) listing = ListLine("other.bin", size + 77, '-') + ListLine(name, size, '-');
            x_.nextPayload = listing;
            afterData_ = "226 Listing sent\r\n";
            return Queue("150 Here comes the listing\r\n");
        }
        if (verb == "RETR") {
            const std::int64_t from = std::min(rest_, size);
            rest_ = 0;
            const int transfer = x_.transfers++;
            const std::uint8_t cut = s.cutAt[transfer % 4];
            std::string data = x_.file.substr(static_cast<std::size_t>(from));
            if (cut != 0) data.resize(data.size() * cut / 256);
            x_.nextPayload = data;
            afterData_ = cut != 0 ? "426 Connection closed; transfer aborted\r\n" : "226 Transfer complete\r\n";
            std::string reply = "150 Opening BINARY mode data connection for " + argument;
            if (s.sizeForm == 0) reply += " (" + std::to_string(size) + " bytes)";
            if (s.sizeForm == 2) reply += " (" + std::to_string(size - from) + " bytes)";
            return Queue(reply + ".\r\n");
        }
        Queue("502 Command not implemented\r\n");
    }

    Exchange& x_;
    std::string pending_;
    std::size_t firstOfReply_ = 4;
    std::string afterData_;
    std::int64_t rest_ = 0;
    bool greeted_ = false;
    bool closing_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzDocument& doc = FuzzDownloadSetup();
    FuzzPeer& peer = FuzzPeer::Get();
    static const int control = peer.Listen();
    static const int dataListener = peer.Listen();

    FuzzInput input(data, size);
    const std::uint8_t sizes = input.Byte();
    const std::size_t fileSize = (input.Byte() << 12 | input.Byte() << 4) >> (sizes % 4 * 4);
    const std::size_t partial = fileSize * input.Byte() / 255 * (sizes & 0x10 ? 1 : 0);
    doc.general.BlockSize = FuzzBlockSize(input.Byte());
    doc.general.TryCount = 1 + (sizes >> 5) % 4;
    doc.ftp.PasvMode = 1;
    Server server;
    const std::uint8_t kinds = input.Byte();
    server.name = kinds % (sizeof kNames / sizeof kNames[0]);
    server.listing = kinds / 5 % 5;
    server.restOk = !(kinds & 0x80);
    const std::uint8_t forms = input.Byte();
    server.pasvForm = forms % 4;
    server.sizeForm = forms / 4 % 3;
    for (std::uint8_t& cut : server.cutAt) cut = input.Byte();
    const std::string file = FuzzFileBytes(fileSize, sizes * 7919u + static_cast<std::uint32_t>(fileSize));

    doc.url.StoreIn = FreshDownloadFolder();
    const std::string name = kNames[server.name];
    if (partial > 0)
        std::ofstream(doc.url.StoreIn + name, std::ios::binary).write(file.data(), static_cast<std::streamsize>(partial));
    Exchange exchange{server, file, input, peer.Port(dataListener), {}, 0};
    peer.Begin([&](int listener) -> std::unique_ptr<FuzzPeer::Conversation> {
        if (listener == control) return std::make_unique<ControlConversation>(exchange);
        return std::make_unique<DataConversation>(exchange);
    });
    {
        std::string path;
        for (char c : name) path += c == ' ' ? std::string("%20") : std::string(1, c);
        CDownload d(("ftp://127.0.0.1:" + std::to_string(peer.Port(control)) + "/" + path).c_str());
        RunAndCheck(d, file);
    }
    peer.End();
    return 0;
}
