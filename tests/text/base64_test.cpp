/*
 * One table of inputs and known encodings is run through both forms of the encoder, the one
 * returning a string and the one filling a caller's buffer.
 */
#include "text/base64.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The input is a std::string so that its length is known even when it contains a zero byte.
struct Case {
    std::string input;
    const char* encoded;
};

const Case kCases[] = {
    {"", ""},
    {"a", "YQ=="},
    {"ab", "YWI="},
    {"abc", "YWJj"},
    {"user:pass", "dXNlcjpwYXNz"},
    // Bytes above 127 are taken as unsigned values.
    {"\xff\xfe\xfd", "//79"},
    {"\xe4", "5A=="},
    {std::string("a\0b", 3), "YQBi"},
    {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
};

TEST(Base64, EncodesTheStandardForm) {
    for (const Case& c : kCases) {
        EXPECT_EQ(EncodeBase64(c.input), c.encoded) << "input of " << c.input.size() << " bytes";
    }
}

TEST(Base64, BufferFormFitsItsSizeExactly) {
    for (const Case& c : kCases) {
        // An exact-size heap buffer: a write past it is caught by the sanitizer.
        const std::size_t size = Base64BufferSize(c.input.size());
        auto out = std::make_unique<char[]>(size);
        EncodeBase64(c.input.data(), static_cast<int>(c.input.size()), out.get());
        EXPECT_STREQ(out.get(), c.encoded);
        // The size includes the closing zero: 3 bytes encode to 4 characters and need 5, and empty
        // input needs 1.
        EXPECT_EQ(std::string(out.get()).size() + 1, size);
    }
}

TEST(Base64, LengthMinusOneReadsUpToTheZero) {
    char out[16];
    EncodeBase64("abc\0def", -1, out);
    EXPECT_STREQ(out, "YWJj");
}

}  // namespace
