/*
 * Seals passwords for the settings store and opens them again with a random key kept in a file of
 * its own. ProtectSecret and UnprotectSecret both fetch the key through GetKey into a KeyHolder,
 * but only ProtectSecret lets a key be created. GetKey reads the file first; failing that, it
 * takes a lock, looks again, sets a damaged file aside and has CreateKey publish a new one.
 * Failures come up as false and leave as nullopt.
 */
#include "settings/secret.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/user_dirs.h"

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// 15 characters without the terminating zero, so the Base64 text starts at offset 15.
constexpr std::size_t kMarkerLength = std::char_traits<char>::length(kSecretMarker);

bool SodiumReady() {
    // sodium_init answers 1 when it has already run, hence the test for >= 0. The static keeps the
    // first answer, even a failure, for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Wipes the key when it leaves scope.
struct KeyHolder {
    Key key{};
    // A plain memset could be optimised away here, since the key is not read again.
    ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

enum class KeyRead { Ok, Missing, Damaged };

KeyRead ReadKeyFile(const std::string& path, Key& key) {
    // O_NOFOLLOW makes the open fail when the key path itself is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? KeyRead::Missing : KeyRead::Damaged;
    // One byte more than a key, so that a longer (damaged) file is noticed.
    unsigned char buf[crypto_secretbox_KEYBYTES + 1];
    std::size_t total = 0;
    // read may deliver less than asked, so it repeats until end of file or a full buffer. A
    // 32-byte key ends with total 32; 31 or 33 bytes count as damaged.
    while (total < sizeof buf) {
        const ssize_t n = ::read(fd, buf + total, sizeof buf - total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    const bool ok = total == key.size();
    if (ok) std::memcpy(key.data(), buf, key.size());
    sodium_memzero(buf, sizeof buf);
    return ok ? KeyRead::Ok : KeyRead::Damaged;
}

bool ReadKey(const std::string& path, Key& key) { return ReadKeyFile(path, key) == KeyRead::Ok; }

// Continues after partial writes; a write of 0 bytes counts as failure, so the loop cannot spin.
bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Publishes a new random key. The key is complete on disk before it gets its
// name, and link() never replaces a key that another process made meanwhile:
// then that one is used, so both processes seal under the same key.
bool CreateKey(const std::string& path, Key& key) {
    randombytes_buf(key.data(), key.size());
    // The temporary file sits beside the key because neither link nor rename works across file
    // systems.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                            std::to_string(randombytes_random());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::link(tmp.c_str(), path.c_str()) == 0) {
        ::unlink(tmp.c_str());
        return true;
    }
    const int err = errno;
    if (err == EEXIST) {
        ::unlink(tmp.c_str());
        // Replaces the random bytes made above with the key that won the race.
        return ReadKey(path, key);
    }
    // File systems without hard links.
    if (!platform::FileExists(path) && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
    ::unlink(tmp.c_str());
    return ReadKey(path, key);
}

bool GetKey(bool create, Key& key) {
    if (!SodiumReady()) return false;
    const std::string path = SecretKeyPath();
    if (ReadKey(path, key)) return true;
    if (!create) return false;

    // Covers threads of this process only; other processes are handled by link in CreateKey.
    static std::mutex creating;
    std::lock_guard<std::mutex> lock(creating);
    // Damaged only as read: a key that another process published after a
    // look that found none is that process's good key, and is used.
    const KeyRead read = ReadKeyFile(path, key);
    if (read == KeyRead::Ok) return true;
    if (read == KeyRead::Damaged) {
        // A damaged key cannot open anything; keep it for inspection rather
        // than overwrite it, and start a new one.
        const std::string aside = path + ".damaged-" + std::to_string(std::time(nullptr));
        // Without this rename CreateKey would meet the old file, so a failure ends here.
        if (!platform::RenameFile(path, aside)) return false;
        platform::PlatformNotice("Damaged password key file kept as " + aside);
    }
    return CreateKey(path, key);
}

}  // namespace

std::string SecretKeyPath() { return platform::ConfigDir() + "/registry.key"; }

bool IsProtectedSecret(const std::string& stored) {
    // compare stops at the end of a shorter string, so an empty or short value is simply not
    // protected.
    return stored.compare(0, kMarkerLength, kSecretMarker) == 0;
}

std::optional<std::string> ProtectSecret(const std::string& plain) {
    if (plain.empty()) return std::string();
    KeyHolder holder;
    if (!GetKey(true, holder.key)) return std::nullopt;

    // Layout is nonce, then MAC and ciphertext. An 8-character password takes 24 + 16 + 8 = 48
    // bytes, 64 Base64 characters and 79 with the marker.
    std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(sealed.data());
    // A nonce must not repeat under one key, so sealing the same password twice gives different
    // texts.
    randombytes_buf(bytes, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(bytes + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), bytes,
                          holder.key.data());

    const int variant = sodium_base64_VARIANT_ORIGINAL;
    std::string text(sodium_base64_ENCODED_LEN(sealed.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, sealed.size(), variant);
    // The encoded length includes a terminating zero, which is cut off here.
    text.resize(std::strlen(text.c_str()));
    return kSecretMarker + text;
}

std::optional<std::string> UnprotectSecret(const std::string& stored) {
    if (!IsProtectedSecret(stored)) return stored;
    if (!SodiumReady()) return std::nullopt;

    const char* body = stored.data() + kMarkerLength;
    const std::size_t bodyLength = stored.size() - kMarkerLength;
    // Rounded up to hold any remainder: 64 characters get 51 bytes, of which 48 are used.
    std::string sealed(bodyLength / 4 * 3 + 3, '\0');
    std::size_t sealedLength = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(sealed.data()), sealed.size(), body,
                          bodyLength, nullptr, &sealedLength, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    constexpr std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Keeps the subtraction below from wrapping around.
    if (sealedLength < overhead) return std::nullopt;

    KeyHolder holder;
    // No key is created here, since a new one could not open an existing value.
    if (!GetKey(false, holder.key)) return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string plain(sealedLength - overhead, '\0');
    // The MAC is checked first, so another key or a changed byte gives nullopt, not garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   bytes + crypto_secretbox_NONCEBYTES,
                                   sealedLength - crypto_secretbox_NONCEBYTES, bytes,
                                   holder.key.data()) != 0)
        return std::nullopt;
    return plain;
}
