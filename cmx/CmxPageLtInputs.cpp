// CMX LT-2 inputs, control and notification page: the options of the four
// inputs, the SMS and DTMF codes of the eleven commands, and per event the
// telephones notified and the SMS text.
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "platform/MaskEdit.h"
#include "cmx/CmxCodecs.h"
#include "cmx/CmxPageHelpers.h"
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "core/CmxFields.h"
#include "core/Teksty.h"
#include "platform/FieldBinding.h"
#include "platform/VclGrid.h"

namespace {
// The inputs grid depends on this answer in rows 6 to 9: captions, bindings, editors, key rules
// and painting change together. The handlers ask at event time, but bindings are fixed when made,
// so ShowLtInputsPage binds again when the answer changes.
bool X10() { return CmxMinor10OrLater(); }

// Notification byte and SMS text of an event row (1-9).
int LtNotifyByte(int row)
{
    // The static table holds pointers to the address variables, not their values, so an address
    // that changes later is still read correctly. The order must match the row captions: row 3
    // takes b[2], input 2 violated.
    static std::uint16_t *const b[8] = {&CmxNotifyIn1Viol, &CmxNotifyIn1Rest, &CmxNotifyIn2Viol, &CmxNotifyIn2Rest,
                                        &CmxNotifyIn3Viol, &CmxNotifyIn3Rest, &CmxNotifyIn4Viol, &CmxNotifyIn4Rest};
    // The row must be 1 to 9. Row 9, the test, lies outside the table; the others are not range
    // checked.
    return row == 9 ? int(CmxNotifyTest) : int(*b[row - 1]);
}
// Uses the same row numbering as LtNotifyByte, so one row number gives both the kinds and the text
// of an event. Row 4, for example, is the restore of input 2 in both.
int LtSmsText(int row)
{
    static std::uint16_t *const t[8] = {&CmxSmsTextIn1Viol, &CmxSmsTextIn1Rest, &CmxSmsTextIn2Viol, &CmxSmsTextIn2Rest,
                                        &CmxSmsTextIn3Viol, &CmxSmsTextIn3Rest, &CmxSmsTextIn4Viol, &CmxSmsTextIn4Rest};
    return row == 9 ? int(CmxTestSmsText) : int(*t[row - 1]);
}

// The codec functions take a whole panel image and a real offset, while a binding hands over only
// its own bytes. This puts the one byte at its offset in a zeroed image, so it suits only codecs
// that look at no other byte.
TPanelImage OneByte(int ofs, std::uint8_t v)
{
    TPanelImage img{};
    img[ofs] = v;
    return img;
}

// A bit of a byte shown as " X".
TFieldBinding &BindMark(TFieldBindings &f, TStringGrid *g, int col, int row, int ofs, int bit)
{
    // Bits count from 1 here: bit 1 is mask 0x01 and bit 8 is 0x80. Input k can thus use bit k or,
    // for the upper half of the byte, bit k + 4.
    return f.BindCell(g, col, row, {ofs, 1, 1u << (bit - 1)})
        .Text([ofs, bit](const TFieldBytes &b) { return CmxBitMark(OneByte(ofs, b[0]), ofs, bit); },
              [ofs, bit](const QString &s, TFieldBytes &b) {
                  // The image starts from the stored byte, not from zero, because its other bits
                  // belong to other cells and the whole byte is copied back.
                  TPanelImage img = OneByte(ofs, b[0]);
                  CmxSetBitMark(img, ofs, s, bit);
                  b[0] = img[ofs];
              });
}

// The leading digits of an editor text (0 without any).
int LeadingDigits(const QString &s)
{
    const QString t = s.trimmed();
    // At most nine digits are taken, so the number always fits an int. The unit behind the digits
    // ends the scan: "45 min" gives 45, and a text that starts with a letter gives 0.
    int i = 0;
    while (i < t.size() && i < 9 && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) ++i;
    return t.left(i).toInt();
}

// A time of 7 bits with its unit bit, input k (rows 7 and 8 from x.10).
TFieldBinding &BindTime(TFieldBindings &f, TStringGrid *g, int k, int row, int ofs)
{
    // The whole byte is bound, digits and unit bit together; input 3 uses ofs + 2. The writer
    // passes on only the number from the text. The unit is switched separately, by the space key
    // in SG_we_LT4KeyPress.
    return f.BindCell(g, k, row, {ofs + k - 1, 1})
        .Text([ofs, k](const TFieldBytes &b) { return CmxTimeUnitText(ofs, k, OneByte(ofs + k - 1, b[0])); },
              CmxWriterAt(ofs + k - 1, [ofs, k](TPanelImage &img, const QString &s) { CmxSetTimeValue(img, ofs, k, LeadingDigits(s)); }));
}
}

