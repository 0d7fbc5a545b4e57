/*
 * Prints a list of events as framed pages or writes it to a text file. SetList supplies the list,
 * the selection and the titles before the window is shown; FormShow then measures the printer's
 * page to find the lines per page and the number of pages. The radio buttons and the page box are
 * turned into one range of list indexes by RangeFirst and RangeEnd, and both the printing and the
 * export walk that range. DrawEventPageFrame serves the measuring as well as the drawing, which
 * keeps the two in step.
 */
#include "shell/Drukuj.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QSaveFile>
#include <QVBoxLayout>
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "platform/Codepages.h"
#include "core/PrintTarget.h"
#include "shell/Unit1.h"

TFormDrukuj *FormDrukuj = nullptr;

TFormDrukuj *EnsureFormDrukuj()
{
    if (!FormDrukuj) FormDrukuj = new TFormDrukuj();
    return FormDrukuj;
}

namespace {
QString DateTimeText(const QDateTime &now, bool seconds)
{
    const QLocale loc;
    return loc.toString(now.date(), QLocale::ShortFormat) + ' ' +
           now.time().toString(seconds ? "HH:mm:ss" : "HH:mm");
}

const int kFrameL = 10, kFrameT = 15;
}  // namespace

QByteArray ToWin1250(const QString &s) { return QStringToWin1250(s); }

// Index 6 gives "   7 " followed by the decoded text. Padding to 118 characters only lengthens: a
// longer line is not cut, and a number above 9999 pushes its text to the right.
QString EventPrintLine(const TEventFileRecord &r, int i)
{
    QString line = DecodeEventLine(r);
    // The 13th character is overwritten, not removed, so the columns after it stay in place.
    if (line.size() >= 13) line[12] = ' ';
    return (QString::number(i + 1).rightJustified(4, ' ') + ' ' + line).leftJustified(118, ' ');
}

QString EventPrintHeader() { return (Tekst(txt::EpHeader) + Tekst(txt::EpDetails)).leftJustified(117, ' '); }

// Returns the area for the event lines inside the frame; with measureOnly nothing is drawn, but
// the font of c is still changed. W and B are the right and bottom edges. A page of 2000 by 3000
// with hN = 40 and hB = 42 has its frame from (10, 15) to (1980, 2955), and the area starts at
// (14, 221), 1966 wide and 2691 high.
QRect DrawEventPageFrame(TPrintCanvas &c, bool measureOnly, const QString &objectTitle, const QString &listTitle,
                         const QDateTime &now)
{
    const int L = kFrameL, T = kFrameT, W = c.PageWidth() - 20, B = c.PageHeight() - 45;
    c.SetFont("Arial", 10, true);
    const int hB = c.TextHeight("Test");
    c.SetFont("Arial", 10, false);
    const int hN = c.TextHeight("Test");
    const int left = L + 4, top = T + 4 * hN + hB + 4, right = W, bottom = B - hN - 3;
    const QRect rect(left, top, right - left, bottom - top);  // width and height as the edges' distances
    if (measureOnly) return rect;

    c.SetFont("Arial", 8, false);
    c.TextOut(13, 18, Tekst(txt::EpAlarmSystem));
    c.SetFont("Arial", 7, false);
    c.TextOut(13, 18 + hN, StatusModelText());
    for (int y : {T + hN + hB, T + 3 * hN + hB - 6, T + 4 * hN + hB, B - hN - 2}) c.Line(L, y, W, y, 4);
    const QString date = DateTimeText(now, true);
    c.SetFont("Arial", 10, true);
    const int wD = c.TextWidth(date);
    c.TextOut(W - wD - 10, T + hN - 4, date);
    c.SetFont("Arial", 8, false);
    c.TextOut(W - wD - 7, T + 3, Tekst(txt::EpPrintDateBox));
    c.Line(W - wD - 20, T, W - wD - 20, T + 2 * hN, 4);
    // List title: from 10 points down until it fits (4 points at least, then cut).
    int size = 10;
    c.SetFont("Arial", size, true);
    while (c.TextWidth(listTitle) > W - L && size > 4) c.SetFont("Arial", --size, true);
    // Cuts only a title that is still too wide at 4 points.
    QString lt = listTitle;
    while (c.TextWidth(lt) > W - L && !lt.isEmpty()) lt.chop(1);
    c.TextOut((W - L - c.TextWidth(lt)) / 2, T + 2 * hN + hB / 2, lt);
    // Object title centred left of the date box (cut when it does not fit).
    c.SetFont("Arial", 10, true);
    QString obj = objectTitle;
    while (!obj.isEmpty() && c.TextWidth(obj) > W - wD - 30 - L) obj.chop(1);
    c.TextOut(L + std::max(0, (W - wD - 20 - L) / 2 - c.TextWidth(obj) / 2), T + hN / 2, obj);
    c.SetFont("Arial", 8, false);
    const QString page = Tekst(txt::EpPage) + QString::number(c.PageNumber());
    c.TextOut(L + (W - L) / 2 - c.TextWidth(page) / 2, B - hN + 3, page);
    c.Line(L, T, W, T, 4);
    c.Line(W, T, W, B, 4);
    c.Line(W, B, L, B, 4);
    c.Line(L, B, L, T, 4);
    return rect;
}

