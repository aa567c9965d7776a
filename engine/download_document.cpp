#include "engine/download_document.h"

#include <mutex>
#include <shared_mutex>

namespace {
// Readers may nest (a call into the document that creates a download asks
// again); glibc's rwlock prefers readers, so a nested read never waits.
std::shared_mutex g_guard;
IDownloadDocument* g_document = nullptr;
}  // namespace

DocumentRef::DocumentRef() {
    g_guard.lock_shared();
    document_ = g_document;
}

DocumentRef::~DocumentRef() { g_guard.unlock_shared(); }

void SetDownloadDocument(IDownloadDocument* document) {
    std::unique_lock<std::shared_mutex> lock(g_guard);
    g_document = document;
}

ProgramSettings ProgramWideProgram() {
    DocumentRef doc;
    return doc ? doc->GetProgramSettings() : ProgramSettings{};
}

ColumnSettings ProgramWideColumns() {
    DocumentRef doc;
    return doc ? doc->GetColumnSettings() : ColumnSettings{};
}
