#include "net/tls_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "log/log.h"
#include "text/format.h"
#include "net/session.h"
#include "net/tls_refusal.h"
#include "resources/strings.h"

namespace {

// The refusal record of a handshake, reached from the verify callback.
int RefusalIndex() {
    // The index is reserved once for the whole process; the callback and Handshake must use the
    // same one to find the record.
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

std::string NameText(X509_NAME* name) {
    if (!name) return {};
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) return {};
    // Without ESC_MSB, letters beyond ASCII stay readable as UTF-8 instead of becoming backslash
    // escapes.
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they are copied before it is freed.
    std::string text(data ? data : "", n > 0 ? static_cast<std::size_t>(n) : 0);
    BIO_free(bio);
    return text;
}

std::string TimeText(const ASN1_TIME* t) {
    if (!t) return {};
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) return {};
    ASN1_TIME_print(bio, t);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string text(data ? data : "", n > 0 ? static_cast<std::size_t>(n) : 0);
    BIO_free(bio);
    return text;
}

// DNS and IP names of the certificate; its common name when it has none.
std::vector<std::string> CertificateNames(X509* cert) {
    std::vector<std::string> names;
    // Null when the certificate has no such extension; otherwise a decoded copy that must be freed
    // here.
    auto* alt = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; alt && i < sk_GENERAL_NAME_num(alt); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(alt, i);
        if (name->type == GEN_DNS) {
            const ASN1_IA5STRING* s = name->d.dNSName;
            // The length is passed along because an ASN.1 string is counted, not ended by a zero
            // byte.
            names.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                               static_cast<std::size_t>(ASN1_STRING_length(s)));
        } else if (name->type == GEN_IPADD) {
            const ASN1_OCTET_STRING* s = name->d.iPAddress;
            char text[INET6_ADDRSTRLEN] = "";
            const int length = ASN1_STRING_length(s);
            const int family = length == 4 ? AF_INET : length == 16 ? AF_INET6 : 0;
            if (family && inet_ntop(family, ASN1_STRING_get0_data(s), text, sizeof text)) names.emplace_back(text);
        }
    }
    if (alt) GENERAL_NAMES_free(alt);
    // Also reached when the extension holds only other kinds of entry, such as mail addresses.
    if (names.empty()) {
        X509_NAME* subject = X509_get_subject_name(cert);
        const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
        if (at >= 0) {
            const ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at));
            names.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                               static_cast<std::size_t>(ASN1_STRING_length(s)));
        }
    }
    return names;
}

// Keeps OpenSSL's verdict and notes the first failure with the certificate it
// concerns, so the log can say why in words.
int VerifyCallback(int ok, X509_STORE_CTX* store) {
    if (ok) return ok;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* refusal = ssl ? static_cast<TlsRefusal*>(SSL_get_ex_data(ssl, RefusalIndex())) : nullptr;
    // Without a record, as after Handshake has detached it, only the verdict is passed on. A
    // record already filled is kept, since the first failure is the one to report.
    if (!refusal || refusal->error != 0) return ok;
    refusal->error = X509_STORE_CTX_get_error(store);
    refusal->depth = X509_STORE_CTX_get_error_depth(store);
    if (X509* cert = X509_STORE_CTX_get_current_cert(store)) {
        refusal->subject = NameText(X509_get_subject_name(cert));
        refusal->issuer = NameText(X509_get_issuer_name(cert));
        refusal->notBefore = TimeText(X509_get0_notBefore(cert));
        refusal->notAfter = TimeText(X509_get0_notAfter(cert));
        refusal->names = CertificateNames(cert);
    }
    return ok;
}

// The reason of the last failed OpenSSL call, "" when the queue is empty;
// code gets the first error's reason number.
std::string OpenSslReason(int* code = nullptr) {
    std::string text;
    // Reads the queue to its end even after the text is found, so that no old error is blamed on a
    // later call. code is left untouched when the queue is empty, so callers set it beforehand.
    while (const unsigned long e = ERR_get_error()) {
        if (!text.empty()) continue;  // the first error names the cause
        if (code) *code = ERR_GET_REASON(e);
        const char* reason = ERR_reason_error_string(e);
        text = reason ? reason : FormatText("error %lu", e);
    }
    return text;
}