// Creates the widgets and their handlers only. The cells get their fields in BindLtInputsPage, and
// ShowLtInputsPage writes the row captions of the inputs grid, since these depend on the version.
void TFormCMX4::BuildLtInputsPage()
{
    QWidget *page = Tab_LT_pow;
    auto *cols = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;

    auto *gWe = new TGroupBox(page, Tekst(txt::cxWejscia));
    gWe->setObjectName(QStringLiteral("GroupBox14"));
    auto *lWe = new QVBoxLayout(gWe);
    SG_we_LT4 = new TStringGrid(gWe, 5, 10);
    SG_we_LT4->setObjectName(QStringLiteral("SG_we_LT4"));
    SG_we_LT4->SetColWidths(0, 165);
    for (int k = 1; k <= 4; ++k) SG_we_LT4->SetColWidths(k, 60);
    SG_we_LT4->SetCells(0, 0, QString(12, QLatin1Char(' ')) + Tekst(txt::cxWejsciaDw).toUpper());
    for (int k = 1; k <= 4; ++k) SG_we_LT4->SetCells(k, 0, QStringLiteral(" %1 ").arg(k));
    CmxFitGrid(SG_we_LT4);
    lWe->addWidget(SG_we_LT4);
    for (int k = 0; k < 4; ++k) {
        auto *u = new TUpDown(SG_we_LT4);
        u->setObjectName(QStringLiteral("UpDown%1").arg(k + 5));
        // The Tag is the input number, 1 to 4, which UpDown5ChangingEx uses as the grid column.
        // The index in UpDownLt is one lower.
        u->Tag = k + 1;
        u->SetMin(0);
        u->SetMax(15);
        u->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { UpDown5ChangingEx(s, a, v, d); };
        u->PlaceAtCell(SG_we_LT4, k + 1, 2);
        UpDownLt[std::size_t(k)] = u;
    }
    left->addWidget(gWe);

    auto *gSter = new TGroupBox(page, Tekst(txt::cxSterowanie));
    gSter->setObjectName(QStringLiteral("GroupBox15"));
    auto *lSter = new QVBoxLayout(gSter);
    SG_ster_LT4 = new TStringGrid(gSter, 3, 12);
    SG_ster_LT4->setObjectName(QStringLiteral("SG_ster_LT4"));
    SG_ster_LT4->SetOptions(DefaultGridOptions | goEditing | goAlwaysShowEditor);
    SG_ster_LT4->SetColWidths(0, 153);
    SG_ster_LT4->SetColWidths(1, 69);
    SG_ster_LT4->SetColWidths(2, 45);
    SG_ster_LT4->SetCells(0, 0, Tekst(txt::cxPolecenie));
    SG_ster_LT4->SetCells(1, 0, QStringLiteral("SMS"));
    SG_ster_LT4->SetCells(2, 0, QStringLiteral("DTMF"));
    const QStringList n = CmxTextLines(txt::cxCommandNames);
    for (int k = 1; k <= 4; ++k) {
        SG_ster_LT4->SetCells(0, k, n.value(0) + QString::number(k));
        SG_ster_LT4->SetCells(0, 5 + k, n.value(2) + QString::number(k));
    }
    SG_ster_LT4->SetCells(0, 5, n.value(1));
    SG_ster_LT4->SetCells(0, 10, n.value(3));
    SG_ster_LT4->SetCells(0, 11, n.value(10));
    SG_ster_LT4->OnGetEditMask = SG_sterGetEditMask;
    SG_ster_LT4->OnKeyPress = SG_sterKeyPress;
    // An address of 65535 means that the command has no such code, so the cell cannot be entered.
    // BindLtInputsPage takes its addresses from the same lookup.
    SG_ster_LT4->OnSelectCell = [](TObject *, int c, int r, bool &can) {
        if (c >= 1 && r >= 1) can = CmxLtCommandCodeAddress(c, r) != 65535;
    };
    CmxFitGrid(SG_ster_LT4);
    lSter->addWidget(SG_ster_LT4);
    left->addWidget(gSter);
    left->addStretch(1);
    cols->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *gPow = new TGroupBox(page, Tekst(txt::cxPowiadamianie));
    gPow->setObjectName(QStringLiteral("GroupBox16"));
    auto *lPow = new QVBoxLayout(gPow);
    SG_POW_LT4 = new TStringGrid(gPow, 6, 10);
    SG_POW_LT4->setObjectName(QStringLiteral("SG_POW_LT4"));
    const int powWidths[6] = {120, 30, 30, 30, 30, 199};
    for (int c = 0; c < 6; ++c) SG_POW_LT4->SetColWidths(c, powWidths[c]);
    SG_POW_LT4->SetCells(0, 0, Tekst(txt::cidZdarzenie));
    for (int t = 1; t <= 4; ++t) SG_POW_LT4->SetCells(t, 0, Tekst(txt::cxTel) + QString::number(t));
    SG_POW_LT4->SetCells(5, 0, Tekst(txt::cxKomunikatSms));
    // Input k fills rows 2k - 1 and 2k, so input 3 has rows 5 and 6. LtNotifyByte and LtSmsText
    // rely on this order.
    for (int k = 1; k <= 4; ++k) {
        const QString in = Tekst(txt::cidWejscie) + QStringLiteral(" %1 ").arg(k);
        SG_POW_LT4->SetCells(0, 2 * k - 1, in + Tekst(txt::cxNaruszone));
        SG_POW_LT4->SetCells(0, 2 * k, in + Tekst(txt::cxKoniecNar));
    }
    SG_POW_LT4->SetCells(0, 9, Tekst(txt::dnTestGroup));
    CmxFitGrid(SG_POW_LT4);
    lPow->addWidget(SG_POW_LT4);
    right->addWidget(gPow);
    right->addStretch(1);
    cols->addLayout(right);
    cols->addStretch(1);

    // ---- notification grid: the kinds by keys, the SMS text in the editor
    SG_POW_LT4->OnSelectCell = [this](TObject *, int c, int, bool &) {
        // Editing is an option of the whole grid, so it is switched at each selection: on for the
        // SMS text, off for the telephone columns, whose keys choose a kind instead.
        SG_POW_LT4->SetOptions(c == 5 ? SG_POW_LT4->Options() | goEditing : SG_POW_LT4->Options() & ~goEditing);
    };
    SG_POW_LT4->OnGetEditMask = [](TObject *, int, int, QString &v) {
        v = WithFreeBlank(QStringLiteral("CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC;0;_"));
    };
    SG_POW_LT4->OnKeyPress = [this](TObject *s, TKeyChar &k) { SG_POW_LT4KeyPress(s, k); };
    // A marking click takes the same path as the space key. The key handler works on the grid's
    // current cell, so a call for another cell is dropped; otherwise the wrong cell would step.
    HookMarkingGrid(SG_POW_LT4, [this](int c, int r) {
        if (c != SG_POW_LT4->Col() || r != SG_POW_LT4->Row() || c < 1 || c > 4) return;
        TKeyChar k(' ');
        SG_POW_LT4KeyPress(SG_POW_LT4, k);
    });
    // The kinds are drawn in bold (the bound cells' painter runs inside).
    auto draw = SG_POW_LT4->OnDrawCell;
    // The previous painter is copied before this assignment, as the new one calls it. Bold is
    // switched off again afterwards so that captions and SMS texts do not inherit it.
    SG_POW_LT4->OnDrawCell = [this, draw](TObject *s, int c, int r, const TRect &rect, TGridDrawState st) {
        const bool bold = c >= 1 && c <= 4 && r >= 1;
        if (bold) SG_POW_LT4->Canvas()->Font().SetBold(true);
        if (draw) draw(s, c, r, rect, st);
        if (bold) SG_POW_LT4->Canvas()->Font().SetBold(false);
    };

    // ---- inputs grid
    SG_we_LT4->OnSelectCell = [this](TObject *, int, int r, bool &can) {
        if (r >= 8 && !X10()) can = false;
        // The editor only from x.10 in rows 6 to 8 (what row 9 would take is not stored).
        const bool edit = can && X10() && r >= 6 && r <= 8;
        SG_we_LT4->SetOptions(edit ? SG_we_LT4->Options() | goEditing : SG_we_LT4->Options() & ~goEditing);
    };
    SG_we_LT4->OnGetEditMask = [this](TObject *, int c, int r, QString &m) {
        // A time's unit bit (bit 7) names the unit behind its digits.
        const TFieldBinding *b = r == 7 || r == 8 ? PageFields(Tab_LT_pow).FindCell(SG_we_LT4, c, r) : nullptr;
        // Row 6 and cells without a binding give a null pointer here and count as unit bit clear.
        const bool unit = b && !b->Absent() && (b->ReadInt() & 0x80);
        // The same bit means different units by row: a stored 0x85 is 5 minutes in row 7 but 5
        // hours in row 8. With the bit clear, row 7 counts seconds and row 8 minutes.
        if (r == 6) m = QStringLiteral("00");
        else if (r == 7) m = QStringLiteral("009\\ ") + MaskLiteral(Tekst(unit ? txt::dnMin : txt::dnSec));
        else if (r == 8) m = QStringLiteral("009\\ ") + MaskLiteral(Tekst(unit ? txt::dnHours : txt::dnMin));
    };
    SG_we_LT4->OnKeyPress = [this](TObject *s, TKeyChar &k) { SG_we_LT4KeyPress(s, k); };
    HookMarkingGrid(SG_we_LT4, [this](int c, int r) {
        if (c != SG_we_LT4->Col() || r != SG_we_LT4->Row()) return;
        TKeyChar k(' ');
        SG_we_LT4KeyPress(SG_we_LT4, k);
    });
    // Rows 8 and 9 grey and empty before x.10.
    auto prevWe = SG_we_LT4->OnDrawCell;
    SG_we_LT4->OnDrawCell = [this, prevWe](TObject *s, int c, int r, const TRect &rect, TGridDrawState st) {
        TCanvas *cv = SG_we_LT4->Canvas();
        if (c >= 1 && r >= 8 && !X10()) {
            cv->Brush().SetColor(clBtnFace);
            cv->FillRect(rect);
            return;
        }
        if (prevWe) prevWe(s, c, r, rect, st);
    };
}

