// The browser host's input: any byte stream given to the host's loop. The loop
// ends (0 at a clean end, 1 after a bad frame), answers every whole frame with
// S_OK or E_FAIL in a well-formed frame, and hands over only text the queue
// reader can take: well-formed UTF-8 without NUL.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "urllist/native_host.h"
#include "urllist/native_message.h"
#include "urllist/queue_text_utf8.h"

namespace {

int MemoryFile(const std::string& bytes) {
    const int fd = memfd_create("native-host-fuzz", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const bool handOffSucceeds = input.Byte() & 1;
    const int in = MemoryFile(std::string(input.Rest()));
    const int out = MemoryFile(""), err = MemoryFile("");

    std::vector<std::string> sent;
    CUrlList list([&](const std::string& text) {
        sent.push_back(text);
        return handOffSucceeds;
    });
    const int status = RunNativeHost(in, out, err, list);
    FUZZ_CHECK(status == 0 || status == 1);
    for (const std::string& text : sent) {
        FUZZ_CHECK(text.find('\0') == std::string::npos);
        FUZZ_CHECK(QueueTextFromUtf8(text) == text);  // already well-formed
    }

    lseek(out, 0, SEEK_SET);
    std::string answer;
    std::size_t answers = 0, ok = 0;
    while (ReadNativeMessage(out, answer) == FrameStatus::Message) {
        ++answers;
        if (answer == R"({"result":0})") ++ok;
        else FUZZ_CHECK(answer == R"({"result":2147500037})");
    }
    FUZZ_CHECK(ok == (handOffSucceeds ? sent.size() : 0));
    FUZZ_CHECK(answers >= sent.size());
    close(in);
    close(out);
    close(err);
    return 0;
}