bool IsAddressLiteral(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

std::shared_ptr<CTlsContext> CTlsContext::Make(const TlsTrust& trust, CLog* log) {
    // OpenSSL writes with write(), not send(MSG_NOSIGNAL): a peer that closed
    // must fail the write, not end the program.
    static std::once_flag sigpipe;
    std::call_once(sigpipe, [] {
        struct sigaction current {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    });
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // Reading ahead fills OpenSSL's buffer with whole records in few calls.
    SSL_CTX_set_read_ahead(ctx, 1);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, VerifyCallback);
    // The system's store as OpenSSL knows it; SSL_CERT_FILE and SSL_CERT_DIR
    // take its place when set.
    SSL_CTX_set_default_verify_paths(ctx);
    ERR_clear_error();
    auto load = [&](const std::string& file, const std::string& folder) {
        if (SSL_CTX_load_verify_locations(ctx, file.empty() ? nullptr : file.c_str(),
                                          folder.empty() ? nullptr : folder.c_str()) == 1)
            return true;
        const std::string what = file.empty() ? folder : file;
        const std::string reason = OpenSslReason();
        if (log) log->AddFormatId(1669, kindError, what.c_str(), reason.c_str());
        return false;
    };
    bool complete = true;
    if (!trust.caFile.empty()) complete = load(trust.caFile, "") && complete;
    if (!trust.caFolder.empty()) complete = load("", trust.caFolder) && complete;
    // OpenSSL fills a certificate's extension cache on first use, under a lock
    // that its readers skip; handshakes on several threads then race on the
    // shared store. Filling it here, before the context is shared, leaves them
    // only reads.
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    STACK_OF(X509_OBJECT)* objects = store ? X509_STORE_get0_objects(store) : nullptr;
    for (int i = 0; objects && i < sk_X509_OBJECT_num(objects); ++i)
        if (X509* cert = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i)))
            X509_check_purpose(cert, -1, 0);
    std::shared_ptr<CTlsContext> made(new CTlsContext(ctx, trust));
    made->complete_ = complete;
    return made;
}

std::shared_ptr<CTlsContext> CTlsContext::Shared(const TlsTrust& trust, CLog* log) {
    auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    struct stat st {};
    const long long stamp = !trust.caFile.empty() && ::stat(trust.caFile.c_str(), &st) == 0
                                ? static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec
                                : 0;
    // The key holds what selects the trust. The file's modification time, in nanoseconds, is part
    // of it, so an edited CA file gets a new context; 2 s and 5 ns give 2000000005. No file, or
    // one that stat cannot reach, gives 0.
    const std::string key = trust.caFile + '\n' + trust.caFolder + '\n' + std::to_string(stamp) + '\n' +
                            env(X509_get_default_cert_file_env()) + '\n' + env(X509_get_default_cert_dir_env());
    constexpr std::size_t kKept = 4;  // the most recently used trusts
    static std::mutex mutex;
    static std::vector<std::pair<std::string, std::shared_ptr<CTlsContext>>> kept;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->first != key) continue;
            // Copied before erase destroys the entry. Putting it back at the end keeps the list
            // ordered from least to most recently used.
            auto found = it->second;
            kept.erase(it);
            kept.emplace_back(key, found);
            return found;
        }
    }
    // Built without the lock, so that reading certificates does not hold up other threads'
    // look-ups.
    std::shared_ptr<CTlsContext> made = Make(trust, log);
    // A trust that could not be read whole is made again, so that each
    // download says so in its log.
    if (!made || !made->complete_) return made;
    std::lock_guard<std::mutex> lock(mutex);
    kept.emplace_back(key, made);
    // The front is the entry unused for longest: with A, B, C, D kept, a use of A gives B, C, D,
    // A, and adding E then drops B.
    if (kept.size() > kKept) kept.erase(kept.begin());
    return made;
}

