/*
 * Keeps a registry of report builders keyed by device family and report section, and uses it for
 * single previews and for printing several sections as one document. BuildReport picks the builder
 * for the current DeviceType, and the builder leaves its result in the shared FormDrukSG, from
 * which the preview or the print canvas takes it. The dialog turns its check boxes into a list of
 * sections and hands one page routine first to the page count and then to the real print.
 * PrintMenuLayout remembers the last drop-down state, which the dialog reads back to enable its
 * boxes.
 */
#include "core/UnitPrn.h"
#include <map>
#include <QApplication>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include "core/CommLog.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/DrukSG3.h"
#include "core/PrintTarget.h"
#include "platform/T10Dlg.h"

TFormPrn *FormPrn = nullptr;

TFormPrn *EnsureFormPrn()
{
    if (!FormPrn) FormPrn = new TFormPrn();
    return FormPrn;
}

namespace {
std::map<std::pair<TEditorFamily, TReportSection>, TReportBuilder> g_builders;
// Outlives each call on purpose: cases of PrintMenuLayout that set only part of an item leave the
// rest as an earlier call wrote it.
TPrintMenuState g_menu;  // what the drop-down showed last

QString Join(std::initializer_list<int> ids)
{
    QStringList l;
    for (int id : ids) l << Tekst(id);
    return l.join(" / ");
}
}  // namespace

void RegisterReportBuilder(TEditorFamily family, TReportSection section, TReportBuilder builder)
{
    // Assignment replaces an earlier builder of the same pair, so an editor that registers twice
    // leaves only its latest one.
    g_builders[{family, section}] = std::move(builder);
}

void UnregisterReportBuilders(TEditorFamily family)
{
    // erase invalidates the iterator it is given and returns the next one, so the loop advances in
    // exactly one of the two branches.
    for (auto it = g_builders.begin(); it != g_builders.end();)
        it = it->first.first == family ? g_builders.erase(it) : std::next(it);
}

bool HasReportBuilder(TEditorFamily family, TReportSection section)
{
    // find is used because operator[] would insert an empty entry. An empty std::function also
    // counts as no builder, since calling it would throw.
    auto it = g_builders.find({family, section});
    return it != g_builders.end() && it->second;
}

bool BuildReport(TReportSection section)
{
    const TEditorFamily f = FamilyOf(DeviceType);
    if (!HasReportBuilder(f, section)) return false;
    // Relies on the check above: for an unknown pair operator[] would create an empty function and
    // call it.
    g_builders[{f, section}]();
    return true;
}

bool PrintReportPreview(TReportSection section)
{
    if (!BuildReport(section)) {
        T10Dlg::Message(Tekst(txt::PsNoReport), T10Dlg::Information, false);
        return false;
    }
    EnsureFormDrukSG()->exec();
    return true;
}

TPrintMenuState PrintMenuLayout(int t, const QString &lcdTabCaption)
{
    TPrintMenuState &m = g_menu;
    m.Wybr1 = {Tekst(txt::PsSelect) + "...", true};
    switch (FamilyOf(t)) {
    case TEditorFamily::Kv10:
        m.Opcjestrefy1 = {Join({txt::PsOptions, txt::PsZones}), true};
        m.ManipulatoryLCD1 = {lcdTabCaption, true};
        m.Wejciawyjcia1 = {Join({txt::PsInputs, txt::PsOutputs}), true};
        m.Monitorowanie1 = {Tekst(txt::PsMonitoring), true};
        m.Powoadamianie1 = {Tekst(txt::PsNotification), true};
        break;
    case TEditorFamily::Kv5:
        m.Opcjestrefy1 = {Join({txt::PsOptions, txt::PsInputs, txt::PsOutputs}), true};
        // Hides the item but leaves its caption: after a KV-10 call the LCD tab's caption stays
        // stored, ready for FormShow to pass back.
        m.ManipulatoryLCD1.Visible = false;
        m.Wejciawyjcia1.Visible = false;
        m.Monitorowanie1 = {Tekst(txt::PsMonitoring), true};
        m.Powoadamianie1 = {Tekst(txt::PsNotification), false};
        break;
    case TEditorFamily::Kv6:
        m.Opcjestrefy1 = {Join({txt::PsOptions, txt::PsZones, txt::PsNames}), true};
        m.ManipulatoryLCD1.Visible = false;
        m.Wejciawyjcia1 = {Join({txt::PsInputs, txt::PsOutputs}), true};
        m.Monitorowanie1 = {Tekst(txt::PsMonitoring), true};
        m.Powoadamianie1 = {Tekst(txt::PsNotification), true};
        break;
    case TEditorFamily::None:
        break;
    }
    return m;
}