TFormDrukuj::TFormDrukuj(QWidget *parent) : QDialog(parent)
{
    setObjectName("FormDrukuj");
    setModal(true);
    GroupBox1 = new QGroupBox(this);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setReadOnly(true);
    BitBtn1 = new QPushButton(GroupBox1);
    CB_TextFile = new QCheckBox(GroupBox1);
    auto *g1 = new QGridLayout(GroupBox1);
    g1->addWidget(Edit1, 0, 0);
    g1->addWidget(BitBtn1, 0, 1);
    g1->addWidget(CB_TextFile, 1, 0, 1, 2);
    GroupBox3 = new QGroupBox(this);
    Label3 = new QLabel(GroupBox3);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    (new QVBoxLayout(GroupBox3))->addWidget(Label3);
    GroupBox2 = new QGroupBox(this);
    RB_ALL = new QRadioButton(GroupBox2);
    RB_Pages = new QRadioButton(GroupBox2);
    SpinEditDO = new QSpinBox(GroupBox2);
    SpinEditDO->setRange(1, 999);
    RB_Sel = new QRadioButton(GroupBox2);
    LabZakres = new QLabel(GroupBox2);
    LabCNT = new QLabel(GroupBox2);
    auto *g2 = new QGridLayout(GroupBox2);
    g2->addWidget(RB_ALL, 0, 0);
    g2->addWidget(LabCNT, 0, 1);
    g2->addWidget(RB_Pages, 1, 0);
    g2->addWidget(SpinEditDO, 1, 1);
    g2->addWidget(RB_Sel, 2, 0);
    g2->addWidget(LabZakres, 2, 1);
    BitBtn2 = new QPushButton(this);
    BitBtn3 = new QPushButton(this);
    BitBtn4 = new QPushButton(this);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox1);
    lay->addWidget(GroupBox3);
    lay->addWidget(GroupBox2);
    auto *bl = new QHBoxLayout;
    bl->addWidget(BitBtn4);
    bl->addStretch(1);
    bl->addWidget(BitBtn2);
    bl->addWidget(BitBtn3);
    lay->addLayout(bl);

    setWindowTitle(Tekst(txt::EpCaption));
    GroupBox1->setTitle(Tekst(txt::EpPrinter));
    BitBtn1->setText(Tekst(txt::EpProperties));
    CB_TextFile->setText(Tekst(txt::EpToTextFile));
    GroupBox3->setTitle(Tekst(txt::EpEvents));
    GroupBox2->setTitle(Tekst(txt::EpRange));
    RB_ALL->setText(Tekst(txt::EpAll));
    RB_Pages->setText(Tekst(txt::EpPages));
    RB_Sel->setText(Tekst(txt::EpSelection));
    BitBtn2->setText(Tekst(txt::EpBtnPrint));
    BitBtn3->setText(Tekst(txt::EpBtnCancel));
    BitBtn4->setText(Tekst(txt::PgPreviewCaption));
    RB_ALL->setChecked(true);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        const QDateTime now = QDateTime::currentDateTime();
        // The pages are this window's own range: the printer dialog offers none.
        if (Printer().Preview(this, Tekst(txt::EpJobTitle), [&](TPrintCanvas &c) { PrintEventPages(c, now); }, m_listTitle,
                              false))
            accept();
    });
    connect(RB_ALL, &QRadioButton::toggled, this, [this] { RB_ALLClick(); });
    connect(RB_Sel, &QRadioButton::toggled, this, [this] { RB_ALLClick(); });
    connect(RB_Pages, &QRadioButton::toggled, this, [this] { RB_PagesClick(); });
    connect(SpinEditDO, &QSpinBox::valueChanged, this, [this] { SpinEditDOChange(); });
}

