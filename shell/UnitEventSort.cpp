/*
 * Narrows the event list to chosen classes, a range of days and a text. FilterEvents makes the
 * selection without any user interface; the dialog only gathers its controls into a TEventFilter
 * and hands that over. Applying works on the list window: its AllEvents is reloaded from the event
 * file, filtered into SelectedEvents and then replaced by the result, so filters do not pile up on
 * one another. The dialog is created once and kept, so its check boxes and last valid dates carry
 * over to the next showing.
 */
#include "shell/UnitEventSort.h"
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/SystemHelpers.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "platform/FormPos.h"
#include "platform/WindowHelpers.h"

TFormEventSort *FormEventSort = nullptr;

TFormEventSort *EnsureFormEventSort()
{
    if (!FormEventSort) FormEventSort = new TFormEventSort();
    return FormEventSort;
}


namespace {
// Position of a class letter in TEventFilter::Classes. The check box arrays in Filter() and
// EventFilterSummary() use the same order, so all of them must change together. Another letter
// gives -1, which fails the class test; such a line can then only be kept by the "also" text mode
// or as a gap line.
int ClassIndex(QChar c)
{
    switch (c.unicode()) {
    case 'A': return 0;
    case 'C': return 1;
    case 'T': return 2;
    case 'O': return 3;
    case 'F': return 4;
    case ' ': return 5;
    default: return -1;
    }
}

// The first or last day of the range as the "!99-99" mask places a typed
// day and month: each part right-aligned in its two places, so that "5-03"
// reads as " 5-03" and "1-12" as " 1-12" (not as day 1 of month 2).
QDate RangeDate(const QString &field)
{
    const int dash = field.indexOf('-');
    if (dash < 0) return DayMonthToDate(field);
    // Blanks are trimmed first so that they do not count as places: "5 -3" becomes " 5- 3".
    const auto part = [](const QString &s) { return s.trimmed().rightJustified(2, ' '); };
    return DayMonthToDate(part(field.left(dash)) + '-' + part(field.mid(dash + 1)));
}

// Day of a line (its "dd/mm"), 0 when it is no valid date.
QDate LineDate(const QString &line)
{
    const QString s = line.left(5);
    if (s.size() != 5 || s.at(2) != '/') return QDate();
    bool okD = false, okM = false;
    const int d = s.left(2).trimmed().toInt(&okD);
    const int m = s.mid(3, 2).toInt(&okM);
    if (!okD || !okM) return QDate();
    // The year is a fixed one, and as a leap year it lets 29/02 through. A day such as 31/02 gives
    // an invalid QDate, which the caller tests. The result is compared directly with the dates
    // from RangeDate, so both must use the same year.
    return QDate(2000, m, d);
}
}  // namespace

// Each record passes the class, date, text and gap tests in that order, and a later test may
// overturn an earlier one, so the order is part of the rule.
bool FilterEvents(const TEventList &all, const TEventFilter &f, TEventList &kept)
{
    // kept must be a different list from all, or this would empty the input before it is read.
    kept.clear();
    const QString gap = Tekst(txt::EvGapLineText);
    const QString needle = f.Text.toUpper();
    QDate from, to;
    bool inRange = false;
    bool first = true;
    for (const auto &rec : all) {
        const QString line = DecodeEventLine(rec);
        const int ci = ClassIndex(EventLineClass(line));
        bool keep = ci >= 0 && f.Classes[ci];
        if (f.DateOn) {
            // The range is parsed once, with the first record, so an empty list returns true even
            // when the dates are unreadable.
            if (first) {
                from = RangeDate(f.FromText);
                to = RangeDate(f.ToText);
                if (!from.isValid() || !to.isValid() || from > to) {
                    kept.clear();
                    return false;
                }
            }
            const QDate d = LineDate(line);
            const bool inside = d.isValid() && d >= from && d <= to;
            // inRange carries over lines without a valid date: they follow the dated line before
            // them. With a range of 3 to 5 May, 07/05 is dropped, 05/05 opens the range, an
            // undated line after it stays, and 02/05 closes the range again. An undated line met
            // before the range opens is dropped. The range can open again further down the list.
            if (!inRange) {
                if (inside)
                    inRange = true;
                else
                    keep = false;
            } else if (d.isValid() && !inside) {
                keep = false;
                inRange = false;
            }
        }
        first = false;
        // Upper case on both sides makes the search ignore case. Mode 0 drops lines without the
        // text and mode 2 drops lines with it. Mode 1 adds: a line with the text is kept even if
        // its class or day was refused, so with only class A ticked the result is the A lines plus
        // matching lines of other classes.
        if (f.TextOn && !f.Text.isEmpty()) {
            const bool has = line.toUpper().contains(needle);
            if (f.AndOr == 0 && !has) keep = false;
            if (f.AndOr == 1 && has) keep = true;
            if (f.AndOr == 2 && has) keep = false;
        }
        // Must stay the last test: a gap line is kept whatever the class, the days or the text
        // decided.
        if (line.contains(gap)) keep = true;
        if (keep) kept.append(rec);
    }
    return true;
}

