#include "engine/pieces/piece_download.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/download_record.h"
#include "engine/engine_context.h"
#include "engine/pieces/part_file.h"
#include "engine/pieces/piece_plan.h"
#include "engine/rollback.h"
#include "engine/validator.h"
#include "engine/worker.h"
#include "engine/pieces/piece_checks.h"
#include "engine/pieces/piece_mirrors.h"
#include "engine/piece_sums.h"
#include "net/session.h"
#include "platform/event.h"
#include "text/text.h"

namespace {

constexpr auto kMapInterval = std::chrono::milliseconds(500);  // between two map writes
constexpr auto kTick = std::chrono::milliseconds(100);

// How one connection's run ended.
enum class Ending { Running, Idle, Failed, Refused, Stopped };

struct Slot {
    std::thread thread;
    Ending ending = Ending::Running;
    bool alive = false;     // a thread runs for it
    bool retired = false;   // the server would not have another connection
    std::chrono::steady_clock::time_point restartAt{};
    bool restartDue = false;
    std::unique_ptr<CPieceSource> source;  // used by its thread alone
};

}  // namespace

// Everything the connections share; the lock guards the plan and the slots.
struct PieceShared {
    CWorker& run;
    const CDownloadRecord& record;
    const std::string& url;
    CPartFile part;
    std::int64_t total;
    std::string validator;
    std::int64_t holdBack = 0;  // bytes a proxy's error page may take (rollback)
    bool smartRollback = false;
    std::string proxyError;
    // Ends every connection's waits: set for the user's stop and when the
    // run fails for good.
    platform::Event stop;

    std::mutex mutex;
    std::condition_variable changed;
    CPiecePlan plan;
    std::vector<Slot> slots;
    // Read by every thread without the lock.
    std::atomic<bool> writeFailed{false};
    int writeError = 0;  // the lock
    // An answer showed that the server has another version of the file now.
    std::atomic<bool> otherVersion{false};
    // Made before the connections start.
    std::unique_ptr<CPieceChecks> checks;

    PieceShared(CWorker& r, const std::string& u, const std::string& finalPath, std::int64_t t, const std::string& v,
                std::int64_t minPiece)
        : run(r), record(r.Record()), url(u), part(finalPath), total(t), validator(v),
          plan(t, minPiece) {}

    bool Finished() {
        std::lock_guard<std::mutex> lock(mutex);
        return plan.Complete();
    }
};

