/*
 * Connects an engine to its queue document through the engine's slot, and counts settings changes
 * so that workers can tell when their copies are stale.
 */
#include "engine/download_document.h"

#include <atomic>

#include "engine/download.h"
#include "engine/engine_context.h"

namespace {
std::atomic<std::uint64_t> g_settingsGeneration{0};
}  // namespace

std::uint64_t SettingsGeneration() { return g_settingsGeneration.load(); }
void NoteSettingsChanged() { g_settingsGeneration.fetch_add(1); }

DocumentRef::DocumentRef() : DocumentRef(ProgramEngine()) {}

// ref_ is declared before document_, so it is already holding the slot when the pointer is read
// from it.
DocumentRef::DocumentRef(CEngineContext& engine) : ref_(engine.DocumentSlot()), document_(ref_.Get()) {}

DocumentRef::~DocumentRef() = default;

void SetDownloadDocument(IDownloadDocument* document) { SetDownloadDocument(ProgramEngine(), document); }

void SetDownloadDocument(CEngineContext& engine, IDownloadDocument* document) {
    engine.DocumentSlot().Set(document);
    // Counted after the slot changed; the other way round, a worker could keep the old document's
    // settings under the new number.
    NoteSettingsChanged();
}

ProgramSettings ProgramWideProgram() { return ProgramWideProgram(ProgramEngine()); }

ProgramSettings ProgramWideProgram(CEngineContext& engine) {
    DocumentRef doc(engine);
    // The copy is made before doc is released.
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