// Call this before showing the window, since FormShow reads these values. The selection indexes
// count from 0 and selLast is included in the range.
void TFormDrukuj::SetList(const TEventList &list, int selFirst, int selLast, const QString &objectTitle,
                          const QString &listTitle)
{
    m_list = list;
    m_selFirst = selFirst;
    m_selLast = selLast;
    m_objectTitle = objectTitle;
    m_listTitle = listTitle;
}

void TFormDrukuj::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A print of its own: no file, copies or pages of an earlier one.
    Printer().NewPrint();
    // This has to follow NewPrint, because the page is measured on the printer as set up for this
    // print.
    FormShow();
}

// Leaves c set to the largest bold Courier New, from 10 down to 4 points, in which 117 characters
// fit the width. The font has a fixed pitch, so one sample character speaks for all; callers take
// their line height from it afterwards.
void TFormDrukuj::FitFont(TPrintCanvas &c, const QRect &rect, QChar sample)
{
    const QString s(117, sample);
    int size = 10;
    c.SetFont("Courier New", size, true);
    while (c.TextWidth(s) > rect.width() && size > 4) c.SetFont("Courier New", --size, true);
}

void TFormDrukuj::FormShow()
{
    RB_ALL->setChecked(true);
    const bool sel = m_selLast - m_selFirst > 1;
    RB_Sel->setEnabled(sel);
    LabZakres->setText(sel ? Tekst(txt::EpRangeOpen) + QString::number(m_selFirst + 1) + RangeSeparator +
                                 QString::number(m_selLast + 1) + ")"
                           : QString());
    Label3->setText(m_listTitle);
    Edit1->setText(Printer().PrinterName());
    TPrintCanvas &c = Printer();
    const QRect rect = DrawEventPageFrame(c, true, m_objectTitle, m_listTitle, QDateTime::currentDateTime());
    FitFont(c, rect, '.');
    // At least one line, so the divisions below cannot be by zero. A height of 2691 with a text
    // height of 36 gives 2691 / 40 = 67 lines.
    m_linesPerPage = std::max(1, rect.height() / (c.TextHeight("Test") + 4));
    const int n = static_cast<int>(m_list.size());
    // The closing line takes a row too, hence n + 1. With 67 lines a page, 133 events fill two
    // pages exactly, while 134 need a third for the closing line.
    m_pages = (n + 1) / m_linesPerPage + ((n + 1) % m_linesPerPage ? 1 : 0);
    SpinEditDO->blockSignals(true);
    SpinEditDO->setRange(1, std::max(1, m_pages));
    SpinEditDO->setValue(std::max(1, m_pages));
    SpinEditDO->blockSignals(false);
    SpinEditDO->setEnabled(false);
    LabCNT->setText(Tekst(txt::EpCountOpen) + QString::number(n) + ")");
}

void TFormDrukuj::RB_ALLClick()
{
    // This also runs when RB_ALL is switched off in favour of RB_Pages, and then the page box must
    // not be disabled.
    if (!RB_Pages->isChecked()) SpinEditDO->setEnabled(false);
    if (RB_ALL->isChecked()) SpinEditDO->setValue(SpinEditDO->maximum());
}

void TFormDrukuj::RB_PagesClick()
{
    if (!RB_Pages->isChecked()) return;
    SpinEditDO->setEnabled(true);
    SpinEditDO->setRange(1, std::max(1, m_pages));
    SpinEditDO->setValue(std::max(1, m_pages));
}

// Below the maximum the pages are full, so the count is pages times lines: 2 pages of 67 lines
// show 134. The last page is usually partly filled, so the maximum shows the size of the list
// instead.
void TFormDrukuj::SpinEditDOChange()
{
    const int v = SpinEditDO->value();
    if (v < SpinEditDO->maximum())
        LabCNT->setText(Tekst(txt::EpCountOpen) + QString::number(v * m_linesPerPage) + ")");
    else
        LabCNT->setText(Tekst(txt::EpCountOpen) + QString::number(m_list.size()) + ")");
}

// Another printer or paper changes the lines per page, so an accepted dialog measures again; this
// also puts the range back to all events.
void TFormDrukuj::BitBtn1Click()
{
    // The pages are this window's own range ("Stron:"): the printer dialog offers none.
    if (Printer().SetupDialog(this, m_listTitle, 0)) FormShow();
}

int TFormDrukuj::RangeFirst() const { return RB_Sel->isChecked() ? m_selFirst : 0; }

