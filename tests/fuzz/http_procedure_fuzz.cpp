// The HTTP procedure's decisions on a server's answers, driving the worker,
// the procedure and the local file as a download does. The server is
// truthful (every byte it sends is the file's byte at the offset it names)
// but its answers vary as the input says: 200 or 206 (of the range asked for
// or of another), 416 for a range past the end, an error; Content-Length,
// chunked or to the close; Content-Range or none; cut short anywhere; head
// and body in pieces of the input's sizes, each its own receive. A partial
// file of the file's start may be there to resume, the BlockSize is one
// around the gather buffer. Checked (fuzz_download.h): the local file is
// always the file's start, and equals the file when the run ends Ok.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_download.h"
#include "tests/fuzz/fuzz_peer.h"

namespace {

// One connection's answer, as the input describes it.
struct Answer {
    enum Kind { kWhole, kAskedRange, kOtherRange, kNotSatisfiable, kError, kKinds };
    enum Framing { kLength, kToClose, kChunked, kFramings };
    int kind = kWhole;
    int framing = kLength;
    bool withRange = true;  // a 206 names its Content-Range
    bool cut = false;       // the connection closes inside the body
    std::uint8_t cutAt = 0; // where, in 256ths of the body
    std::uint8_t from = 0;  // kOtherRange: the first byte, in 256ths of the file
    std::uint8_t chunkSeed = 0;
};

Answer ReadAnswer(FuzzInput& input) {
    Answer a;
    const std::uint8_t b = input.Byte();
    a.kind = b % Answer::kKinds;
    a.framing = b / Answer::kKinds % Answer::kFramings;
    const std::uint8_t flags = input.Byte();
    a.withRange = !(flags & 1);
    a.cut = flags & 2;
    a.cutAt = input.Byte();
    a.from = input.Byte();
    a.chunkSeed = input.Byte();
    return a;
}

std::string Chunked(std::string_view body, std::uint8_t seed) {
    std::string out;
    std::minstd_rand random(seed + 1u);
    char line[32];
    for (std::size_t i = 0; i < body.size();) {
        const std::size_t n = std::min<std::size_t>(1 + random() % (seed % 2 ? 300000 : 5000), body.size() - i);
        std::snprintf(line, sizeof line, "%zx\r\n", n);
        out += line;
        out.append(body.substr(i, n));
        out += "\r\n";
        i += n;
    }
    return out + "0\r\n\r\n";
}

// The first byte of "Range: bytes=N-" in a request, or -1.
std::int64_t AskedFrom(const std::string& request) {
    const std::size_t at = request.find("\r\nRange: bytes=");
    if (at == std::string::npos) return -1;
    return std::strtoll(request.c_str() + at + 15, nullptr, 10);
}

// The whole reply of one answer to request, as the wire carries it.
std::string Reply(const Answer& a, const std::string& request, const std::string& file) {
    const std::int64_t size = static_cast<std::int64_t>(file.size());
    std::string head, body;
    std::int64_t first = 0;
    bool partial = false;
    switch (a.kind) {
    case Answer::kWhole:
        head = "HTTP/1.1 200 OK\r\n";
        body = file;
        break;
    case Answer::kAskedRange:
    case Answer::kOtherRange: {
        first = a.kind == Answer::kAskedRange ? std::max<std::int64_t>(AskedFrom(request), 0)
                                              : size * a.from / 256;
        if (first >= size) {
            head = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(size) + "\r\n";
            return head + "Content-Length: 0\r\n\r\n";
        }
        head = "HTTP/1.1 206 Partial Content\r\n";
        if (a.withRange)
            head += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(size - 1) + "/" +
                    std::to_string(size) + "\r\n";
        body = file.substr(static_cast<std::size_t>(first));
        partial = true;
        break;
    }
    case Answer::kNotSatisfiable:
        // Only a range from the end on cannot be satisfied; else the whole file.
        if (AskedFrom(request) >= size)
            return "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(size) +
                   "\r\nContent-Length: 0\r\n\r\n";
        head = "HTTP/1.1 200 OK\r\n";
        body = file;
        break;
    default:
        return "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 5\r\n\r\nbusy.";
    }
    // To the close, a whole answer is only the file when nothing cuts it; a
    // 206 still says its length by its range.
    const bool lengthKnown = a.framing != Answer::kToClose || (partial && a.withRange);
    std::string wire;
    if (a.framing == Answer::kLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (a.framing == Answer::kChunked) {
        head += "Transfer-Encoding: chunked\r\n";
        wire = Chunked(body, a.chunkSeed);
    } else {
        wire = body;
    }
    if (a.cut && lengthKnown) wire.resize(wire.size() * a.cutAt / 256);
    return head + "Connection: close\r\n\r\n" + wire;
}

// One connection: reads the request, then sends the reply in the input's pieces.
class HttpConversation : public FuzzPeer::Conversation {
public:
    HttpConversation(Answer answer, const std::string& file, FuzzInput& pieces)
        : answer_(answer), file_(file), pieces_(pieces) {}
    void OnWait(FuzzPeer& peer, int fd) override {
        if (!asked_) {
            const std::string request = peer.Read(fd, "\r\n\r\n");
            FUZZ_CHECK(request.starts_with("GET /f.bin HTTP/1."));
            reply_ = Reply(answer_, request, file_);
            asked_ = true;
        }
        if (sent_ >= reply_.size()) {
            peer.Close(fd);
            return;
        }
        // A piece of (1 + b0) << (b1 % 12) bytes; all the rest once the input is used up.
        std::size_t n = reply_.size() - sent_;
        if (!pieces_.Empty()) {
            const std::size_t b0 = pieces_.Byte(), b1 = pieces_.Byte();
            n = std::min(n, (1 + b0) << (b1 % 12));
        }
        peer.Send(fd, std::string_view(reply_).substr(sent_, n));
        sent_ += n;
    }

private:
    Answer answer_;
    const std::string& file_;
    FuzzInput& pieces_;
    bool asked_ = false;
    std::string reply_;
    std::size_t sent_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzDocument& doc = FuzzDownloadSetup();
    FuzzPeer& peer = FuzzPeer::Get();
    static const int listener = peer.Listen();

    FuzzInput input(data, size);
    const std::uint8_t sizes = input.Byte();
    // Up to 1 MiB, in steps that cross block and buffer sizes.
    const std::size_t fileSize = (input.Byte() << 12 | input.Byte() << 4) >> (sizes % 4 * 4);
    const std::size_t partial = fileSize * input.Byte() / 255 * (sizes & 0x10 ? 1 : 0);
    doc.general.BlockSize = FuzzBlockSize(input.Byte());
    doc.general.TryCount = 1 + (sizes >> 5) % 4;
    std::vector<Answer> answers;
    for (int i = 0; i < doc.general.TryCount; ++i) answers.push_back(ReadAnswer(input));
    const std::string file = FuzzFileBytes(fileSize, sizes * 7919u + static_cast<std::uint32_t>(fileSize));

    doc.url.StoreIn = FreshDownloadFolder();
    if (partial > 0) {
        std::ofstream(doc.url.StoreIn + "f.bin", std::ios::binary).write(file.data(), static_cast<std::streamsize>(partial));
    }
    std::size_t connection = 0;
    peer.Begin([&](int) -> std::unique_ptr<FuzzPeer::Conversation> {
        if (connection >= answers.size()) return nullptr;  // refused: the attempts are used up
        return std::make_unique<HttpConversation>(answers[connection++], file, input);
    });
    {
        CDownload d(("http://127.0.0.1:" + std::to_string(peer.Port(listener)) + "/f.bin").c_str());
        RunAndCheck(d, file);
    }
    peer.End();
    return 0;
}
