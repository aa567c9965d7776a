// What a browser (or anything that starts the host) writes to the native
// messaging host: framed JSON requests, read by the host's own loop. Each
// whole frame gets one answer frame; every URL list handed on is queue text
// without a NUL or a broken UTF-8 sequence. The JSON reader and the UTF-8
// conversion also get the input as it stands.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "urllist/add_request.h"
#include "urllist/native_host.h"
#include "urllist/native_message.h"
#include "urllist/queue_text_utf8.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// An in-memory file holding text, read from its start.
int MemoryFile(std::string_view text) {
    const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
    FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0);
    return fd;
}

void CheckConverted(std::string_view utf8) {
    const std::string text = QueueTextFromUtf8(utf8);
    FUZZ_CHECK(text.size() == utf8.size());  // a bad byte becomes one '?'
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    FUZZ_CHECK(QueueTextFromUtf8(text) == text);  // nothing broken is left
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string_view text = input.Rest();

    CheckConverted(text);
    if (const auto add = ParseAddRequest(text)) CheckConverted(*add);

    std::vector<std::string> lists;
    CUrlList urlList([&](const std::string& queueText) {
        FUZZ_CHECK(queueText.find('\0') == std::string::npos);
        FUZZ_CHECK(QueueTextFromUtf8(queueText) == queueText);
        lists.push_back(queueText);
        UrlListAnswer answer;  // the program takes every other list
        if (lists.size() % 2 == 1) answer.result = S_OK;
        return answer;
    });
    const int in = MemoryFile(text);
    const int out = MemoryFile("");
    const int err = MemoryFile("");
    const int ended = RunNativeHost(in, out, err, urlList);
    FUZZ_CHECK(ended == 0 || ended == 1);

    // Frames read from the input, and the answers: one for each whole frame.
    FUZZ_CHECK(::lseek(in, 0, SEEK_SET) == 0 && ::lseek(out, 0, SEEK_SET) == 0);
    std::string request, answer;
    std::size_t handed = 0;
    while (ReadNativeMessage(in, request) == FrameStatus::Message) {
        FUZZ_CHECK(ReadNativeMessage(out, answer) == FrameStatus::Message);
        const bool listed = ParseAddRequest(request).has_value();
        const bool taken = listed && ++handed % 2 == 1;
        UrlListAnswer expected;
        if (taken) expected.result = S_OK;
        FUZZ_CHECK(answer == (listed ? AnswerMessage(expected) : ResultMessage(E_FAIL)));
    }
    FUZZ_CHECK(ReadNativeMessage(out, answer) == FrameStatus::End);
    FUZZ_CHECK(handed == lists.size());
    // The host ends quietly only at the end of a frame.
    const off_t errSize = ::lseek(err, 0, SEEK_END);
    FUZZ_CHECK((ended == 0) == (errSize == 0));
    ::close(in);
    ::close(out);
    ::close(err);
    return 0;
}
