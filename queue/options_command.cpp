// The options command of the document: the program-wide settings edited in
// the options dialog, applied and saved on OK, left alone on Cancel.
#include "queue/doc_trace.h"
#include "queue/halvo_doc.h"
#include "queue/options_sheet.h"
#include "queue/queue_view.h"
#include "settings/options_pages.h"

int CHalvoDoc::OnOptions(IOptionsSheet& sheet) {
    DocTraceScope trace(8, "CHalvoDoc::OnOptions()");

    // The widths the user dragged belong to the record the Columns page edits.
    if (view_) view_->SaveColumnWidths();
    const ColumnSettings columnsBefore = m_ColumnSettings;
    TraceSettings traceSettings;
    traceSettings.Load();

    OptionsPages pages;
    pages.program.Fill(m_ProgramSettings);
    pages.monitor.Fill(m_MonitorSettings);
    pages.limits.Fill(m_LimitSettings);
    LogPageValues logPage;
    logPage.Fill(m_LogSettings, traceSettings);
    pages.log.Fill(logPage);
    pages.url.Fill(m_UrlSettings);
    pages.general.Fill(m_GeneralSettings);
    pages.proxy.Fill(m_ProxySettings);
    pages.ftp.Fill(m_FtpSettings);
    pages.http.Fill(m_HttpSettings);
    pages.columns.Fill(m_ColumnSettings);

    if (!sheet.ShowModal(pages)) return trace.Result(0);

    TraceSettings newTrace = traceSettings;
    ChangeSettings([&] {
        pages.program.Store(m_ProgramSettings);
        pages.monitor.Store(m_MonitorSettings);
        pages.limits.Store(m_LimitSettings);
        pages.log.Values().Store(m_LogSettings, newTrace);
        pages.url.Store(m_UrlSettings);
        pages.general.Store(m_GeneralSettings);
        pages.proxy.Store(m_ProxySettings);
        pages.ftp.Store(m_FtpSettings);
        pages.http.Store(m_HttpSettings);
        pages.columns.Store(m_ColumnSettings);
    });
    if (view_ && !(m_ColumnSettings == columnsBefore)) view_->RebuildColumns();
    SaveAllSettings();
    if (!(newTrace == traceSettings)) newTrace.Save();

    // New limits hold from now on, not only from the next tick; the clipboard
    // monitor follows its switch. Everything else is read at its next use.
    SetTrafficMode(trafficMode_);
    if (view_) view_->SetClipboardMonitor(m_MonitorSettings.MonitorClipboard != 0);
    return trace.Result(1);
}
