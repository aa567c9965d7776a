/*
 * Keeps a parsed copy of the settings file in memory and brings each change to disk by a locked
 * read, change and rewrite. Reads go through Refresh, which parses the file again only when its
 * stamp differs from the cached one. Writers pass a function on the tree to Change, which runs it
 * at once through Update or, inside a batch, applies it to the cache and queues it until the
 * outermost Commit replays the queue on the file. The store's recursive mutex guards the cache and
 * the queue between threads; the file lock in Update orders writers across processes.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/env_expand.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/store_text.h"
#include "platform/user_dirs.h"

namespace platform {

// The helpers that work on a store's cache take no lock themselves: callers must already hold
// mutex_.
struct SettingsStore::Impl {
    // The file's content as found on disk.
    struct Snapshot {
        bool readable = true;  // false: present but could not be read
        int error = 0;
        Stamp stamp;
        StoreTree tree;
        StoreParseResult parse;
        // The bytes as read, kept so that KeepAside can write them out when a hard link is not
        // possible.
        std::string text;
    };

    static Stamp StampOf(const struct stat& st) {
        Stamp s;
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        return s;
    }

    static Stamp CurrentStamp(const std::string& path) {
        struct stat st;
        // When stat fails, the result equals the stamp of an absent file, the same one Load leaves
        // in its snapshot when it cannot open the file.
        if (stat(path.c_str(), &st) != 0) return Stamp{};
        return StampOf(st);
    }

    static Snapshot Load(const std::string& path) {
        Snapshot snap;
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // A missing file is a valid empty store, which lets the first write create it. Other
            // errors mark the snapshot unreadable, and Update then refuses to write.
            if (errno != ENOENT) {
                snap.readable = false;
                snap.error = errno;
            }
            return snap;
        }
        struct stat st;
        bool ok = fstat(fd, &st) == 0;
        if (ok) {
            // The stamp is taken before the content is read. If the file is modified in place
            // meanwhile, the cached stamp is the older one and the next Refresh loads again.
            snap.stamp = StampOf(st);
            char buf[65536];
            for (;;) {
                ssize_t n = read(fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) ok = false;
                if (n <= 0) break;
                snap.text.append(buf, static_cast<std::size_t>(n));
            }
        }
        if (!ok) {
            snap.readable = false;
            // Saved before close, which may itself set errno.
            snap.error = errno;
            snap.text.clear();
        }
        close(fd);
        if (ok) snap.parse = ParseStoreText(snap.text, snap.tree);
        return snap;
    }

    static void Refresh(SettingsStore& s) {
        // The cache holds a batch's changes that are not on disk yet.
        if (!s.pending_.empty()) return;
        // Device, inode, size and both times are compared, so a rewrite of the same size can still
        // be noticed.
        if (s.loaded_ && CurrentStamp(s.path_) == s.stamp_) return;
        Snapshot snap = Load(s.path_);
        s.keys_ = std::move(snap.tree);
        s.stamp_ = snap.stamp;
        s.loaded_ = true;
    }

    static const StoreKey* FindKey(SettingsStore& s, const std::string& key) {
        auto norm = NormalizeKeyPath(key);
        if (!norm) return nullptr;
        Refresh(s);
        // The tree is keyed by lower-cased paths, so the lookup ignores case while the entry's
        // name keeps its spelling.
        auto it = s.keys_.find(StoreLower(*norm));
        return it == s.keys_.end() ? nullptr : &it->second;
    }

    // A free name beside the store for a damaged file.
    static std::string AsideName(const std::string& path) {
        std::time_t now = GetClock().Now();
        struct tm tm;
        localtime_r(&now, &tm);
        char stamp[32];
        strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        std::string base = path + ".damaged-" + stamp;
        std::string name = base;
        // Two damaged files set aside within one second get different names: the base name first,
        // then the same with "-1", "-2" and so on.
        for (int i = 1; FileExists(name); ++i) name = base + "-" + std::to_string(i);
        return name;
    }

    // Keeps the damaged file's content under another name before it is replaced.
    static bool KeepAside(const std::string& path, const Snapshot& snap) {
        std::string aside = AsideName(path);
        // A hard link keeps the old content reachable under the second name once a rename has
        // replaced the first. Where linking fails, the bytes already read are written to a new
        // file instead.
        if (link(path.c_str(), aside.c_str()) != 0 &&
            !WriteFileAtomically(aside, snap.text, 0600)) {
            PlatformNotice("Settings file " + path + " is damaged and could not be kept aside (" +
                           LastErrorText(errno) + "); it is left unchanged");
            return false;
        }
        PlatformNotice("Settings file " + path + " was damaged (line " +
                       std::to_string(snap.parse.badLine) + "); its content was kept as " + aside);
        return true;
    }

    // Applies change to the file's current content under the cross-process lock
    // and writes the result. change returns false to write nothing.
    static bool Update(SettingsStore& s, const std::function<bool(StoreTree&)>& change) {
        std::string folder = ParentFolder(s.path_);
        if (!CreateFolders(folder, 0700)) return false;
        // Held until the function returns, so the load, the write and the final stamp form one
        // step for programs that use the same lock.
        FileLock lock(s.LockPath());
        if (!lock.Locked()) {
            PlatformNotice("Cannot lock settings file " + s.LockPath() + ": " + LastErrorText(errno));
            return false;
        }
        // Always start from the file on disk: another process may have written it.
        Snapshot snap = Load(s.path_);
        // Going on with the empty tree of a failed read would replace the whole file with just
        // this change.
        if (!snap.readable) {
            PlatformNotice("Cannot read settings file " + s.path_ + ": " + LastErrorText(snap.error));
            return false;
        }
        // The cache takes the disk content before the change is tried. The change works on a
        // separate tree, so when it fails or the write fails, keys_ does not show values that were
        // never saved.
        s.keys_ = snap.tree;
        s.stamp_ = snap.stamp;
        s.loaded_ = true;
        StoreTree tree = std::move(snap.tree);
        if (!change(tree)) return false;
        // The old content must be secured before the rewrite, because the new file holds only what
        // the parser could recover.
        if (snap.parse.damaged && !KeepAside(s.path_, snap)) return false;
        if (!WriteFileAtomically(s.path_, FormatStoreText(tree), 0600)) {
            PlatformNotice("Cannot write settings file " + s.path_ + ": " + LastErrorText(errno));
            return false;
        }
        s.keys_ = std::move(tree);
        // Taken while the file lock is still held, so it describes the file just written and the
        // next read need not parse it again.
        s.stamp_ = CurrentStamp(s.path_);
        return true;
    }
};

SettingsStore& SettingsStore::User() {
    static std::mutex m;
    static std::map<std::string, std::unique_ptr<SettingsStore>> stores;
    std::string path = ConfigDir() + "/registry.reg";
    std::lock_guard<std::mutex> lock(m);
    auto& slot = stores[path];
    // The map holds pointers and its entries are not removed, so a returned reference stays valid
    // when other paths are added later.
    if (!slot) slot = std::make_unique<SettingsStore>(path);
    return *slot;
}

SettingsStore::SettingsStore(std::string filePath) : path_(std::move(filePath)) {}

std::optional<StoreValue> SettingsStore::Read(const std::string& key, const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const StoreKey* k = Impl::FindKey(*this, key);
    if (!k) return std::nullopt;
    auto it = k->values.find(StoreLower(name));
    if (it == k->values.end()) return std::nullopt;
    return it->second.value;
}

std::optional<std::string> SettingsStore::ReadString(const std::string& key, const std::string& name) {
    auto v = Read(key, name);
    if (!v || v->type == ValueType::Dword) return std::nullopt;
    if (v->type == ValueType::ExpandString) return ExpandEnvironmentReferences(v->text, 1024);
    return v->text;
}

std::optional<std::uint32_t> SettingsStore::ReadDword(const std::string& key, const std::string& name) {
    auto v = Read(key, name);
    if (!v || v->type != ValueType::Dword) return std::nullopt;
    return v->number;
}

bool SettingsStore::Write(const std::string& key, const std::string& name, const StoreValue& value) {
    return WriteValues(key, {{name, value}});
}

bool SettingsStore::WriteString(const std::string& key, const std::string& name, const std::string& text) {
    return Write(key, name, StoreValue::Text(text));
}

bool SettingsStore::WriteExpandString(const std::string& key, const std::string& name,
                                      const std::string& text) {
    return Write(key, name, StoreValue::Expand(text));
}

bool SettingsStore::WriteDword(const std::string& key, const std::string& name, std::uint32_t number) {
    return Write(key, name, StoreValue::Number(number));
}

bool SettingsStore::WriteValues(const std::string& key,
                                const std::vector<std::pair<std::string, StoreValue>>& values) {
    auto norm = NormalizeKeyPath(key);
    if (!norm) return false;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string normKey = *norm;
    // The key and values are captured by copy because a batch keeps this function in pending_
    // after the call has returned and runs it a second time at Commit.
    return Change([normKey, values](StoreTree& tree) {
        StoreKey& k = AddKeyPath(tree, normKey);
        for (const auto& [name, value] : values) {
            StoreEntry& e = k.values[StoreLower(name)];
            // Overwriting a value also takes over the new spelling: writing "COUNT" over "Count"
            // keeps one entry, now named "COUNT".
            e.name = name;
            e.value = value;
        }
        return true;
    });
}

// Outside a batch the change goes straight to the file. Inside one it runs on the cache, so later
// reads see it and the caller learns its result at once; a change that returns false is not
// queued. After the first queued change Refresh leaves the cache alone, so the collected changes
// are not lost to a reload.
bool SettingsStore::Change(const std::function<bool(StoreTree&)>& change) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (batchDepth_ == 0) return Impl::Update(*this, change);
    Impl::Refresh(*this);
    if (!change(keys_)) return false;
    pending_.push_back(change);
    return true;
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(store) {
    // Stays locked until Commit. The mutex is recursive, so the same thread can still read, write
    // and open nested batches.
    store_.mutex_.lock();
    ++store_.batchDepth_;
}

SettingsStore::Batch::~Batch() { Commit(); }

// Only the call that brings batchDepth_ to 0 writes. With two nested batches the inner Commit goes
// from 2 to 1 and returns true with nothing on disk yet; the outer one reports whether the write
// worked.
bool SettingsStore::Batch::Commit() {
    // Makes the destructor harmless after an explicit Commit: a second pass would lower the depth
    // and unlock the mutex once too often.
    if (done_) return true;
    done_ = true;
    bool ok = true;
    if (--store_.batchDepth_ == 0 && !store_.pending_.empty()) {
        auto changes = std::move(store_.pending_);
        // A moved-from vector has no guaranteed content; it must be empty, or Refresh would go on
        // skipping the file.
        store_.pending_.clear();
        ok = Impl::Update(store_, [&changes](StoreTree& tree) {
            // Replayed in order on the content now on disk. Results are ignored: deleting a value
            // that another program has removed meanwhile must not stop the remaining changes.
            for (const auto& c : changes) c(tree);
            return true;
        });
        if (!ok) store_.loaded_ = false;  // drop the cached changes that did not reach the file
    }
    store_.mutex_.unlock();
    return ok;
}

// With no values, WriteValues still adds the key path.
bool SettingsStore::CreateKey(const std::string& key) { return WriteValues(key, {}); }

bool SettingsStore::DeleteValue(const std::string& key, const std::string& name) {
    auto norm = NormalizeKeyPath(key);
    if (!norm) return false;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string lowerKey = StoreLower(*norm);
    std::string lowerName = StoreLower(name);
    return Change([lowerKey, lowerName](StoreTree& tree) {
        auto it = tree.find(lowerKey);
        // When the key or the value is missing this yields false, and the file is not rewritten.
        return it != tree.end() && it->second.values.erase(lowerName) > 0;
    });
}

bool SettingsStore::DeleteTree(const std::string& key) {
    auto norm = NormalizeKeyPath(key);
    if (!norm) return false;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string lower = StoreLower(*norm);
    return Change([lower](StoreTree& tree) {
        auto it = tree.find(lower);
        if (it == tree.end()) return false;
        tree.erase(it);
        // Keys below share the prefix and sit together from its lower bound on,
        // but not right after the key: a sibling such as "a b" or "a!" sorts
        // between "a" and "a\..." since those characters come before "\".
        const std::string prefix = lower + "\\";
        it = tree.lower_bound(prefix);
        while (it != tree.end() && it->first.compare(0, prefix.size(), prefix) == 0) it = tree.erase(it);
        return true;
    });
}

bool SettingsStore::KeyExists(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return Impl::FindKey(*this, key) != nullptr;
}

bool SettingsStore::HoldsValues() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Impl::Refresh(*this);
    for (const auto& [lower, key] : keys_)
        if (!key.values.empty()) return true;
    return false;
}

std::vector<std::string> SettingsStore::SubKeys(const std::string& key) {
    std::vector<std::string> out;
    auto norm = NormalizeKeyPath(key);
    if (!norm) return out;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Impl::Refresh(*this);
    std::string prefix = StoreLower(*norm) + "\\";
    for (auto it = keys_.lower_bound(prefix);
         it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        // A further "\" after the prefix means a deeper level: for key "a", "a\b" is listed as "b"
        // and "a\b\c" is skipped. Parents exist as keys of their own, so no direct child is
        // missed.
        if (it->first.find('\\', prefix.size()) == std::string::npos)
            out.push_back(it->second.name.substr(prefix.size()));
    }
    return out;
}

std::vector<std::string> SettingsStore::ValueNames(const std::string& key) {
    std::vector<std::string> out;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const StoreKey* k = Impl::FindKey(*this, key);
    if (!k) return out;
    // The order is that of the lower-cased names, not the order of writing.
    for (const auto& [lower, entry] : k->values) out.push_back(entry.name);
    return out;
}

}  // namespace platform
