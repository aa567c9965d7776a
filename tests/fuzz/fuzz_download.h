#pragma once
// A whole download run in the target's process: a queue document with the
// settings the input picks, a private home and folder, the file the server
// means to send, and the checks that every such run must pass.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>

#include "engine/download.h"
#include "engine/download_document.h"
#include "engine/user_interface.h"
#include "net/traffic.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_scratch.h"

class FuzzDocument : public IDownloadDocument {
public:
    GeneralSettings GetGeneralSettings() const override { return general; }
    UrlSettings GetUrlSettings() const override { return url; }
    FtpSettings GetFtpSettings() const override { return ftp; }
    ProxySettings GetProxySettings() const override { return proxy; }
    HttpSettings GetHttpSettings() const override { return http; }
    ProgramSettings GetProgramSettings() const override { return program; }
    LogSettings GetLogSettings() const override { return log; }
    ColumnSettings GetColumnSettings() const override { return columns; }
    bool CanStart() const override { return true; }
    int GetActiveCount() const override { return 0; }
    void SetModifiedFlag(int) override {}
    int NewDownload(CDownload* d) override {
        delete d;  // no children: the targets fetch single files
        return 0;
    }
    // Set before a run only, while no worker reads them.
    GeneralSettings general;
    UrlSettings url;
    FtpSettings ftp;
    ProxySettings proxy;
    HttpSettings http;
    ProgramSettings program;
    LogSettings log;
    ColumnSettings columns;
};

// Headless, and tells the target of every row notice: a run's last one comes
// after its worker let go of the download.
class FuzzUi : public HeadlessUserInterface {
public:
    bool PostDownloadUpdate(DownloadId, bool) override {
        std::lock_guard<std::mutex> lock(mutex);
        changed.notify_all();
        return true;
    }
    std::mutex mutex;
    std::condition_variable changed;
};

inline FuzzUi& TheFuzzUi() {
    static FuzzUi* ui = new FuzzUi;  // lives as long as the process
    return *ui;
}

// The process-wide pieces, made once: home, store and document.
inline FuzzDocument& FuzzDownloadSetup() {
    static FuzzDocument* doc = [] {
        const std::string home = FuzzScratchDir();
        ::setenv("HALVO_HOME", (home + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        SetTrafficAllowance(-1);
        auto* d = new FuzzDocument;  // lives as long as the process
        d->program.DisableSounds = 1;
        d->general.TryDelay = 0;
        d->general.AutoRestart = 1;
        d->general.SetTime = 0;
        d->log.MaxLogLines = 100000;
        d->http.HttpTimeout = 5;  // only a fault waits: every wait is answered
        d->ftp.FtpTimeOut = 5;
        SetDownloadDocument(d);
        SetUserInterface(&TheFuzzUi());
        return d;
    }();
    return *doc;
}

// The folder of the local files, emptied.
inline std::string FreshDownloadFolder() {
    const std::string folder = FuzzScratchDir() + "/files/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// BlockSize of the input: the sizes around the gather buffer and the extremes.
inline int FuzzBlockSize(std::uint8_t b) {
    static constexpr int kSizes[] = {32, 1000, 4096, 65536, 131071, 131072, 262144, 400000, 650000};
    return kSizes[b % (sizeof kSizes / sizeof kSizes[0])];
}

// size bytes that differ from place to place, so that a byte at the wrong
// offset shows.
inline std::string FuzzFileBytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    std::minstd_rand random(seed | 1);
    for (char& c : bytes) c = static_cast<char>(random() >> 7);
    return bytes;
}

inline std::string ReadWhole(const std::string& path, bool& exists) {
    std::ifstream in(path, std::ios::binary);
    exists = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs d to its end and checks what every run of a truthful server gives: the
// local file only ever holds the server's file from its start (bytes at their
// own offsets), and a run that ends Ok leaves exactly that file.
inline void RunAndCheck(CDownload& d, const std::string& file) {
    FUZZ_CHECK(d.Start());
    {
        FuzzUi& ui = TheFuzzUi();
        std::unique_lock<std::mutex> lock(ui.mutex);
        // The worker lets go of the record after the row's last notice, and
        // nothing is told then: look again every few milliseconds as well.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (d.Record().IsActive() && std::chrono::steady_clock::now() < deadline)
            ui.changed.wait_for(lock, std::chrono::milliseconds(5));
        FUZZ_CHECK(!d.Record().IsActive());
    }
    bool exists = false;
    const std::string local = ReadWhole(d.GetLocalFileName(), exists);
    if (std::getenv("HALVO_FUZZ_VERBOSE")) {  // the run's log, to follow a finding
        CDownloadLog& log = d.Record().Log();
        std::lock_guard<CLog> lock(log);
        for (int i = 0; i < log.GetCount(); ++i) std::fprintf(stderr, "| %s\n", log.GetLine(i)->text.c_str());
        std::fprintf(stderr, "state %d, %zu of %zu bytes\n", d.GetState(), local.size(), file.size());
    }
    if (local.size() > file.size() || file.compare(0, local.size(), local) != 0) {
        std::fprintf(stderr, "local file of %zu bytes is not the start of the server's %zu\n", local.size(),
                     file.size());
        FUZZ_CHECK(false);
    }
    if (d.GetState() == kStateOk) {
        if ((!exists && !file.empty()) || local.size() != file.size())
            std::fprintf(stderr, "Ok with %zu of %zu bytes\n", local.size(), file.size());
        FUZZ_CHECK((exists || file.empty()) && local.size() == file.size());
    }
}