// One past the last index, so a selection of 5 to 9 runs from 5 up to 10. The end is held within
// the list, which protects the m_list lookups, and not below RangeFirst, so an empty range stays
// empty.
int TFormDrukuj::RangeEnd() const
{
    int end = static_cast<int>(m_list.size());
    if (RB_Pages->isChecked() && SpinEditDO->value() < SpinEditDO->maximum())
        end = std::min(end, SpinEditDO->value() * m_linesPerPage);
    if (RB_Sel->isChecked()) end = std::min(end, m_selLast + 1);
    return std::max(end, RangeFirst());
}

QStringList TFormDrukuj::ExportLines(const QDateTime &now) const
{
    QStringList l;
    l << Tekst(txt::EpObjectTitle) + m_objectTitle + "  (" + StatusModelText() + ")";
    l << m_listTitle;
    l << Tekst(txt::EpPrintDate) + DateTimeText(now, true);
    l << QString();
    l << EventPrintHeader();
    l << QString(117, '-');
    // The index in the whole list is passed on, so a selection keeps the numbers it has there.
    for (int i = RangeFirst(); i < RangeEnd(); ++i) l << EventPrintLine(m_list[i], i);
    l << Tekst(txt::EpEndLine);
    return l;
}

bool TFormDrukuj::ExportToFile(const QString &path, const QDateTime &now, QString *error) const
{
    QByteArray data;
    for (const QString &s : ExportLines(now)) data += ToWin1250(s) + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed open or
    // write leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

bool TFormDrukuj::PrintEvents(const QDateTime &now)
{
    TPrintCanvas &c = Printer();
    if (!c.BeginDoc(Tekst(txt::EpJobTitle))) return false;
    PrintEventPages(c, now);
    c.EndDoc();
    return true;
}

void TFormDrukuj::PrintEventPages(TPrintCanvas &c, const QDateTime &now)
{
    // Lines per page are measured again on c, so the page count is limited as well as the index.
    // With 2 of 3 pages at 67 lines, last is 134 and the loop stops after page 2 without a closing
    // line.
    const int last = RangeEnd();
    const int maxPages = RB_Pages->isChecked() ? SpinEditDO->value() : 999999;
    int first = RangeFirst();
    for (;;) {
        const QRect rect = DrawEventPageFrame(c, false, m_objectTitle, m_listTitle, now);
        FitFont(c, rect, '_');
        const int lh = c.TextHeight("Test") + 4;
        const int lpp = std::max(1, rect.height() / lh);
        c.TextOut(rect.left(), rect.top() - lh - 4, EventPrintHeader());
        bool finished = false;
        int k = 0;
        for (; k < lpp; ++k) {
            const int i = first + k;
            // The closing line takes the row of the next event. If the events fill the page
            // exactly, it goes to a page of its own, which matches the n + 1 in FormShow.
            if (i >= last) {
                c.TextOut(rect.left(), rect.top() + k * lh, QString(45, ' ') + Tekst(txt::EpEndLine));
                finished = true;
                break;
            }
            c.TextOut(rect.left(), rect.top() + k * lh, EventPrintLine(m_list[i], i));
        }
        first += lpp;
        // Checked before NewPage, so no empty page follows the last one.
        if (finished || c.PageNumber() >= maxPages) break;
        c.NewPage();
    }
}

void TFormDrukuj::BitBtn2Click()
{
    // Taken once, so every page or the whole file carries the same time.
    const QDateTime now = QDateTime::currentDateTime();
    if (CB_TextFile->isChecked()) {
        T10Dlg::TFileQuery q;
        q.Save = true;
        q.Filter = Tekst(txt::EpTextFilter);
        q.DefaultExt = QStringLiteral("txt");
        const QString path = T10Dlg::AskFileName(q);
        if (path.isEmpty()) return;
        QString err;
        if (!ExportToFile(path, now, &err)) {
            LogLine("ZDARZENIA: błąd zapisu pliku " + path + ": " + err);
            T10Dlg::Message(Tekst(txt::EpExportFailed) + path, T10Dlg::Error, false);
            return;
        }
        LogLine("ZDARZENIA: zapisano do pliku " + path);
        accept();
        return;
    }
    // No printer and no PDF file chosen for this print: the file is asked for first.
    if (!Printer().HasTarget() && !Printer().SetupDialog(this, m_listTitle, 0)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = PrintEvents(now);
    // Restored before the message, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        T10Dlg::Message(Tekst(txt::PgPrintFailed) + Printer().PrinterName(), T10Dlg::Error, false);
        return;
    }
    accept();
}
