// Smart rollback: where a proxy's error page begins in the tail of a file
// fetched through it. Checked against a plain reading of the rule: the part
// that is kept holds no error mark and no page opener, and the part cut off
// begins with one of them; with no mark at all nothing is cut. Half the
// inputs carry a mark of their own list between two texts of the input.
#include <string>
#include <vector>

#include "engine/rollback.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Letters as the search compares them: ASCII case folded, NUL as a blank.
std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\0') c = ' ';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The pieces between commas, as they stand, empty ones left out.
std::vector<std::string> Marks(const std::string& list) {
    std::vector<std::string> marks;
    for (std::size_t from = 0; from <= list.size();) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        if (comma > from) marks.push_back(Folded(list.substr(from, comma - from)));
        from = comma + 1;
    }
    return marks;
}

bool Holds(const std::string& folded, const std::vector<std::string>& marks) {
    for (const std::string& m : marks)
        if (folded.find(m) != std::string::npos) return true;
    return false;
}

bool StartsWithOne(const std::string& folded, const std::vector<std::string>& marks) {
    for (const std::string& m : marks)
        if (folded.starts_with(m)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const bool planted = input.Byte() & 1;
    const std::string list(input.Part());
    std::string tail(input.Part());
    const std::vector<std::string> marks = Marks(list);
    if (planted && !marks.empty()) tail += list.substr(0, list.find(','));  // the first mark, as written
    tail += input.Rest();

    const std::int64_t cut = SmartRollbackCut(tail, list);
    const std::string folded = Folded(tail);
    if (!Holds(folded, marks)) {
        FUZZ_CHECK(cut == -1);
        return 0;
    }
    FUZZ_CHECK(cut > 0 && cut <= static_cast<std::int64_t>(tail.size()));
    const std::size_t keep = tail.size() - static_cast<std::size_t>(cut);
    const std::vector<std::string> openers = {"<!DOCTYPE", "<HTML", "<HEAD", "<BODY", "<?XML"};
    const std::string kept = folded.substr(0, keep), page = folded.substr(keep);
    FUZZ_CHECK(!Holds(kept, marks) && !Holds(kept, openers));
    FUZZ_CHECK(StartsWithOne(page, marks) || StartsWithOne(page, openers));
    return 0;
}