// Expects the page's earlier bindings to be gone, as after RebindPage. Offsets are read and
// captured now, and rows 6 to 9 are bound by the current version, so a version change needs a new
// run.
void TFormCMX4::BindLtInputsPage(TFieldBindings &f)
{
    for (int r = 1; r <= 9; ++r) {
        const int nb = LtNotifyByte(r);
        // Each telephone has two bits of the event's byte. Telephone 3 uses mask 3 << 4, which is
        // 0x30.
        for (int t = 1; t <= 4; ++t)
            f.BindCell(SG_POW_LT4, t, r, {nb, 1, 3u << (2 * (t - 1))})
                .Text([nb, t](const TFieldBytes &b) { return CmxNotifyKindTextLt(OneByte(nb, b[0]), nb, t); },
                      CmxWriterAt(nb, [nb, t](TPanelImage &img, const QString &s) { CmxSetNotifyKind(img, s, nb, t); }));
        f.BindCell(SG_POW_LT4, 5, r, {LtSmsText(r), 32}).Text(CmxTextReader(32), CmxTextWriter(LtSmsText(r), 32));
    }
    for (int r = 1; r <= 11; ++r) {
        const int sms = CmxLtCommandCodeAddress(1, r), dtmf = CmxLtCommandCodeAddress(2, r);
        f.BindCell(SG_ster_LT4, 1, r, {sms, 6}).Text(CmxTextReader(6), CmxTextWriter(sms, 6));
        CmxBindPhoneCell(f, SG_ster_LT4, r, dtmf, 2, 2);
    }
    const int blocks = CmxInputBlockFlags;
    for (int k = 1; k <= 4; ++k) {
        CmxBindInputBasics(f, SG_we_LT4, k);
        CmxBindBlockingCell(f, SG_we_LT4, k, 4);
        BindMark(f, SG_we_LT4, k, 5, CmxInputFlags2, k);
        if (X10()) {
            // The count shows as stored once its editor has written it (above 15 stores 15).
            const int at = CmxInputAutoBlockCounts + (k - 1) / 2;
            // Two inputs share a byte, the odd one in the upper half. Input 3 is in the second
            // byte with mask 0xF0, input 4 in the same byte with 0x0F.
            const int shift = k % 2 ? 4 : 0;
            f.BindCell(SG_we_LT4, k, 6, {at, 1, 0x0Fu << shift})
                .Text([shift](const TFieldBytes &b) { return QString::number((b[0] >> shift) & 15); },
                      CmxWriterAt(at, [k](TPanelImage &img, const QString &s) { CmxSetAutoBlockCount(img, k, LeadingDigits(s)); }))
                .After([this, k](TObject *) {
                    if (TFieldBinding *b = PageFields(Tab_LT_pow).FindCell(SG_we_LT4, k, 6))
                        SG_we_LT4->SetCells(k, 6, b->ReadString(PanelImage));
                });
            BindTime(f, SG_we_LT4, k, 7, CmxCounterResetTime);
            BindTime(f, SG_we_LT4, k, 8, CmxAutoBlockTime);
            // Uses the upper four bits of this byte; the notification page binds the lower four to
            // its CB_p boxes.
            BindMark(f, SG_we_LT4, k, 9, CmxInputFlags, k + 4);
        } else {
            // Before x.10 both rows are marks in one byte, row 6 in the lower half and row 7 in
            // the upper: input 2 has 0x02 and 0x20.
            BindMark(f, SG_we_LT4, k, 6, blocks, k);
            BindMark(f, SG_we_LT4, k, 7, blocks, k + 4);
        }
    }
}

