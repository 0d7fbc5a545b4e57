// The main window's print drop-down and the service toolbar's hex table.
#include <QAction>
#include <QMenu>
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane5.h"
#include "kv5kv6/UnitDane6.h"
#include "shell/Unit1.h"
#include "core/UnitPrn.h"
#include "shell/UnitTbl.h"

void TForm1::ToolButton2Click(QObject *)
{
    if (!FormTbl) FormTbl = new TFormTbl(this);
    FormTbl->Show();
    FormTbl->raise();
}

void TForm1::HexTableRefresh()
{
    // Before the first ToolButton2Click there is no table window, so there is nothing to refresh.
    // PanelChanged can call this at any time.
    if (!FormTbl) return;
    FormTbl->ShowVariableNames();
    if (FormTbl->isVisible()) FormTbl->SG1TopLeftChanged(nullptr);
}

void TForm1::BuildPrintMenu()
{
    // Builds one entry and binds it to a member handler, which receives the action itself as its
    // sender. The action belongs to this window.
    auto item = [this](const char *name, void (TForm1::*handler)(QObject *)) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(a); });
        PopupMenuPrn->addAction(a);
        return a;
    };
    Opcjestrefy1 = item("Opcjestrefy1", &TForm1::Opcjestrefy1Click);
    ManipulatoryLCD1 = item("ManipulatoryLCD1", &TForm1::ManipulatoryLCD1Click);
    Wejciawyjcia1 = item("Wejciawyjcia1", &TForm1::Wejciawyjcia1Click);
    Monitorowanie1 = item("Monitorowanie1", &TForm1::Monitorowanie1Click);
    Powoadamianie1 = item("Powoadamianie1", &TForm1::Powoadamianie1Click);
    PopupMenuPrn->addSeparator()->setObjectName(QStringLiteral("N_prn"));
    Wybr1 = item("Wybr1", &TForm1::Wybr1Click);
    // Captions and visibility depend on DeviceType, so they are set each time the menu opens and
    // not here.
    connect(PopupMenuPrn, &QMenu::aboutToShow, this, [this] { PopupMenuPrnPopup(); });
}

void TForm1::PopupMenuPrnPopup()
{
    // The LCD entry takes the caption of the editor's own tab when FormDn exists, and the standard
    // text otherwise.
    const QString lcd = FormDn ? FormDn->TabSheetLCD->Caption() : Tekst(txt::dnTabLCD);
    const TPrintMenuState m = PrintMenuLayout(DeviceType, lcd);
    const std::pair<QAction *, const TPrintMenuItem *> items[] = {
        {Opcjestrefy1, &m.Opcjestrefy1}, {ManipulatoryLCD1, &m.ManipulatoryLCD1}, {Wejciawyjcia1, &m.Wejciawyjcia1},
        {Monitorowanie1, &m.Monitorowanie1}, {Powoadamianie1, &m.Powoadamianie1}, {Wybr1, &m.Wybr1}};
    for (const auto &[a, it] : items) {
        a->setText(it->Caption);
        a->setVisible(it->Visible);
    }
}

// A report section needs a builder. If there is none yet and the family offers the section, the
// missing editor is opened through Dane1Click. Nothing is opened when the editor exists already or
// the section is not offered: Kv5 with InputsOutputs leaves "offered" false, while Kv6 with
// Monitoring opens FormKV6 if it is null.
void TForm1::EnsureReportEditor(int section)
{
    const auto s = TReportSection(section);
    const TEditorFamily f = FamilyOf(DeviceType);
    if (HasReportBuilder(f, s)) return;
    bool offered = false, closed = false;
    switch (f) {
    case TEditorFamily::Kv10:
        offered = true;
        closed = !FormDn;
        break;
    case TEditorFamily::Kv5:
        offered = s == TReportSection::Info || s == TReportSection::OptionsZones || s == TReportSection::Monitoring;
        closed = !FormKV5;
        break;
    case TEditorFamily::Kv6:
        offered = s != TReportSection::LcdKeypads;
        closed = !FormKV6;
        break;
    case TEditorFamily::None:
        break;
    }
    if (offered && closed) Dane1Click(this);
}

namespace {
void PreviewSection(TForm1 *f, TReportSection s)
{
    // Must come before the preview, which needs the section's builder.
    f->EnsureReportEditor(int(s));
    PrintReportPreview(s);
}
}  // namespace

void TForm1::Opcjestrefy1Click(QObject *) { PreviewSection(this, TReportSection::OptionsZones); }
void TForm1::ManipulatoryLCD1Click(QObject *) { PreviewSection(this, TReportSection::LcdKeypads); }
void TForm1::Wejciawyjcia1Click(QObject *) { PreviewSection(this, TReportSection::InputsOutputs); }
void TForm1::Monitorowanie1Click(QObject *) { PreviewSection(this, TReportSection::Monitoring); }
void TForm1::Powoadamianie1Click(QObject *) { PreviewSection(this, TReportSection::Notification); }

void TForm1::Wybr1Click(QObject *)
{
    // Only the Info section is ensured here, before the print dialog opens.
    EnsureReportEditor(int(TReportSection::Info));
    EnsureFormPrn()->exec();
}