namespace {

// A piece that has another sum than the Metalink's: logged, cut from the
// plan to be fetched again, and its source is left for another mirror. True
// when there was one.
bool FetchAgain(PieceShared& s, CPieceSource& source, const CPieceChecks::Bad& bad) {
    if (bad.index < 0) return false;
    s.run.Log().AddFormatId(1806, kindError, static_cast<long long>(bad.index), static_cast<long long>(bad.range.begin),
                            static_cast<long long>(bad.range.end - 1), HashAlgorithmTitle(s.checks->PieceAlgorithm()));
    source.Distrust();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.plan.Forget(bad.range);
    s.changed.notify_all();
    return true;
}

// One connection: takes pieces and fetches them through its source until
// nothing is left to take, a failure or a stop. held, when not -1, is the
// piece at byte 0 whose transfer the source holds open already.
void RunConnection(PieceShared& s, int conn, int held) {
    CLog& log = s.run.Log();
    CPieceSource& source = *s.slots[static_cast<std::size_t>(conn)].source;
    std::vector<char> buffer;
    Ending ending = Ending::Idle;
    bool anyData = false;
    for (;;) {
        if (s.stop.IsSet()) {
            ending = Ending::Stopped;
            break;
        }
        int piece = -1;
        std::int64_t from = 0, to = 0;
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            piece = held >= 0 ? held : s.plan.Take(conn);
            held = -1;
            if (piece < 0) {
                if (s.writeFailed) break;
                if (s.plan.Complete()) {
                    lock.unlock();
                    // Pieces of the part file that no block of this run completed.
                    if (FetchAgain(s, source, s.checks->CheckDone())) ending = Ending::Failed;
                    break;
                }
                // Another connection's piece may come free (it failed).
                s.changed.wait_for(lock, kTick);
                continue;
            }
            from = s.plan.At(piece).next;
            to = s.plan.At(piece).end;
        }
        std::string why;
        const CPieceSource::Start start = source.Begin(from, to, why);
        if (start != CPieceSource::Start::Ok) {
            if (s.stop.IsSet()) {
                ending = Ending::Stopped;
            } else if (start == CPieceSource::Start::OtherVersion) {
                s.otherVersion = true;
                ending = Ending::Stopped;
            } else {
                const bool refused = start == CPieceSource::Start::Refused && !anyData;
                log.AddFormatId(refused ? 1743 : 1742, refused ? kindInfo : kindError, conn + 1, why.c_str());
                ending = refused ? Ending::Refused : Ending::Failed;
            }
            std::lock_guard<std::mutex> lock(s.mutex);
            s.plan.Release(piece);
            break;
        }
        log.AddFormatId(1741, kindInfo, conn + 1, static_cast<long long>(from), static_cast<long long>(to - 1));
    CDownloadRecord::FitReadBuffer(buffer, s.record.GetGeneral());
        std::int64_t fetched = 0;  // bytes of this answer written
        bool failed = false;
        bool badPiece = false;
        for (;;) {
            std::int64_t next = 0, end = 0;
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                next = s.plan.At(piece).next;
                end = s.plan.At(piece).end;
            }
            if (next >= end) break;  // done, or the rest was taken over
            const int want = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), end - next));
            int got = 0;
            if (!source.Read(buffer.data(), want, got, why)) {
                failed = true;
                break;
            }
            s.run.Writes().NoteReceive();
            if (s.run.Killed() || s.stop.IsSet()) break;
            {
                // The end may have moved down while the block came; what is
                // written now is this piece's until it is on disk.
                std::lock_guard<std::mutex> lock(s.mutex);
                got = static_cast<int>(s.plan.Reserve(piece, got));
            }
            if (got > 0 && !s.part.WriteAt(next, buffer.data(), static_cast<std::size_t>(got))) {
                std::lock_guard<std::mutex> lock(s.mutex);
                s.writeFailed = true;
                s.writeError = errno;
                s.plan.Release(piece);
                ending = Ending::Failed;
                s.changed.notify_all();
                break;
            }
            anyData = true;
            fetched += got;
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                s.plan.Advance(piece, got);
            }
            if (s.checks->Wanted() && got > 0 &&
                FetchAgain(s, source, s.checks->Written(next, buffer.data(), static_cast<std::size_t>(got)))) {
                badPiece = true;
                break;
            }
        }
        if (s.writeFailed) break;
        if (s.run.Killed() || s.stop.IsSet()) {
            ending = Ending::Stopped;
            std::lock_guard<std::mutex> lock(s.mutex);
            s.plan.Release(piece);
            break;
        }
        if (failed) log.AddFormatId(1742, kindError, conn + 1, why.c_str());
        source.End();
        if (badPiece) {
            // An attempt of the download, as with one connection.
            std::lock_guard<std::mutex> lock(s.mutex);
            s.plan.Release(piece);
            ending = Ending::Failed;
            break;
        }
        if (!failed) continue;
        std::int64_t cut = 0;
        if (s.holdBack > 0 && fetched > 0) {
            // A proxy's error page may end this connection's data.
            cut = std::min(s.holdBack, fetched);
            std::int64_t next = 0;
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                next = s.plan.At(piece).next;
            }
            std::string tail;
            if (s.smartRollback && s.part.ReadAt(next - cut, static_cast<std::size_t>(cut), tail)) {
                const std::int64_t found = SmartRollbackCut(tail, s.proxyError);
                if (found >= 0) cut = found;
            }
            if (cut > 0) log.AddFormatId(1047, kindInfo, static_cast<long long>(cut));
        }
        std::lock_guard<std::mutex> lock(s.mutex);
        s.plan.Retreat(piece, cut);
        s.plan.Release(piece);
        ending = Ending::Failed;
        break;
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.slots[static_cast<std::size_t>(conn)].ending = ending;
    s.slots[static_cast<std::size_t>(conn)].alive = false;
    s.changed.notify_all();
}

}  // namespace

namespace {

// The sum of the whole file, when the download wants one, takes the bytes
// of the part file in their order.
// The settings of a new connection's session: the run's time-out and
// traffic allowance, no log of its own, the pieces' stop event.
SessionSettings SessionOf(CWorker& run, int timeoutSeconds, platform::Event& stop) {
    SessionSettings settings = run.SessionFor(timeoutSeconds);
    settings.log = nullptr;
    settings.stopEvent = &stop;
    return settings;
}

CPieceChecks::InOrder FileHashOf(CWorker& run) {
    if (!run.Writes().ChecksumWanted()) return {};
    return [&run](const char* data, std::size_t count, std::int64_t before) {
        run.Writes().HashPieceBytes(data, count, before);
    };
}

}  // namespace

CPieceDownload::CPieceDownload(CWorker& run, std::string url, Prepare prepare)
    : run_(run), url_(std::move(url)), prepare_(std::move(prepare)) {}