// Gives up one reference; SSL objects made from the context hold their own.
CTlsContext::~CTlsContext() { SSL_CTX_free(ctx_); }

CTlsTransport::CTlsTransport(std::shared_ptr<CTlsContext> context, int sock, SocketWaiter wait)
    : context_(std::move(context)), sock_(sock), savedFlags_(::fcntl(sock, F_GETFL)), wait_(std::move(wait)) {
    // Non-blocking, so that no OpenSSL call waits where the session cannot
    // see the stop event or the time-out.
    if (savedFlags_ != -1) ::fcntl(sock_, F_SETFL, savedFlags_ | O_NONBLOCK);
    // A failure here leaves ssl_ null, which Handshake reports and the other methods check for.
    ssl_ = SSL_new(context_->Get());
    if (ssl_) SSL_set_fd(ssl_, sock_);
}

// SSL_free leaves the descriptor open, as SSL_set_fd does not take ownership. The socket must
// still be open here, or the flags could be put on another descriptor that got the same number.
CTlsTransport::~CTlsTransport() {
    if (ssl_) SSL_free(ssl_);
    if (savedFlags_ != -1) ::fcntl(sock_, F_SETFL, savedFlags_);
}

void CTlsTransport::Rebind(SocketWaiter wait) {
    wait_ = std::move(wait);
    waitEnded_ = false;
    closedByPeer_ = false;
    failure_.clear();
}

// Sorts out a call that did not succeed: 1 means the socket is ready and the same call is to be
// repeated, 0 that the peer ended TLS properly, -1 that it failed with the socket error set.
// SSL_get_error also looks at the thread's error queue and errno, so both must be cleared before
// the OpenSSL call and left alone until here.
int CTlsTransport::AfterCall(int r) {
    const int error = SSL_get_error(ssl_, r);
    switch (error) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        // The direction comes from OpenSSL, not from the caller: a handshake step may need either,
        // and even a read can have to write first.
        if (wait_(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT)) return 1;
        waitEnded_ = true;
        SetLastSocketError(ETIMEDOUT);
        return -1;
    case SSL_ERROR_ZERO_RETURN:
        return 0;
    case SSL_ERROR_SYSCALL:
        // errno was zeroed before the call, so a value here belongs to it. Zero means the stream
        // ended without a system error, which is handled as a close below.
        if (errno != 0) {
            SetLastSocketError(errno);
            ERR_clear_error();
            return -1;
        }
        [[fallthrough]];
    default: {
        // A close without close_notify is reported here: the data may be cut.
        int code = 0;
        const std::string reason = OpenSslReason(&code);
        closedByPeer_ = reason.empty() || code == SSL_R_UNEXPECTED_EOF_WHILE_READING;
        failure_ = reason.empty() ? LoadText(1676) : reason;
        SetLastSocketError(EPROTO);
        return -1;
    }
    }
}

CTlsTransport::Result CTlsTransport::Handshake(const std::string& host) {
    failure_.clear();
    if (!ssl_) {
        failure_ = OpenSslReason();
        SetLastSocketError(ENOMEM);
        return Result::Failed;
    }
    TlsRefusal refusal;
    // Must be attached before SSL_connect, which runs the verify callback.
    SSL_set_ex_data(ssl_, RefusalIndex(), &refusal);
    // "*.example.com" may still match, but "w*.example.com" may not.
    SSL_set_hostflags(ssl_, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (IsAddressLiteral(host)) {
        // No SNI for an address (RFC 6066); the certificate must name it.
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str());
    } else {
        // The first call tells the server which certificate to present, the second makes
        // verification compare that certificate with host. Neither does the other's work.
        SSL_set_tlsext_host_name(ssl_, host.c_str());
        SSL_set1_host(ssl_, host.c_str());
    }
    Result result = Result::Ok;
    for (;;) {
        ERR_clear_error();
        errno = 0;
        const int r = SSL_connect(ssl_);
        if (r == 1) break;
        const int next = AfterCall(r);
        if (next == 1) continue;
        result = Result::Failed;
        // Checked first because AfterCall has already stored OpenSSL's general reason; the text
        // from the record says more and replaces it.
        if (refusal.error != 0) {
            failure_ = TlsRefusalText(refusal, host);
            result = Result::Refused;
        } else if (SSL_get_verify_result(ssl_) != X509_V_OK) {
            // The callback recorded nothing, so only the error code is known and the record's
            // names and dates stay empty.
            refusal.error = static_cast<int>(SSL_get_verify_result(ssl_));
            failure_ = TlsRefusalText(refusal, host);
            result = Result::Refused;
        } else if (waitEnded_) {
            result = Result::Stopped;  // the session's wait ended it (stop or time-out)
        } else if (failure_.empty() && next == 0) {
            // An orderly close sets neither a text nor a socket error, so the text is supplied
            // here for the session to log.
            failure_ = LoadText(1676);
        }
        break;
    }
    // The record lives on this stack frame, so the pointer must be gone before returning.
    SSL_set_ex_data(ssl_, RefusalIndex(), nullptr);
    return result;
}