TFormPrn::TFormPrn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPrn"));
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    CheckBox1 = new QCheckBox(this);
    CheckBox2 = new QCheckBox(this);
    CheckBox3 = new QCheckBox(this);
    CheckBox4 = new QCheckBox(this);
    CheckBox7 = new QCheckBox(this);
    CheckBox8 = new QCheckBox(this);
    for (auto *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox7, CheckBox8}) {
        c->setChecked(true);
        lay->addWidget(c);
    }
    BitBtn2 = new QPushButton(this);
    BitBtn1 = new QPushButton(this);
    auto *bl = new QHBoxLayout;
    bl->addStretch(1);
    bl->addWidget(BitBtn2);
    bl->addWidget(BitBtn1);
    lay->addLayout(bl);
    setWindowTitle(Tekst(txt::PsCaption));
    BitBtn2->setText(Tekst(txt::PsBtnPrint));
    BitBtn1->setText(Tekst(txt::PsBtnCancel));
    // Not wired to accept: BitBtn2Click closes the dialog itself after a finished job, so a
    // cancelled setup or a failed start leaves it open with its ticks.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs FormShow at each showing, because the dialog object is reused while DeviceType may have
// changed since.
void TFormPrn::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFormPrn::FormShow()
{
    CheckBox1->setText(Tekst(txt::PsInfo));
    CheckBox2->setText(Join({txt::PsOptions, txt::PsZones}));
    CheckBox3->setText(Tekst(txt::PsLcdKeypads));
    CheckBox4->setText(Join({txt::PsInputs, txt::PsOutputs}));
    CheckBox7->setText(Tekst(txt::PsMonitoring));
    CheckBox8->setText(Tekst(txt::PsNotification));
    // Hands the remembered LCD caption back, so this call does not overwrite it in the shared
    // state.
    const TPrintMenuState m = PrintMenuLayout(DeviceType, g_menu.ManipulatoryLCD1.Caption);
    CheckBox3->setEnabled(m.ManipulatoryLCD1.Visible);
    CheckBox4->setEnabled(m.Wejciawyjcia1.Visible);
    CheckBox8->setEnabled(m.Powoadamianie1.Visible);
    BitBtn2->setEnabled(true);
}

bool TFormPrn::BitBtn2Click()
{
    m_printed = 0;
    const TEditorFamily f = FamilyOf(DeviceType);
    const std::pair<QCheckBox *, TReportSection> rows[] = {
        {CheckBox1, TReportSection::Info},          {CheckBox2, TReportSection::OptionsZones},
        {CheckBox3, TReportSection::LcdKeypads},    {CheckBox4, TReportSection::InputsOutputs},
        {CheckBox7, TReportSection::Monitoring},    {CheckBox8, TReportSection::Notification}};
    // What will print, before the printer is asked for: a print of nothing says so.
    QList<TReportSection> sections;
    bool ticked = false;
    for (const auto &[box, section] : rows) {
        // Both tests are needed: FormShow disables a box without clearing its tick, so a box can
        // be ticked and still not apply to this panel.
        if (!box->isChecked() || !box->isEnabled()) continue;
        ticked = true;
        if (f != TEditorFamily::None && HasReportBuilder(f, section)) sections << section;
    }
    if (sections.isEmpty()) {
        T10Dlg::Message(Tekst(ticked ? txt::PsNoReport : txt::PsNothingTicked), T10Dlg::Information, false);
        return false;
    }
    // Stays disabled during the job; each way out below has to enable it again.
    BitBtn2->setEnabled(false);
    TPrintCanvas &c = Printer();
    // The sections one after another, each from a new page.
    const auto body = [&](TPrintCanvas &canvas) {
        // Starts from zero in each run, so the counting run and the printing run break pages at
        // the same places.
        m_printed = 0;
        for (const TReportSection section : sections) {
            if (m_printed > 0) canvas.NewPage();
            // Builders fill one shared form, so a section must be drawn before the next is built.
            BuildReport(section);
            TFormDrukSG *g = EnsureFormDrukSG();
            if (section == TReportSection::Info)
                g->PrintInfoPage(canvas);
            else
                g->PrintTables(canvas);
            ++m_printed;
        }
    };
    const int pages = c.CountPages(body);
    // Drops what the counting run left, so SectionsPrinted gives 0 after a cancelled setup.
    m_printed = 0;
    if (!c.SetupDialog(this, Tekst(txt::PsCaption), pages)) {
        BitBtn2->setEnabled(true);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!c.BeginDoc(Tekst(txt::PsCaption))) {
        // The wait cursor goes before the message box opens, or it would cover the box too.
        QApplication::restoreOverrideCursor();
        BitBtn2->setEnabled(true);
        T10Dlg::Message(Tekst(txt::PgPrintFailed) + c.PrinterName(), T10Dlg::Error, false);
        return false;
    }
    body(c);
    c.EndDoc();
    QApplication::restoreOverrideCursor();
    BitBtn2->setEnabled(true);
    LogLine("DRUK: sekcji: " + QString::number(m_printed));
    accept();
    return m_printed > 0;
}