TFormEventSort::TFormEventSort(QWidget *parent) : QDialog(parent)
{
    setObjectName("FormEventSort");
    setModal(true);
    GroupBox1 = new QGroupBox(this);
    CheckBox1 = new QCheckBox(GroupBox1);
    CheckBox3 = new QCheckBox(GroupBox1);
    CheckBox6 = new QCheckBox(GroupBox1);
    CheckBox2 = new QCheckBox(GroupBox1);
    CheckBox7 = new QCheckBox(GroupBox1);
    CheckBox8 = new QCheckBox(GroupBox1);
    auto *gl = new QVBoxLayout(GroupBox1);
    for (auto *c : {CheckBox1, CheckBox3, CheckBox6, CheckBox2, CheckBox7, CheckBox8}) {
        c->setChecked(true);
        gl->addWidget(c);
    }
    CBData = new QCheckBox(this);
    MaskEditOD = new QLineEdit(this);
    MaskEditDO = new QLineEdit(this);
    StaticText1 = new QLabel(this);
    // Admits up to two digits or blanks on each side of the dash, so even a bare "-" can be typed.
    // Whether the entry is a real day is decided only when the filter is applied.
    auto *v = new QRegularExpressionValidator(QRegularExpression("[ 0-9]{0,2}-[ 0-9]{0,2}"), this);
    for (auto *e : {MaskEditOD, MaskEditDO}) {
        e->setValidator(v);
        e->setMaxLength(5);
        e->setFixedWidth(60);
    }
    CBText = new QCheckBox(this);
    CBxAndOr = new QComboBox(this);
    StaticText3 = new QLabel(this);
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(16);
    BitBtn1 = new QPushButton(this);
    BitBtn3 = new QPushButton(this);
    BitBtn2 = new QPushButton(this);
    BitBtn1->setDefault(true);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox1);
    auto *dl = new QHBoxLayout;
    dl->addWidget(CBData);
    dl->addWidget(MaskEditOD);
    dl->addWidget(StaticText1);
    dl->addWidget(MaskEditDO);
    dl->addStretch(1);
    lay->addLayout(dl);
    auto *tl = new QHBoxLayout;
    tl->addWidget(CBText);
    tl->addWidget(CBxAndOr);
    tl->addWidget(StaticText3);
    tl->addWidget(Edit1);
    lay->addLayout(tl);
    auto *bl = new QHBoxLayout;
    bl->addWidget(BitBtn1);
    bl->addWidget(BitBtn3);
    bl->addWidget(BitBtn2);
    lay->addLayout(bl);

    CBxAndOr->addItems({Tekst(txt::EfOnly), Tekst(txt::EfAlso), Tekst(txt::EfExcept)});
    CBxAndOr->setCurrentIndex(0);
    // CBData and CBText start unticked and no toggled signal has fired yet, so their dependent
    // controls are disabled here by hand.
    for (QWidget *w : {static_cast<QWidget *>(MaskEditOD), static_cast<QWidget *>(MaskEditDO),
                       static_cast<QWidget *>(CBxAndOr), static_cast<QWidget *>(Edit1)})
        DisableControl(w);
    setWindowTitle(Tekst(txt::EvBtnSelect));
    GroupBox1->setTitle(Tekst(txt::EfGroupTypes));
    CheckBox1->setText(Tekst(txt::EfAlarms).toLower());
    CheckBox3->setText(Tekst(txt::EfArming));
    CheckBox6->setText(Tekst(txt::EfTroubles));
    CheckBox2->setText(Tekst(txt::EfGuards));
    CheckBox7->setText(Tekst(txt::EfFunctions));
    CheckBox8->setText(Tekst(txt::EfSystem));
    CBData->setText(Tekst(txt::EfFromDay));
    StaticText1->setText(Tekst(txt::EfToDay));
    StaticText3->setText(Tekst(txt::EfContaining));
    BitBtn1->setText(Tekst(txt::EfBtnApply));
    BitBtn3->setText(Tekst(txt::EfBtnAll));
    BitBtn2->setText(Tekst(txt::EfBtnCancel));
    DateFrom = DateTo = QDate::currentDate();

    connect(CBData, &QCheckBox::toggled, this, [this] { CBDataClick(); });
    connect(CBText, &QCheckBox::toggled, this, [this] { CBTextClick(); });
    connect(CBxAndOr, &QComboBox::currentIndexChanged, this, [this] { CBxAndOrChange(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormEventSort::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_posRestored) {
        m_posRestored = true;
        RestoreFormPos(this, RegistryKey + QStringLiteral("\\pos"));
    }
    // Refilled at each showing from the stored dates, so text that was cancelled or did not parse
    // is dropped.
    MaskEditOD->setText(DateFrom.toString("d-MM"));
    MaskEditDO->setText(DateTo.toString("d-MM"));
}

void TFormEventSort::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    SaveFormPos(this, RegistryKey + QStringLiteral("\\pos"));
}