// Returns the bytes delivered, 0 at the end of the stream or for size 0, and -1 on failure. It
// waits only while it has nothing to hand out. With 40000 asked and records of 16384 and 3616
// bytes waiting, it collects both and returns 20000 when OpenSSL wants more input.
int CTlsTransport::Receive(char* buffer, int size, bool peek) {
    if (!ssl_ || size <= 0) return size == 0 ? 0 : -1;
    std::size_t total = 0;
    for (;;) {
        ERR_clear_error();
        errno = 0;
        std::size_t n = 0;
        const int r = peek ? SSL_peek_ex(ssl_, buffer, static_cast<std::size_t>(size), &n)
                           : SSL_read_ex(ssl_, buffer + total, static_cast<std::size_t>(size) - total, &n);
        if (r == 1) {
            // A peek does not advance, so repeating it would show the same bytes; one successful
            // call has to do, even if it gives fewer than size.
            if (peek) return static_cast<int>(n);
            total += n;
            // A record is at most 16 KB: take what else is already there, as
            // a plain receive takes all that the socket holds.
            if (total >= static_cast<std::size_t>(size)) return static_cast<int>(total);
            continue;
        }
        const int error = SSL_get_error(ssl_, r);
        if (total > 0 && (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_ZERO_RETURN))
            return static_cast<int>(total);
        const int next = AfterCall(r);
        if (next == 1) continue;
        // These bytes have already been taken out of OpenSSL and would be lost if the failure were
        // returned instead.
        if (total > 0) return static_cast<int>(total);
        return next;
    }
}

// Partial writes are not enabled on the context, so SSL_write_ex succeeds only once all of data is
// written. A retry must pass the same data and length, which is why the loop never advances them.
int CTlsTransport::SendAll(const char* data, int length) {
    if (!ssl_) return -1;
    if (length <= 0) return 0;
    for (;;) {
        ERR_clear_error();
        errno = 0;
        std::size_t n = 0;
        const int r = SSL_write_ex(ssl_, data, static_cast<std::size_t>(length), &n);
        if (r == 1) return static_cast<int>(n);
        const int next = AfterCall(r);
        if (next == 1) continue;
        // AfterCall sets no error for an orderly close, but a send that cannot finish needs one.
        if (next == 0) SetLastSocketError(EPIPE);
        return -1;
    }
}

// Because of reading ahead, bytes may sit in OpenSSL's buffers while a poll of the socket shows
// nothing. The answer also counts records not yet decrypted, so true does not promise that a read
// yields data.
bool CTlsTransport::Pending() const { return ssl_ && SSL_has_pending(ssl_) == 1; }

// Gives, for example, "TLSv1.3 TLS_AES_256_GCM_SHA384"; the values are settled only after a
// successful handshake.
std::string CTlsTransport::Description() const {
    if (!ssl_) return {};
    return std::string(SSL_get_version(ssl_)) + " " + SSL_get_cipher_name(ssl_);
}