CPieceDownload::Result CPieceDownload::Run(CHttp& first, std::int64_t total, const std::string& validator,
                                           int connections, std::int64_t minPiece) {
    // The mirror fetched now first, then the others by priority.
    std::vector<std::string> urls{url_};
    for (const std::string& mirror : run_.Record().MirrorUrls())
        if (mirror != url_) urls.push_back(mirror);
    CPieceMirrors mirrors(std::move(urls));
    std::unique_ptr<CHttpPieceSource::Context> context;
    return Run(total, validator, connections, minPiece, [&](int conn, platform::Event& stop) {
        if (!context)
            context.reset(new CHttpPieceSource::Context{run_.Log(), mirrors, prepare_, validator, total,
                                                        SessionOf(run_, run_.Record().GetHttp().HttpTimeout, stop)});
        return std::make_unique<CHttpPieceSource>(*context, conn, conn == 0 ? &first : nullptr);
    });
}

CPieceDownload::Result CPieceDownload::RunFtp(CFtp& first, std::int64_t total, int connections, std::int64_t minPiece,
                                              CFtpPieceSource::Login login, const std::string& fileName) {
    std::unique_ptr<CFtpPieceSource::Context> context;
    const FtpSettings ftp = run_.Record().GetFtp();
    return Run(total, std::string(), connections, minPiece, [&](int conn, platform::Event& stop) {
        if (!context)
            context.reset(new CFtpPieceSource::Context{login, fileName, total, SessionOf(run_, ftp.FtpTimeOut, stop),
                                                       !ftp.NotSendQuit});
        return std::make_unique<CFtpPieceSource>(*context, conn == 0 ? &first : nullptr);
    });
}

