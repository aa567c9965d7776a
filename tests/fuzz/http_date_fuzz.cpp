// HTTP dates of "Last-Modified" and FTP listings: the three forms.
#include "net/http_date.h"
#include "tests/fuzz/fuzz_input.h"

// Parses the whole input as one date and checks the ranges of an accepted result, or that a
// refused one left the caller's SystemTime alone; year -7, which no accepted date may have, is the
// marker.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string_view text = input.Rest();
    SystemTime time;
    time.year = -7;
    if (ParseHttpDate(text, time)) {
        FUZZ_CHECK(time.month >= 1 && time.month <= 12);
        // Bounded by two digits, not by the calendar: 0 and 99 both pass.
        FUZZ_CHECK(time.day >= 0 && time.day <= 99);
        FUZZ_CHECK(time.year >= 0 && time.year <= 9999);
        FUZZ_CHECK(time.hour >= 0 && time.hour <= 99);
        FUZZ_CHECK(time.minute >= 0 && time.minute <= 99);
        FUZZ_CHECK(time.second >= 0 && time.second <= 99);
    } else {
        FUZZ_CHECK(time.year == -7);  // untouched
    }
    return 0;
}
