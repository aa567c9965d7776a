#include "engine/download_document.h"

#include <atomic>

namespace {
std::atomic<IDownloadDocument*> g_document{nullptr};
}

IDownloadDocument* GetDownloadDocument() { return g_document.load(); }

void SetDownloadDocument(IDownloadDocument* document) { g_document.store(document); }

ProgramSettings ProgramWideProgram() {
    IDownloadDocument* doc = GetDownloadDocument();
    return doc ? doc->GetProgramSettings() : ProgramSettings{};
}

ColumnSettings ProgramWideColumns() {
    IDownloadDocument* doc = GetDownloadDocument();
    return doc ? doc->GetColumnSettings() : ColumnSettings{};
}
