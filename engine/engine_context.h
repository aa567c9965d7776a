#pragma once
// What the downloads of one engine share: the traffic limiter their sessions
// drain, the count of running workers and of live worker threads, the rounds
// of row update notices, and the services a run calls: the document, the user
// interface and the sound player. A record hands its context to its worker at
// launch, and the worker to its sessions, so nothing of a run is found in
// globals; the program has one context (ProgramEngine), and a test or a
// second engine may make its own.
//
// The services sit in slots (platform/service_slot.h): a run holds a
// reference while it calls one (DocumentRef, UserInterfaceRef), and a service
// that goes is taken out only once no reference to it is held, so a worker
// that was cut loose never calls into one that has gone. Taking a reference
// takes no lock.

#include <atomic>
#include <cstdint>
#include <memory>

#include "net/traffic.h"
#include "platform/service_slot.h"

class CSharedGroups;
class IDownloadDocument;
class ISoundPlayer;
class IUserInterface;

class CEngineContext {
public:
    // traffic: the limiter of this engine's sessions (not owned).
    explicit CEngineContext(CTrafficLimiter& traffic);
    ~CEngineContext();
    CEngineContext(const CEngineContext&) = delete;
    CEngineContext& operator=(const CEngineContext&) = delete;

    CTrafficLimiter& Traffic() const { return traffic_; }
    // The groups its downloads share (engine/download_settings.h).
    CSharedGroups& Groups() const { return *groups_; }
    // Workers started and not yet ended or killed: kept as a number, so that
    // asking costs nothing however long the queue.
    int Running() const { return running_.load(); }
    void CountRunning(int delta);
    // How many workers have started: a download that started and ended
    // between two looks at Running still moves it on.
    std::uint64_t Started() const { return started_.load(); }
    // Rounds of row update notices. A download whose notice its row refused
    // posts no more until the next round, so a transfer's blocks cost no
    // look-up of a row that takes no notice; a round begins when a row may
    // take notices again (a budget given) or a change of its would be seen
    // (a row painted).
    std::uint64_t NoticeRound() const { return noticeRound_.load(std::memory_order_relaxed); }
    void BeginNoticeRound() { noticeRound_.fetch_add(1); }

    // The services of this engine's runs (set by their owners; null none).
    platform::ServiceSlot<IDownloadDocument>& DocumentSlot() { return document_; }
    platform::ServiceSlot<IUserInterface>& UserInterfaceSlot() { return userInterface_; }
    platform::ServiceSlot<ISoundPlayer>& SoundSlot() { return sounds_; }

    // Worker threads started and not yet at their last step, killed ones too.
    // A thread holds the count it is counted in, so one that outlives its
    // engine still has it.
    int ThreadsAlive() const { return threadsAlive_->load(); }
    std::shared_ptr<std::atomic<int>> ThreadCount() const { return threadsAlive_; }

private:
    CTrafficLimiter& traffic_;
    const std::unique_ptr<CSharedGroups> groups_;
    std::atomic<int> running_{0};
    std::atomic<std::uint64_t> started_{0};
    std::atomic<std::uint64_t> noticeRound_{1};  // 0 is no round: a record holds none back at first
    platform::ServiceSlot<IDownloadDocument> document_;
    platform::ServiceSlot<IUserInterface> userInterface_;
    platform::ServiceSlot<ISoundPlayer> sounds_;
    const std::shared_ptr<std::atomic<int>> threadsAlive_ = std::make_shared<std::atomic<int>>(0);
};

// The program's engine, on the program's traffic limiter.
CEngineContext& ProgramEngine();