CPieceDownload::Result CPieceDownload::Run(std::int64_t total, const std::string& validator, int connections,
                                           std::int64_t minPiece, const MakeSource& make) {
    const CDownloadRecord& record = run_.Record();
    CLog& log = run_.Log();
    const std::string finalPath = run_.Writes().BeginPieces();
    if (finalPath.empty()) return Result::Fatal;
    PieceShared s(run_, url_, finalPath, total, validator, minPiece);
    std::vector<ByteRange> done;
    if (!s.part.Open(total, validator, done)) {
        run_.ReportError(0, "CreateFile");
        return Result::Fatal;
    }
    s.plan = CPiecePlan(total, minPiece, done);
    s.plan.Split(connections);
    const std::string partName = s.part.Data().substr(s.part.Data().rfind('/') + 1);
    log.AddFormatId(1740, kindInfo, connections, partName.c_str());
    if (!done.empty()) log.AddFormatId(1744, kindInfo, static_cast<long long>(s.plan.DoneBytes()));
    const ProxySettings proxy = record.GetProxy();
    const int scheme = record.GetParsedUrl().scheme;
    // As with one connection: only a plain HTTP or FTP address through a
    // proxy can carry the proxy's own error page in its data.
    if ((scheme == CUrl::kFtp && proxy.UseFtpProxy) || (scheme == CUrl::kHttp && proxy.UseHttpProxy)) {
        s.holdBack = std::max(proxy.Rollback, 0);
        s.smartRollback = proxy.SmartRollback != 0;
        s.proxyError = proxy.ProxyError;
    }
    PieceSums sums;
    if (!ParsePieceSums(record.GetUrlSettings().Pieces, sums)) sums = PieceSums{};
    s.checks = std::make_unique<CPieceChecks>(
        sums, total, FileHashOf(run_), s.part,
        [&s](std::int64_t at) {
            std::lock_guard<std::mutex> lock(s.mutex);
            return s.plan.DoneFrom(at, s.holdBack);
        },
        s.holdBack == 0);
    if (!done.empty()) {
        // The pieces an earlier run left are checked once, before any
        // connection builds on them; the whole sum takes their prefix.
        for (CPieceChecks::Bad bad; (bad = s.checks->CheckDone()).index >= 0;) {
            log.AddFormatId(1806, kindError, static_cast<long long>(bad.index), static_cast<long long>(bad.range.begin),
                            static_cast<long long>(bad.range.end - 1), HashAlgorithmTitle(sums.algorithm));
            s.plan.Forget(bad.range);
        }
        s.checks->CatchUp();
    }
    run_.Writes().SetPieceProgress(s.plan.DoneBytes());
    s.slots.resize(static_cast<std::size_t>(connections));
    for (int c = 0; c < connections; ++c) s.slots[static_cast<std::size_t>(c)].source = make(c, s.stop);
    CPieceSource& firstSource = *s.slots[0].source;
    // A transfer from byte 0 that the first source holds is read for the
    // piece there, unless its first bytes are on disk already.
    if (!done.empty()) firstSource.DropStart();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        const int firstPiece = firstSource.HoldsStart() ? s.plan.Take(0) : -1;
        for (int c = 0; c < connections; ++c) {
            Slot& slot = s.slots[static_cast<std::size_t>(c)];
            slot.alive = true;
            slot.thread = std::thread(RunConnection, std::ref(s), c, c == 0 ? firstPiece : -1);
        }
    }
    run_.SetState(kStateDownload);

    Result result = Result::Ok;
    std::int64_t saved = -1;
    auto lastSave = std::chrono::steady_clock::now();
    auto saveMap = [&] {
        PartMap map{total, validator, {}};
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            map.done = s.plan.Done(s.holdBack);
        }
        std::int64_t bytes = 0;
        for (const ByteRange& r : map.done) bytes += r.Size();
        if (bytes == saved || run_.Killed()) return;
        // The data the map names was written before this call: synced first.
        if (s.part.SaveMap(map)) saved = bytes;
        lastSave = std::chrono::steady_clock::now();
    };
    for (;;) {
        bool anyAlive = false;
        bool anyWaiting = false;
        bool complete = false;
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            s.changed.wait_for(lock, kTick);
            complete = s.plan.Complete();
            const auto now = std::chrono::steady_clock::now();
            int working = 0;
            for (const Slot& slot : s.slots) working += slot.alive;
            for (std::size_t c = 0; c < s.slots.size(); ++c) {
                Slot& slot = s.slots[c];
                if (!slot.alive && slot.thread.joinable()) {
                    slot.thread.join();
                    const Ending ending = slot.ending;
                    slot.ending = Ending::Running;
                    if (ending == Ending::Refused && working > 0) {
                        // Goes on with the connections the server allows.
                        slot.retired = true;
                    } else if ((ending == Ending::Failed || ending == Ending::Refused) && !complete &&
                               !run_.StopRequested() && !s.writeFailed) {
                        lock.unlock();
                        const bool again = run_.NextAttemptAllowed() != 0;
                        if (again) {
                            const int attempt = record.GetAttempt() + 1;
                            run_.Writes().SetAttempt(attempt);
                            const int delay = record.GetGeneral().TryDelay;
                            if (delay > 0) log.AddFormatId(1046, kindInfo, delay);
                            log.AddFormatId(1016, kindInfo, url_.c_str(), attempt);
                            slot.restartAt = now + std::chrono::seconds(std::max(delay, 0));
                        }
                        lock.lock();
                        slot.restartDue = again;
                        if (!again) result = Result::Fatal;
                    }
                }
                if (slot.restartDue && now >= slot.restartAt && result == Result::Ok && !run_.StopRequested()) {
                    slot.restartDue = false;
                    slot.alive = true;
                    slot.thread = std::thread(RunConnection, std::ref(s), static_cast<int>(c), -1);
                }
                anyAlive = anyAlive || slot.alive;
                anyWaiting = anyWaiting || slot.restartDue;
            }
        }
        if (std::chrono::steady_clock::now() - lastSave >= kMapInterval) saveMap();
        run_.Writes().SetPieceProgress([&] {
            std::lock_guard<std::mutex> lock(s.mutex);
            return s.plan.DoneBytes();
        }());
        const bool ending = result == Result::Fatal || s.writeFailed || s.otherVersion || run_.StopRequested();
        if (ending) s.stop.Set();
        if (!anyAlive && (!anyWaiting || ending)) break;
    }
    for (Slot& slot : s.slots) {
        if (slot.thread.joinable()) slot.thread.join();
        slot.source.reset();
    }
    if (run_.Killed()) return Result::Stopped;
    if (s.writeFailed) {
        errno = s.writeError;
        run_.ReportError(0, "LocalFileWrite");
        saveMap();
        return Result::Fatal;
    }
    if (s.otherVersion && !run_.StopRequested()) {
        // Started over by the next attempt: its answer names the new version,
        // which the map is not of.
        s.part.Remove();
        return Result::OtherVersion;
    }
    if (!s.Finished()) {
        saveMap();
        if (result == Result::Fatal) return result;
        return Result::Stopped;
    }
    s.checks->CatchUp();
    if (!s.part.Finish()) {
        run_.ReportError(0, "MoveFile");
        return Result::Fatal;
    }
    if (!run_.Writes().EndPieces(total)) return Result::Fatal;
    return Result::Ok;
}
