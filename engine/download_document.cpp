#include "engine/download_document.h"

#include <atomic>

#include "engine/download.h"

namespace {
platform::ServiceSlot<IDownloadDocument>& Slot() {
    static platform::ServiceSlot<IDownloadDocument> slot;
    return slot;
}

std::atomic<std::uint64_t> g_settingsGeneration{0};
}  // namespace

std::uint64_t SettingsGeneration() { return g_settingsGeneration.load(); }
void NoteSettingsChanged() { g_settingsGeneration.fetch_add(1); }

DocumentRef::DocumentRef() : ref_(Slot()), document_(ref_.Get()) {}

DocumentRef::~DocumentRef() = default;

void SetDownloadDocument(IDownloadDocument* document) {
    Slot().Set(document);
    NoteSettingsChanged();
}

ProgramSettings ProgramWideProgram() {
    DocumentRef doc;
    return doc ? doc->GetProgramSettings() : ProgramSettings{};
}

ColumnSettings ProgramWideColumns() {
    DocumentRef doc;
    return doc ? doc->GetColumnSettings() : ColumnSettings{};
}

std::vector<std::unique_ptr<CDownload>> IDownloadDocument::MetalinkDownloads(std::string_view, const CDownloadRecord&,
                                                                             CLog&) const {
    return {};
}
