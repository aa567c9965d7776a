#include "urllist/native_host.h"

#include <cerrno>
#include <string>

#include "text/format.h"
#include "platform/files.h"
#include "resources/strings.h"
#include "urllist/add_request.h"
#include "urllist/native_message.h"

namespace {

// Returns 1 so that the loop can report and leave in one statement.
int Fail(int err, const std::string& text) {
    const std::string line = text + "\n";
    platform::WriteAll(err, line.data(), line.size());
    return 1;
}

}  // namespace

int RunNativeHost(int in, int out, int err, CUrlList& urlList) {
    std::string message;
    for (;;) {
        std::uint32_t length = 0;
        switch (ReadNativeMessage(in, message, &length)) {
            case FrameStatus::End:
                return 0;
            case FrameStatus::TooLong:
                return Fail(err, FormatRuntime(LoadText(2200).c_str(), static_cast<unsigned>(length),
                                               static_cast<unsigned>(kMaxNativeMessageSize)));
            case FrameStatus::CutShort:
                return Fail(err, LoadText(2201));
            case FrameStatus::ReadError:
                return Fail(err, FormatRuntime(LoadText(2202).c_str(),
                                               platform::LastErrorText(errno).c_str()));
            case FrameStatus::Message:
                break;
        }
        const auto text = ParseAddRequest(message);
        const std::string answer = text ? AnswerMessage(urlList.Add(*text)) : ResultMessage(E_FAIL);
        if (!WriteNativeMessage(out, answer))
            return Fail(err, FormatRuntime(LoadText(2203).c_str(),
                                           platform::LastErrorText(errno).c_str()));
    }
}
