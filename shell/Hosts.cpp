/*
 * Connects the callback tables of the dialog, window, session, events and wireless layers to the
 * main window, the events window and the test window. The callbacks capture nothing and read the
 * global window pointers when they run, so InstallHosts may run before any window exists, and a
 * second run only assigns the same functions again. Those that test Form1 do nothing, or give
 * null, 0, false or -1, while it is absent.
 */
#include "shell/Hosts.h"
#include <QPlainTextEdit>
#include <QTimer>
#include "comm/CommHost.h"
#include "core/WindowHost.h"
#include "platform/T10Dlg.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "shell/UnitTesty.h"
#include "wireless/WirelessHost.h"

void InstallHosts()
{
    T10Dlg::TDlgHost &d = T10Dlg::DlgHost();
    d.Owner = []() -> QWidget * { return Form1; };
    d.Title = [] { return TForm1::ProgramName(); };
    d.FileDialog = [](bool save) { return Form1 ? Form1->FileDialog(save) : nullptr; };

    TWindowHost &w = WindowHost();
    w.ShowDeferredMessage = [] { if (Form1) Form1->ShowDeferredMessage(); };
    w.PanelChanged = [] { if (Form1) Form1->PanelChanged(); };
    w.StatusText = [](int panel, const QString &text) { if (Form1) Form1->StatusText(panel, text); };
    w.LoadDataFile = [](const QString &path) { return Form1 ? Form1->LoadDataFile(path) : 0; };
    w.MdiArea = [] { return Form1 ? Form1->MdiArea : nullptr; };
    w.PrintState = [](const QString &text) { if (Form1) Form1->PrintState(text); };

    TSessionHost &s = SessionHost();
    s.UpdateStatus = [] { if (Form1) Form1->UpdateStatus(); };
    s.StopTimeout = [] { if (Form1) Form1->StopTimeout(); };
    s.RestartTimeout = [] { if (Form1) Form1->RestartTimeout(); };
    s.SetTimeoutInterval = [](int ms) { if (Form1 && Form1->TmrRsTout) Form1->TmrRsTout->setInterval(ms); };
    // The answer -1 means there is no timer, which the caller can tell apart from an interval of
    // 0.
    s.TimeoutInterval = [] { return Form1 && Form1->TmrRsTout ? Form1->TmrRsTout->interval() : -1; };
    s.ParityEven = [] { if (Form1) Form1->ParityEven(); };
    s.ParityNone = [] { if (Form1) Form1->ParityNone(); };
    s.Line1200None = [] { if (Form1) Form1->Line1200None(); };
    s.Line4800Even = [] { if (Form1) Form1->Line4800Even(); };
    s.PortRS = []() -> TPortRecord * { return Form1 ? &Form1->PortRS : nullptr; };
    s.ModemRS = []() -> TPortRecord * { return Form1 ? &Form1->ModemRS : nullptr; };
    s.OpenPort = [](TPortRecord &r, bool showError) { return Form1->OpenPort(r, showError); };
    s.WriteToPanel = [] { if (Form1) Form1->ToolButtonWRClick(); };
    s.PortRSReadyOrSay = [] { return Form1 && Form1->PortRSReadyOrSay(); };

    TEventsHost &e = EventsHost();
    e.StoreAndShow = [](const QString &path, const TEventReadBuffer &buf, QString *message) {
        TFormEV *ev = EnsureFormEV();
        const TStoreResult r = ev->StoreEvents(path, buf, message);
        // Loaded after the store, so the list shows the file as the store left it. The caller
        // still gets the result of the store, not of the load.
        ev->LoadEventFile(path);
        ev->SGEVTopLeftChanged();
        return r;
    };
    e.NewestEventAddress = [] { return EnsureFormEV()->NewestEventAddress(); };
    e.StoredEventValue = [](int n) { return EnsureFormEV()->StoredEventValue(n); };

    TWirelessHost &r = WirelessHost();
    r.RadioEditorItems = [](bool on) { if (Form1) Form1->RadioEditorItems(on); };
    r.TestLog = [](const QString &line) {
        if (!FormTesty || !FormTesty->M2) return;
        // A maximum of 0 means no limit in QPlainTextEdit. The first logged line sets 20000, after
        // which the oldest lines drop out; a limit already set is kept.
        if (FormTesty->M2->maximumBlockCount() == 0) FormTesty->M2->setMaximumBlockCount(20000);
        FormTesty->M2->appendPlainText(line);
    };
}
