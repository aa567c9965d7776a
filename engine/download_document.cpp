/*
 * Keeps the process-wide document in one slot created on first use; a DocumentRef takes its slot
 * reference before reading the pointer, and the settings getters return defaults when it is null.
 */
#include "engine/download_document.h"

namespace {
platform::ServiceSlot<IDownloadDocument>& Slot() {
    static platform::ServiceSlot<IDownloadDocument> slot;
    return slot;
}
}  // namespace

DocumentRef::DocumentRef() : ref_(Slot()), document_(ref_.Get()) {}

DocumentRef::~DocumentRef() = default;

void SetDownloadDocument(IDownloadDocument* document) { Slot().Set(document); }

ProgramSettings ProgramWideProgram() {
    DocumentRef doc;
    return doc ? doc->GetProgramSettings() : ProgramSettings{};
}

ColumnSettings ProgramWideColumns() {
    DocumentRef doc;
    return doc ? doc->GetColumnSettings() : ColumnSettings{};
}