void TFormCMX4::ShowLtInputsPage()
{
    if (!FormCMX4) return;
    const QString key = QString::number(X10());
    // A new binding is needed on the first show and whenever the x.10 answer differs from the one
    // last bound for.
    if (!m_pageBound[4] || key != m_ltInputsBoundFor) {
        TFieldBindings &f = RebindPage(Tab_LT_pow);
        // Rows 6 and 7 change their meaning with the version, and rows 8 and 9 have no field
        // before x.10, so old texts must not remain.
        for (int r = 6; r <= 9; ++r)
            for (int k = 1; k <= 4; ++k) SG_we_LT4->SetCells(k, r, QString());
        BindLtInputsPage(f);
        m_pageBound[4] = true;
        m_ltInputsBoundFor = key;
    }
    const QStringList rows = CmxTextLines(txt::cxInputRows), rows10 = CmxTextLines(txt::cxLtInputRows10);
    const QString caption[10] = {QString(),      rows.value(0), rows.value(1), rows.value(2), rows.value(5),
                                 rows.value(6), rows.value(3), rows.value(4), QString(),     QString()};
    for (int r = 1; r <= 9; ++r) SG_we_LT4->SetCells(0, r, caption[r]);
    if (X10()) {
        for (int r = 6; r <= 8; ++r) SG_we_LT4->SetCells(0, r, rows10.value(r - 6));
        SG_we_LT4->SetCells(0, 9, rows.value(7));
    }
    PageFields(Tab_LT_pow).Refresh();
    // The up-downs are not bound themselves. Without this step an arrow click would count on from
    // an old position instead of the stored value.
    for (int k = 1; k <= 4; ++k)
        if (const TFieldBinding *b = PageFields(Tab_LT_pow).FindCell(SG_we_LT4, k, 2))
            UpDownLt[std::size_t(k - 1)]->SetPosition(b->ReadInt());
    SG_we_LT4->viewport()->update();
}

