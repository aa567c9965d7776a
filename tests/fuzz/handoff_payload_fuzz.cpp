// A payload that a second copy (or the browser's host) leaves in the shared
// block for the running program: read by the receiver's own handling of each
// message code. A payload is taken up to its NUL and never past the block, and
// an added list goes to the queue reader as the program passes it on.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/handoff/handoff_protocol.h"
#include "app/handoff/handoff_receiver.h"
#include "platform/shared_block.h"
#include "queue/queue_text.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

class Recorder : public IHandoffTarget {
public:
    void HandoffOpen(const std::string& argument) override {
        opened = argument;
        ++calls;
    }
    void HandoffAddList(std::string_view queueText) override {
        added = std::string(queueText);
        ++calls;
    }
    std::string opened, added;
    int calls = 0;
};

class IgnoreLines : public QueueTextSink {
    void OnQueueDownload(const std::string&, int, const DownloadSettingsBlock&) override {}
    bool OnInvalidQueueLine(const std::string&) override { return true; }
};

// The running program's side, in a runtime folder of this process alone, so
// that no program or test that runs beside the fuzzer shares its block or its
// endpoint; removed at the end.
struct Receiver {
    Receiver() {
        ::setenv("XDG_RUNTIME_DIR", FuzzScratchDir().c_str(), 1);
        name = handoff::BlockName();
        if (!block.Create(name, handoff::kBlockSize) || !receiver.Start()) std::abort();
    }
    ~Receiver() {
        receiver.Stop();
        block.Close();
        platform::SharedBlock::Unlink(name);
    }
    Recorder target;
    // Nothing connects to the endpoint, so nothing is dispatched.
    CHandoffReceiver receiver{target, [](std::function<void()>) { std::abort(); }};
    std::string name;
    platform::SharedBlock block;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Receiver shared;
    FuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    static constexpr std::uint32_t kCodes[] = {handoff::kFind, handoff::kAttach, handoff::kOpen,
                                               handoff::kAddList, 101};
    const std::uint32_t code = kCodes[choice % 5];
    std::string_view payload = input.Rest().substr(0, handoff::kBlockSize);

    // What lies after the payload: zeros, or (to reach the block's end with
    // short inputs) no NUL at all.
    unsigned char* block = shared.block.Data();
    std::memset(block, choice & 0x80 ? 'x' : 0, handoff::kBlockSize);
    std::memcpy(block, payload.data(), payload.size());
    std::string expected(reinterpret_cast<const char*>(block), handoff::kBlockSize);
    expected = expected.substr(0, expected.find('\0'));

    Recorder& target = shared.target;
    target = Recorder();
    CHandoffReceiver& receiver = shared.receiver;
    FUZZ_CHECK(receiver.HandleMessage(code) == handoff::kAnswer);
    switch (code) {
        case handoff::kFind:
            FUZZ_CHECK(handoff::ReadSlot(block) == receiver.WindowId());
            FUZZ_CHECK(target.calls == 0);
            break;
        case handoff::kAttach:
            FUZZ_CHECK(handoff::ReadSlot(block) == 102);
            FUZZ_CHECK(target.calls == 0);
            break;
        case handoff::kOpen:
            FUZZ_CHECK(target.calls == 1 && target.opened == expected);
            break;
        case handoff::kAddList: {
            FUZZ_CHECK(target.calls == 1 && target.added == expected);
            IgnoreLines sink;
            ReadQueueText(target.added, DownloadSettingsBlock{}, sink);
            break;
        }
        default:
            FUZZ_CHECK(target.calls == 0);
    }
    return 0;
}
