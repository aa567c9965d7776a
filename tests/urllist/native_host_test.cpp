// The host's loop on framed streams: answers, exit status and what reached
// the hand-off, with the hand-off replaced by a recorder.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "urllist/native_host.h"
#include "urllist/native_message.h"

namespace {

// Puts the body's byte count in front of it as four bytes in the machine's own byte order. An
// empty body gives four zero bytes and nothing else, which is the "zero length" request below.
std::string Frame(const std::string& body) {
    const auto length = static_cast<std::uint32_t>(body.size());
    std::string frame(4, '\0');
    std::memcpy(frame.data(), &length, 4);
    return frame + body;
}

// The four length bytes alone, so a test can announce a size that the bytes after it don't match.
std::string Length(std::uint32_t length) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &length, 4);
    return bytes;
}

// A temporary file as a descriptor, rewound for reading back.
struct TempStream {
    // The FILE only owns the descriptor. Reads and writes go straight to the descriptor, past the
    // FILE's buffer, so nothing has to be flushed between Put, the host and Take.
    FILE* file = tmpfile();
    ~TempStream() { fclose(file); }
    int Fd() const { return fileno(file); }
    void Put(const std::string& bytes) {
        ASSERT_EQ(write(Fd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        lseek(Fd(), 0, SEEK_SET);
    }
    std::string Take() const {
        // Writing left the shared file offset at the end, so without this the first read would
        // return nothing.
        lseek(Fd(), 0, SEEK_SET);
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = read(Fd(), buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        return out;
    }
};

// The answers in out, each as its JSON text.
std::vector<std::string> Answers(const std::string& out) {
    std::vector<std::string> answers;
    // Reads the output with ReadNativeMessage, so an answer counts only when it is framed as a
    // request is. The loop stops at the first status other than Message.
    TempStream s;
    s.Put(out);
    std::string message;
    while (ReadNativeMessage(s.Fd(), message) == FrameStatus::Message) answers.push_back(message);
    return answers;
}

struct HostRun {
    int status;
    std::vector<std::string> answers;
    std::vector<std::string> sent;  // what reached the hand-off
    std::string err;
};

// kRefused and kBusy both leave the list untaken and differ only in the busy flag.
enum class HandOff { kTaken, kRefused, kBusy };

// The recorder takes a list as one line, or leaves it as one.
HostRun Serve(const std::string& input, HandOff handOff = HandOff::kTaken) {
    TempStream in, out, err;
    in.Put(input);
    HostRun run;
    // The recorder holds run and handOff by reference and is called while RunNativeHost runs, so
    // both must outlive list.
    CUrlList list([&](const std::string& text) {
        run.sent.push_back(text);
        UrlListAnswer answer;
        // Only a taken list sets result here; otherwise it keeps the default of UrlListAnswer.
        if (handOff == HandOff::kTaken) {
            answer.result = S_OK;
            answer.taken = 1;
        } else {
            answer.notTaken = 1;
            answer.busy = handOff == HandOff::kBusy;
        }
        return answer;
    });
    run.status = RunNativeHost(in.Fd(), out.Fd(), err.Fd(), list);
    run.answers = Answers(out.Take());
    run.err = err.Take();
    return run;
}

// Answers are compared as text, so the order of the members and the lack of spaces matter.
const std::string kOk = R"({"notTaken":0,"result":0,"taken":1})";
// 2147500037 is 0x80004005, E_FAIL written as an unsigned number. The counts are absent because no
// list reached the hand-off.
const std::string kFail = R"({"result":2147500037})";

TEST(NativeHostTest, EachRequestGetsItsAnswer) {
    struct Case {
        const char* name;
        std::string body;
        std::string answer;
        std::vector<std::string> sent;
    };
    // An empty sent list means the request must fail before the hand-off. In the escapes case the
    // surrogates D83D and DE00 join to U+1F600, which is F0 9F 98 80 in UTF-8.
    const Case cases[] = {
        {"valid Add", R"({"Add":"http://h/a.zip\nhttp://h/b.zip"})", kOk, {"http://h/a.zip\nhttp://h/b.zip"}},
        {"escapes decoded", R"({"Add":"http://h/\u00e9\ud83d\ude00.zip"})", kOk,
         {"http://h/\xC3\xA9\xF0\x9F\x98\x80.zip"}},
        {"other members ignored", R"({"x":1,"Add":"http://h/a"})", kOk, {"http://h/a"}},
        // The queue reader takes only http:// and ftp:// addresses unnamed.
        {"https named as an address", R"({"Add":"https://h/a\nhttp://h/b\n  HTTPS://h/c\nftp://h/d"})", kOk,
         {"Url=https://h/a\nhttp://h/b\n  Url=HTTPS://h/c\nftp://h/d"}},
        {"empty text is handed over", R"({"Add":""})", kOk, {""}},
        {"NUL cannot cut the list", R"({"Add":"http://h/a\u0000\nhttp://h/b"})", kOk, {"http://h/a?\nhttp://h/b"}},
        {"not JSON", "Add http://h/a", kFail, {}},
        {"zero length", "", kFail, {}},
        {"not an object", R"(["http://h/a"])", kFail, {}},
        {"Add missing", R"({"add":"http://h/a"})", kFail, {}},
        {"Add a number", R"({"Add":5})", kFail, {}},
        {"Add null", R"({"Add":null})", kFail, {}},
        {"Add a list", R"({"Add":["http://h/a"]})", kFail, {}},
        {"trailing garbage", R"({"Add":"http://h/a"} x)", kFail, {}},
        {"invalid UTF-8", "{\"Add\":\"http://h/\xFF\"}", kFail, {}},
        {"lone surrogate", R"({"Add":"\ud800"})", kFail, {}},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), kFail, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Serve(Frame(c.body));
        // A request that can't be used is still answered, so the host ends with 0 even where the
        // answer is kFail.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.answers, std::vector<std::string>{c.answer});
        EXPECT_EQ(run.sent, c.sent);
        EXPECT_EQ(run.err, "");
    }
}

TEST(NativeHostTest, AHandOffNotTakenAnswersFailWithWhatWasLeft) {
    const HostRun refused = Serve(Frame(R"({"Add":"http://h/a"})"), HandOff::kRefused);
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.answers, std::vector<std::string>{R"({"notTaken":1,"result":2147500037,"taken":0})"});
    EXPECT_EQ(refused.sent.size(), 1u);
    // The busy member appears only when it is true; the refused answer above has none.
    const HostRun busy = Serve(Frame(R"({"Add":"http://h/a"})"), HandOff::kBusy);
    EXPECT_EQ(busy.answers,
              std::vector<std::string>{R"({"busy":true,"notTaken":1,"result":2147500037,"taken":0})"});
}

TEST(NativeHostTest, ServesMessagesUntilTheStreamEnds) {
    // The junk is bad JSON inside a whole frame, so the host still knows where the next message
    // starts and goes on.
    const HostRun run = Serve(Frame(R"({"Add":"http://h/1"})") + Frame("junk") + Frame(R"({"Add":"http://h/2"})"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.answers, (std::vector<std::string>{kOk, kFail, kOk}));
    EXPECT_EQ(run.sent, (std::vector<std::string>{"http://h/1", "http://h/2"}));
}

TEST(NativeHostTest, BadFramesEndTheHostWithAReason) {
    const std::string good = Frame(R"({"Add":"http://h/1"})");
    struct Case {
        const char* name;
        std::string input;
        const char* reason;
    };
    // The limit cases must fail on the length alone, as the announced bytes never follow. The cut
    // length needs its explicit size of 2, or the string would end at its zero byte. The cut body
    // announces 50 bytes and brings 7.
    const Case cases[] = {
        {"over the limit", good + Length(kMaxNativeMessageSize + 1) + std::string(100, 'x'), "over the limit"},
        {"huge length", good + Length(0xFFFFFFFFu), "over the limit"},
        {"cut in the length", good + std::string("\x05\x00", 2), "ended inside a message"},
        {"cut in the body", good + Length(50) + R"({"Add":)", "ended inside a message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Serve(c.input);
        EXPECT_EQ(run.status, 1);
        // The message before the bad frame was served; nothing after it.
        EXPECT_EQ(run.answers, std::vector<std::string>{kOk});
        EXPECT_EQ(run.sent, std::vector<std::string>{"http://h/1"});
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
}

TEST(NativeHostTest, MessageAtTheLimitIsRead) {
    // {"Add":"..."} of exactly 1 MiB.
    const std::string head = R"({"Add":")", tail = R"("})";
    // The head takes 8 bytes and the tail 2, so the text is 10 bytes short of the limit. Together
    // with the "over the limit" case, one byte longer, this fixes the limit as inclusive.
    const std::string text(kMaxNativeMessageSize - head.size() - tail.size(), 'a');
    const HostRun run = Serve(Frame(head + text + tail));
    EXPECT_EQ(run.status, 0);
    // Stops here when nothing was sent, since sent[0] would then be out of range.
    ASSERT_EQ(run.sent.size(), 1u);
    EXPECT_EQ(run.sent[0].size(), text.size());
}

}  // namespace