// Telephone cells: the space key steps empty, "s", "c"; s and c choose; any other key empties.
void TFormCMX4::SG_POW_LT4KeyPress(TObject *, TKeyChar &key)
{
    const int c = SG_POW_LT4->Col(), r = SG_POW_LT4->Row();
    if (c == 5) {
        // Codes below 32, such as Backspace, must reach the editor; only printable characters
        // outside CmxTextChars are dropped.
        if (key.unicode() >= 32 && !CmxHas(CmxTextChars, key)) key = TKeyChar(0);
        return;
    }
    // Tab is left to the grid. Without this exit it would count as "any other key" and empty the
    // cell.
    if (c < 1 || c > 4 || r < 1 || key.unicode() == 9) return;
    const QString cur = SG_POW_LT4->Cells(c, r);
    const char16_t k = key.unicode();
    key = TKeyChar(0);
    QString next;
    // The variable next starts empty, so a cell showing "c" matches neither branch and steps back
    // to empty.
    if (k == u' ') {
        if (cur.isEmpty()) next = QStringLiteral("s");
        else if (cur.contains(QLatin1Char('s'))) next = QStringLiteral("c");
    } else if (k == u's' || k == u'S') {
        next = QStringLiteral("s");
    } else if (k == u'c' || k == u'C') {
        next = QStringLiteral("c");
    }
    SG_POW_LT4->SetCells(c, r, next);
    // Setting the cell changes only the text shown; Store() passes it on through the binding,
    // whose writer sets this telephone's two bits.
    if (TFieldBinding *b = PageFields(Tab_LT_pow).FindCell(SG_POW_LT4, c, r)) b->Store();
}

