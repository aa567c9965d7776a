// The settings store driven by a sequence of changes taken from the input and
// held against a model: every answer is the model's, and the file read again
// by a second store holds exactly the model's keys and values (a key deleted
// with DeleteTree, with everything below it, stays deleted).
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "platform/settings_store.h"
#include "platform/store_text.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

using platform::SettingsStore;
using platform::StoreLower;
using platform::StoreValue;

// Key parts whose names sort on both sides of "\", in both cases, plus an
// empty part and one the store refuses.
const char* const kParts[] = {"a", "A", "b", "a b", "a!", "a0", "a~", "ab", "", "a\x01"};
// "x" and "X" name the same value in the model, so a write under one spelling must be found,
// replaced or deleted under the other.
const char* const kNames[] = {"", "x", "X", "y z"};

// What the store should hold, by lower-cased path and then lower-cased value name. Each key's
// parents are keys too: AddKey creates them and DeleteTree removes whole subtrees. AddKey takes a
// normalized path, DeleteTree one that is also lower-cased.
struct Model {
    std::map<std::string, std::map<std::string, StoreValue>> keys;  // lower-cased

    // Adds the parents from the top down, then the key: a\b\c gives a, a\b and a\b\c. A key that
    // is already there keeps its values, as operator[] only inserts what is absent.
    void AddKey(const std::string& normalized) {
        for (std::size_t p = normalized.find('\\'); p != std::string::npos; p = normalized.find('\\', p + 1))
            keys[StoreLower(normalized.substr(0, p))];
        keys[StoreLower(normalized)];
    }
    bool DeleteTree(const std::string& lower) {
        auto it = keys.find(lower);
        if (it == keys.end()) return false;
        keys.erase(it);
        // The added backslash spares siblings: deleting "a" takes "a\b" but not "ab" or "a!". The
        // whole map is walked because "a!" and "a0" sort between "a" and "a\b", so the subtree
        // need not follow its root directly.
        for (auto k = keys.begin(); k != keys.end();)
            k = k->first.compare(0, lower.size() + 1, lower + "\\") == 0 ? keys.erase(k) : std::next(k);
        return true;
    }
};

// Takes one byte for the number of parts and one for each part. Empty parts make leading, doubled
// or trailing backslashes. Used-up input reads as zeros and gives the key "a".
std::string Key(FuzzInput& input) {
    std::string key;
    const int parts = 1 + input.Byte() % 3;
    for (int i = 0; i < parts; ++i) {
        if (i) key += '\\';
        key += kParts[input.Byte() % (sizeof kParts / sizeof *kParts)];
    }
    return key;
}

// The file as a second program reads it holds the model, no more and no less.
void CheckFile(const std::string& path, const Model& model) {
    SettingsStore other(path);
    platform::StoreTree tree;
    // A file that cannot be opened leaves the tree empty, which passes only if the model is empty
    // too.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::string text;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
        FUZZ_CHECK(!platform::ParseStoreText(text, tree).damaged);
    }
    FUZZ_CHECK(tree.size() == model.keys.size());
    for (const auto& [lower, values] : model.keys) {
        auto it = tree.find(lower);
        FUZZ_CHECK(it != tree.end());
        FUZZ_CHECK(other.KeyExists(it->second.name));
        FUZZ_CHECK(it->second.values.size() == values.size());
        for (const auto& [name, value] : values) {
            auto v = it->second.values.find(name);
            FUZZ_CHECK(v != it->second.values.end() && v->second.value == value);
            FUZZ_CHECK(other.Read(it->second.name, name) == value);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string path = FuzzScratchDir() + "/store.reg";
    // The scratch folder is shared by all inputs of the process, so an earlier input's file must
    // go before the store opens; the model starts empty.
    std::remove(path.c_str());
    SettingsStore store(path);
    Model model;
    std::optional<SettingsStore::Batch> batch;

    // A step that runs out of input still completes, with zeros for the bytes it lacks.
    for (int step = 0; step < 64 && !input.Empty(); ++step) {
        const int op = input.Byte() % 7;
        const std::string key = Key(input);
        const std::string name = kNames[input.Byte() % (sizeof kNames / sizeof *kNames)];
        const auto norm = platform::NormalizeKeyPath(key);
        // Empty for a refused path, so each case tests norm before it uses lower on the model.
        const std::string lower = norm ? StoreLower(*norm) : std::string();
        switch (op) {
            case 0:
                FUZZ_CHECK(store.CreateKey(key) == norm.has_value());
                if (norm) model.AddKey(*norm);
                break;
            case 1:
            case 2: {
                const std::uint8_t b = input.Byte();
                // The text holds a quote, a backslash and a line feed, then the input byte, which
                // may be NUL. The number repeats the byte: 0x12 gives 0x12121212.
                const StoreValue value = op == 1 ? StoreValue::Text(std::string("v\"\\\n") + char(b))
                                                 : StoreValue::Number(b * 0x01010101u);
                FUZZ_CHECK(store.Write(key, name, value) == norm.has_value());
                if (norm) {
                    model.AddKey(*norm);
                    model.keys[lower][StoreLower(name)] = value;
                }
                break;
            }
            case 3: {
                // Stays false for a refused path, an absent key or an absent value. Deleting the
                // last value leaves the key itself in the model.
                bool had = false;
                if (norm) {
                    auto it = model.keys.find(lower);
                    had = it != model.keys.end() && it->second.erase(StoreLower(name)) > 0;
                }
                FUZZ_CHECK(store.DeleteValue(key, name) == had);
                break;
            }
            case 4:
                FUZZ_CHECK(store.DeleteTree(key) == (norm && model.DeleteTree(lower)));
                FUZZ_CHECK(!store.KeyExists(key));
                break;
            case 5:
                FUZZ_CHECK(store.KeyExists(key) == (norm && model.keys.count(lower) > 0));
                break;
            case 6:
                // The first such step opens a batch, the next commits it. Answers are checked in
                // between as well, so the store must show changes not yet committed; the file is
                // compared only after the commit.
                if (batch) {
                    FUZZ_CHECK(batch->Commit());
                    batch.reset();
                    CheckFile(path, model);
                } else {
                    batch.emplace(store);
                }
                break;
        }
    }
    // The input may end with a batch open, and its changes must be committed before the last
    // comparison.
    if (batch) {
        FUZZ_CHECK(batch->Commit());
        batch.reset();
    }
    CheckFile(path, model);
    return 0;
}
