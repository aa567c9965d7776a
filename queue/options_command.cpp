// The options command of the document: the program-wide settings edited in
// the options dialog, applied and saved on OK, left alone on Cancel.
#include "queue/doc_trace.h"
#include "queue/halvo_doc.h"
#include "queue/queue_view.h"
#include "settings/options_pages.h"

namespace {

// Each page that edits one settings record, with that record: filled from
// it before the dialog and stored back into it on OK.
template <class Settings, class Visit>
void EachPage(OptionsPages& pages, Settings& settings, Visit&& visit) {
    visit(pages.program, settings.program);
    visit(pages.monitor, settings.monitor);
    visit(pages.limits, settings.limits);
    visit(pages.url, settings.url);
    visit(pages.general, settings.general);
    visit(pages.proxy, settings.proxy);
    visit(pages.ftp, settings.ftp);
    visit(pages.http, settings.http);
    visit(pages.columns, settings.columns);
}

}  // namespace

void CHalvoDoc::OptionsToEdit(OptionsPages& pages) {
    DocTraceScope trace(8, "CHalvoDoc::OnOptions()");
    // The widths the user dragged belong to the record the Columns page edits.
    if (view_) view_->SaveColumnWidths();
    TraceSettings traceSettings;
    traceSettings.Load();
    EachPage(pages, Settings(), [](auto& page, const auto& record) { page.Fill(record); });
    // The log page edits the log settings and the trace switches together.
    LogPageValues logPage;
    logPage.Fill(Settings().log, traceSettings);
    pages.log.Fill(logPage);
}

void CHalvoDoc::TakeOptions(OptionsPages& pages) {
    DocTraceScope trace(8, "CHalvoDoc::OnOptions() OK");
    const ColumnSettings columnsBefore = Settings().columns;
    TraceSettings traceSettings;
    traceSettings.Load();
    TraceSettings newTrace = traceSettings;
    ChangeSettings([&](ProgramWideSettings& settings) {
        EachPage(pages, settings, [](auto& page, auto& record) { page.Store(record); });
        pages.log.Values().Store(settings.log, newTrace);
    });
    if (view_ && !(Settings().columns == columnsBefore)) view_->RebuildColumns();
    SaveAllSettings();
    if (!(newTrace == traceSettings)) newTrace.Save();

    // New limits hold from now on, not only from the next tick; the clipboard
    // monitor follows its switch. Everything else is read at its next use.
    scheduler_.SetTrafficMode(scheduler_.GetTrafficMode());
    if (view_) view_->SetClipboardMonitor(Settings().monitor.MonitorClipboard != 0);
}