void TFormCMX4::SG_we_LT4KeyPress(TObject *, TKeyChar &key)
{
    const int c = SG_we_LT4->Col(), r = SG_we_LT4->Row();
    const char16_t k = key.unicode();
    if (c < 1 || c > 4 || r < 1) return;
    const bool x10 = X10();
    if (x10 && r >= 6 && r <= 8) {
        if ((r == 7 || r == 8) && k == u' ') {
            // The blank switches the unit and is consumed.
            key = TKeyChar(0);
            // The open editor still carries the old unit in its mask, so it is closed before the
            // bit flips.
            SG_we_LT4->HideEditor();
            if (TFieldBinding *b = PageFields(Tab_LT_pow).FindCell(SG_we_LT4, c, r); b && !b->Absent()) {
                // Only the unit bit flips and the number is not converted: 0x05 becomes 0x85, so 5
                // seconds in row 7 turn into 5 minutes.
                b->WriteInt(b->ReadInt() ^ 0x80);
                b->Refresh();
            }
            return;
        }
        // Digits go to the editor.
        if (k >= 32 && (k < u'0' || k > u'9')) key = TKeyChar(0);
        return;
    }
    key = TKeyChar(0);
    // The key is already consumed; a true result means the shared input handling has dealt with
    // it. What remains are the mark cells, which react to the space key alone.
    if (InputBasicKey(SG_we_LT4, Tab_LT_pow, UpDownLt, c, r, k)) return;
    if (k != u' ' || (r >= 8 && !x10)) return;
    SG_we_LT4->SetCells(c, r, SG_we_LT4->Cells(c, r).isEmpty() ? QStringLiteral(" X") : QString());
    if (TFieldBinding *b = PageFields(Tab_LT_pow).FindCell(SG_we_LT4, c, r)) b->Store();
}

void TFormCMX4::UpDown5ChangingEx(TObject *sender, bool &, int value, TUpDownDirection)
{
    auto *u = static_cast<TUpDown *>(sender);
    // The proposed value is checked here because it is written straight to the field, before the
    // control has taken it over.
    if (value < 0 || value > 15) return;
    if (TFieldBinding *b = PageFields(Tab_LT_pow).FindCell(SG_we_LT4, u->Tag, 2)) {
        b->WriteInt(value);
        b->Refresh();
    }
}