void TFormEventSort::CBDataClick()
{
    for (QWidget *w : {static_cast<QWidget *>(MaskEditOD), static_cast<QWidget *>(MaskEditDO)})
        CBData->isChecked() ? EnableControl(w) : DisableControl(w);
}

void TFormEventSort::CBTextClick()
{
    for (QWidget *w : {static_cast<QWidget *>(CBxAndOr), static_cast<QWidget *>(Edit1)})
        CBText->isChecked() ? EnableControl(w) : DisableControl(w);
}

void TFormEventSort::CBxAndOrChange()
{
    StaticText3->setText(CBxAndOr->currentIndex() == 2 ? Tekst(txt::EfContainingPl) : Tekst(txt::EfContaining));
}

TEventFilter TFormEventSort::Filter() const
{
    TEventFilter f;
    // Order of TEventFilter::Classes, not of the control numbers: CheckBox2 belongs to index 3.
    const QCheckBox *boxes[6] = {CheckBox1, CheckBox3, CheckBox6, CheckBox2, CheckBox7, CheckBox8};
    for (int i = 0; i < 6; ++i) f.Classes[i] = boxes[i]->isChecked();
    f.DateOn = CBData->isChecked();
    f.FromText = MaskEditOD->text();
    f.ToText = MaskEditDO->text();
    f.TextOn = CBText->isChecked();
    f.AndOr = CBxAndOr->currentIndex();
    f.Text = Edit1->text();
    return f;
}

// Describes the filter for the list window's title. Classes are named only when at least one is
// unticked; with just CheckBox1 and CheckBox8 ticked the text starts with their two captions,
// joined by ", " and closed by "; ".
QString TFormEventSort::EventFilterSummary() const
{
    QString s;
    const QCheckBox *boxes[6] = {CheckBox1, CheckBox3, CheckBox6, CheckBox2, CheckBox7, CheckBox8};
    bool all = true;
    for (auto *b : boxes) all = all && b->isChecked();
    if (!all) {
        for (int i = 0; i < 5; ++i)
            if (boxes[i]->isChecked()) s += boxes[i]->text() + ", ";
        if (CheckBox8->isChecked()) s += CheckBox8->text() + "; ";
    }
    if (CBData->isChecked()) s += Tekst(txt::EfInPeriod) + MaskEditOD->text() + " ÷ " + MaskEditDO->text() + "; ";
    if (CBText->isChecked() && HasVisibleChars(Edit1->text()))
        s += CBxAndOr->currentText().toLower() +
             (CBxAndOr->currentIndex() == 2 ? Tekst(txt::EfSummaryContainingPl) : Tekst(txt::EfSummaryContaining)) +
             Edit1->text() + "\"";
    return s;
}

bool TFormEventSort::BitBtn1Click()
{
    TFormEV *ev = EnsureFormEV();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ev->LoadEventFile(EventFileName);
    ev->SelectedEvents.clear();
    const TEventFilter f = Filter();
    // Each date that parses is remembered by itself, even if the other one or the range as a whole
    // is refused below.
    if (f.DateOn) {
        const QDate a = RangeDate(f.FromText), b = RangeDate(f.ToText);
        if (a.isValid()) DateFrom = a;
        if (b.isValid()) DateTo = b;
    }
    // On refusal AllEvents still holds the freshly loaded full list, so the window gets the
    // caption for all events and is redrawn. The dialog stays open for a correction, because
    // accept() is not reached.
    if (!FilterEvents(ev->AllEvents, f, ev->SelectedEvents)) {
        QApplication::restoreOverrideCursor();
        ev->setWindowTitle(Tekst(txt::EvAllEventsCaption));
        ev->SGEVTopLeftChanged();
        PlayWaveOrBeep("Ding");
        T10Dlg::Message(Tekst(txt::EfDateError), T10Dlg::Error, false);
        return false;
    }
    ev->AllEvents = ev->SelectedEvents;
    // Row 0 is the header, so this is the first event; the row focused before may lie beyond the
    // end of the shorter list.
    ev->SGEV->FocusCell(ev->SGEV->Col(), 1);
    ev->SGEVTopLeftChanged();
    ev->setWindowTitle(Tekst(txt::EfSelectedCaption) + EventFilterSummary());
    accept();
    QApplication::restoreOverrideCursor();
    return true;
}

// Drops the selection by reading the file again, since applying a filter has overwritten
// AllEvents. The dialog's own settings stay as they are.
void TFormEventSort::BitBtn3Click()
{
    TFormEV *ev = EnsureFormEV();
    ev->LoadEventFile(EventFileName);
    ev->SGEVTopLeftChanged();
    accept();
}
