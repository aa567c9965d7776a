// Base64 of credentials: the encoder's output decodes (by libsodium, an
// independent decoder) to the input, in both the string and the buffer form.
#include <sodium.h>

#include <string>
#include <vector>

#include "text/base64.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string_view bytes = input.Rest();

    const std::string encoded = EncodeBase64(bytes);
    FUZZ_CHECK(encoded.size() == Base64BufferSize(bytes.size()) - 1);
    std::vector<unsigned char> decoded(bytes.size() + 1);
    std::size_t length = 0;
    FUZZ_CHECK(sodium_base642bin(decoded.data(), decoded.size(), encoded.data(), encoded.size(), nullptr,
                                 &length, nullptr, sodium_base64_VARIANT_ORIGINAL) == 0);
    FUZZ_CHECK(length == bytes.size());
    FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(decoded.data()), length) == bytes);

    // The buffer form writes exactly its size, the zero included; with length
    // -1 it stops at the input's first zero byte.
    std::vector<char> buffer(Base64BufferSize(bytes.size()));
    EncodeBase64(bytes.data(), static_cast<int>(bytes.size()), buffer.data());
    FUZZ_CHECK(std::string(buffer.data()) == encoded);
    const std::string text(bytes);  // zero-terminated
    const std::string upToZero(text.c_str());
    std::vector<char> zeroForm(Base64BufferSize(upToZero.size()));
    EncodeBase64(text.c_str(), -1, zeroForm.data());
    FUZZ_CHECK(std::string(zeroForm.data()) == EncodeBase64(upToZero));
    return 0;
}
