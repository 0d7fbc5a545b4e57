// CMX-4 notification page: notification telephones, the kind of each event
// per telephone, SMS texts, options, the test period and the SMS control words.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxPageHelpers.h"
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "core/CmxFields.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "platform/FieldBinding.h"
#include "platform/VclGrid.h"
#include "platform/WindowHelpers.h"
#include "platform/MaskEdit.h"

namespace {
// Compares texts, so "4.10" counts as above "4.09", and an empty version counts as older. The
// answer chooses between two sets of fields on this page, such as MaskEdit4 or MaskEdit17 for the
// test period.
bool From409() { return CmxModuleVersion() >= QLatin1String("4.09"); }

// Notification byte and SMS text of an event row (1-11).
int NotifyByte(int row)
{
    // The table points to the address variables, so their current values are read at each call.
    // The order is that of the captions in SG_pow: row 9 is the line failure, row 10 its end.
    static std::uint16_t *const b[10] = {&CmxNotifyIn1Viol, &CmxNotifyIn1Rest, &CmxNotifyIn2Viol, &CmxNotifyIn2Rest,
                                         &CmxNotifyIn3Viol, &CmxNotifyIn3Rest, &CmxNotifyIn4Viol, &CmxNotifyIn4Rest,
                                         &CmxNotifyLineFail, &CmxNotifyLineRest};
    // The row must be 1 to 11; row 11 is the test and is not in the table.
    return row == 11 ? int(CmxNotifyTest) : int(*b[row - 1]);
}
// Follows the row numbering of NotifyByte, so the loop in BindNotificationPage can use one row
// number for kinds and text.
int SmsText(int row)
{
    static std::uint16_t *const t[10] = {&CmxSmsTextIn1Viol, &CmxSmsTextIn1Rest, &CmxSmsTextIn2Viol, &CmxSmsTextIn2Rest,
                                         &CmxSmsTextIn3Viol, &CmxSmsTextIn3Rest, &CmxSmsTextIn4Viol, &CmxSmsTextIn4Rest,
                                         &CmxSmsTextLineFail, &CmxSmsTextLineRest};
    return row == 11 ? int(CmxTestSmsText) : int(*t[row - 1]);
}
// Rows 1 to 5 of StringGrid4: the word for changing the period first, then those for the four
// telephone numbers.
int SmsWord(int row)
{
    static std::uint16_t *const w[5] = {&CmxSmsWord1, &CmxSmsWord2, &CmxSmsWord3, &CmxSmsWord4, &CmxSmsWord5};
    return *w[row - 1];
}

// Takes a mask such as 0x04, not a bit number. The lambda keeps only the pointer to the mark, so
// the text must outlive the binding, as a string literal does.
TReadText Mark(std::uint8_t bit, const char *mark = " X")
{
    return [bit, mark](const TFieldBytes &b) { return b[0] & bit ? QString::fromLatin1(mark) : QString(); };
}
// Any text at all sets the bit and an empty one clears it; the other bits stay. With mask 0x04, an
// empty text turns 0x05 into 0x01.
TWriteText SetMark(std::uint8_t bit)
{
    return [bit](const QString &s, TFieldBytes &b) { b[0] = std::uint8_t(s.isEmpty() ? b[0] & ~bit : b[0] | bit); };
}

// The cells of a grid that a version lacks: grey, no text.
void GreyCells(TStringGrid *g, std::function<bool(int col, int row)> grey)
{
    // The painter already installed is kept and called for the cells that are not grey.
    auto prev = g->OnDrawCell;
    g->OnDrawCell = [g, grey, prev](TObject *s, int c, int r, const TRect &rect, TGridDrawState st) {
        // The condition is asked at each paint, so a change of version shows without installing
        // the painter again. Captions in row 0 and column 0 are never greyed.
        if (c >= 1 && r >= 1 && grey(c, r)) {
            g->Canvas()->Brush().SetColor(clBtnFace);
            g->Canvas()->FillRect(rect);
            // Returns before the earlier painter, which would otherwise draw the cell's content
            // over the grey.
            return;
        }
        if (prev) prev(s, c, r, rect, st);
    };
}
}

// Builds the controls of both version ranges. Which of them work is settled later by
// BindNotificationPage, by the grey cells and by the selection rules.
void TFormCMX4::BuildNotificationPage()
{
    QWidget *page = TabSheet2;
    auto *cols = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;

    GroupBox2 = new TGroupBox(page, Tekst(txt::cxOpcjePow));
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *g2 = new QVBoxLayout(GroupBox2);
    // The Tags given here do not choose the bits on this page: BindNotificationPage names byte and
    // mask for each box itself.
    auto box = [this](QWidget *parent, const char *name, int text, int tag) {
        auto *c = new TCheckBox(parent, Tekst(text));
        c->setObjectName(QString::fromLatin1(name));
        c->Tag = tag;
        return c;
    };
    CheckBox1 = box(GroupBox2, "CheckBox1", txt::cxPriorytet, 0);
    CheckBox2 = box(GroupBox2, "CheckBox2", txt::cxDzwieki, 1);
    CheckBox9 = box(GroupBox2, "CheckBox9", txt::cxSmsBezSpacji, 12);
    CheckBox33 = box(GroupBox2, "CheckBox33", txt::cxTrStatus, 0);
    for (TCheckBox *c : {CheckBox1, CheckBox2, CheckBox9}) c->OnClick = [this](TObject *s) { CheckBox1Click(s); };
    for (TCheckBox *c : {CheckBox1, CheckBox2, CheckBox9, CheckBox33}) g2->addWidget(c);
    left->addWidget(GroupBox2);

    GroupBoxTest = new TGroupBox(page, Tekst(txt::cxTrTestowaCo));
    GroupBoxTest->setObjectName(QStringLiteral("GroupBox9"));
    auto *gt = new QHBoxLayout(GroupBoxTest);
    const QString h = MaskLiteral(Tekst(txt::dnHours)), m = MaskLiteral(Tekst(txt::dnMin)), d = MaskLiteral(Tekst(txt::dnDays));
    // The unit names are literals of the mask, and the 0 after the first semicolon keeps literals
    // out of the text. The bindings therefore get digits only, four for MaskEdit4 and six for
    // MaskEdit17.
    MaskEdit4 = CmxEdit(GroupBoxTest, "MaskEdit4", QStringLiteral("!99 ") + h + QStringLiteral(" 99 ") + m + QStringLiteral(";0;_"), 150);
    MaskEdit17 = CmxEdit(GroupBoxTest, "MaskEdit17",
                         QStringLiteral("99 ") + d + QStringLiteral(" 99 ") + h + QStringLiteral(" 99 ") + m + QStringLiteral(";0;_"),
                         180);
    gt->addWidget(MaskEdit4);
    gt->addWidget(MaskEdit17);
    gt->addStretch(1);
    left->addWidget(GroupBoxTest);

    GB_INmessifTLok = new TGroupBox(page, Tekst(txt::cxPowSprawnej));
    GB_INmessifTLok->setObjectName(QStringLiteral("GB_INmessifTLok"));
    auto *gi = new QHBoxLayout(GB_INmessifTLok);
    for (int k = 0; k < 4; ++k) {
        auto *c = new TCheckBox(GB_INmessifTLok, Tekst(txt::cxZWejscia) + QStringLiteral(" %1").arg(k + 1));
        c->setObjectName(QStringLiteral("CB_p%1").arg(k));
        // The index is also the bit number in CmxInputFlags, so box 0 for input 1 stands for 0x01.
        c->Tag = k;
        CB_p[std::size_t(k)] = c;
        gi->addWidget(c);
    }
    left->addWidget(GB_INmessifTLok);

    GroupBox8 = new TGroupBox(page, Tekst(txt::cxSterowanieSms));
    GroupBox8->setObjectName(QStringLiteral("GroupBox8"));
    auto *g8 = new QVBoxLayout(GroupBox8);
    StringGrid4 = new TStringGrid(GroupBox8, 2, 6);
    StringGrid4->setObjectName(QStringLiteral("StringGrid4"));
    StringGrid4->SetOptions(DefaultGridOptions | goEditing | goAlwaysShowEditor);
    StringGrid4->SetColWidths(0, 150);
    StringGrid4->SetColWidths(1, 70);
    StringGrid4->SetCells(0, 0, Tekst(txt::cxPolecenie));
    StringGrid4->SetCells(1, 0, QStringLiteral("SMS"));
    StringGrid4->SetCells(0, 1, Tekst(txt::cxZmienOkres));
    for (int n = 1; n <= 4; ++n) StringGrid4->SetCells(0, n + 1, Tekst(txt::cxZmienNrTel) + QStringLiteral(" %1").arg(n));
    StringGrid4->OnGetEditMask = [](TObject *, int, int, QString &v) { v = WithFreeBlank(QStringLiteral("CCCCCC;0;_")); };
    StringGrid4->OnKeyPress = [](TObject *, TKeyChar &k) {
        if (k.unicode() >= 128) k = TKeyChar(0);
    };
    CmxFitGrid(StringGrid4);
    g8->addWidget(StringGrid4);
    left->addWidget(GroupBox8);
    left->addStretch(1);
    cols->addLayout(left);

    auto *right = new QVBoxLayout;
    GroupBoxTel = new TGroupBox(page, Tekst(txt::cxNumeryTel));
    GroupBoxTel->setObjectName(QStringLiteral("GroupBoxTel"));
    auto *gtel = new QVBoxLayout(GroupBoxTel);
    ST_telPow = new TStringGrid(GroupBoxTel, 7, 5);
    ST_telPow->setObjectName(QStringLiteral("ST_telPow"));
    ST_telPow->SetOptions(DefaultGridOptions);
    const int telWidths[7] = {30, 23, 120, 42, 34, 30, 30};
    for (int c = 0; c < 7; ++c) ST_telPow->SetColWidths(c, telWidths[c]);
    const QString telHead[7] = {QString(), QStringLiteral("\"+\""), Tekst(txt::cxNumerTel), Tekst(txt::cxKomX2),
                                Tekst(txt::cxIlPow), Tekst(txt::cxPotw), QStringLiteral("SMS")};
    for (int c = 0; c < 7; ++c) ST_telPow->SetCells(c, 0, telHead[c]);
    for (int n = 1; n <= 4; ++n) ST_telPow->SetCells(0, n, QString::number(n));
    WidenColumnsForCells(ST_telPow);
    CmxFitGrid(ST_telPow);
    gtel->addWidget(ST_telPow);
    right->addWidget(GroupBoxTel);

    SG_pow = new TStringGrid(page, 6, 12);
    SG_pow->setObjectName(QStringLiteral("SG_pow"));
    SG_pow->SetOptions(DefaultGridOptions);
    const int powWidths[6] = {120, 35, 35, 35, 35, 255};
    for (int c = 0; c < 6; ++c) SG_pow->SetColWidths(c, powWidths[c]);
    SG_pow->SetCells(0, 0, Tekst(txt::cidZdarzenie));
    for (int t = 1; t <= 4; ++t) SG_pow->SetCells(t, 0, Tekst(txt::cxTel) + QString::number(t));
    SG_pow->SetCells(5, 0, Tekst(txt::cxKomunikatSms));
    // Input k takes rows 2k - 1 and 2k, so input 4 ends at row 8 and the line events follow from
    // row 9.
    for (int k = 1; k <= 4; ++k) {
        const QString in = Tekst(txt::cidWejscie) + QStringLiteral(" %1 ").arg(k);
        SG_pow->SetCells(0, 2 * k - 1, in + Tekst(txt::cxNaruszone));
        SG_pow->SetCells(0, 2 * k, in + Tekst(txt::cxKoniecNar));
    }
    SG_pow->SetCells(0, 9, Tekst(txt::cxAwariaLinii));
    SG_pow->SetCells(0, 10, Tekst(txt::cxKoniecAwarii));
    SG_pow->SetCells(0, 11, Tekst(txt::dnTestGroup));
    CmxFitGrid(SG_pow);
    right->addWidget(SG_pow);
    right->addStretch(1);
    cols->addLayout(right, 1);

    // ---- grid rules
    ST_telPow->OnSelectCell = [this](TObject *, int c, int, bool &) {
        // Only the number, and from 4.09 the count in column 4, are typed. The other columns are
        // marks set by key or click, so the editor is switched off for them.
        const bool edit = c == 2 || (c == 4 && From409());
        ST_telPow->SetOptions(edit ? ST_telPow->Options() | goEditing : ST_telPow->Options() & ~goEditing);
    };
    ST_telPow->OnGetEditMask = [](TObject *, int c, int, QString &v) {
        v = c == 4 ? QStringLiteral("99") : QStringLiteral("cccccccccccccccc");
    };
    ST_telPow->OnKeyPress = [this](TObject *s, TKeyChar &k) { ST_telPowKeyPress(s, k); };
    ST_telPow->OnMouseMove = [this](TObject *, TShiftState, int x, int y) {
        int c = 0, r = 0;
        // Outside the cells the position becomes -1, -1. Coming back to the same cell then counts
        // as a change and shows its hint again.
        if (!ST_telPow->MouseToCell(x, y, c, r)) c = r = -1;
        // Mouse moves within one cell stop here, so the hint is not hidden and shown anew at each
        // of them.
        if (c == m_hintCol && r == m_hintRow) return;
        m_hintCol = c;
        m_hintRow = r;
        QToolTip::hideText();
        const QString hint = c == 4 ? Tekst(txt::cxHintIlosc)
                             : c == 5 ? Tekst(txt::cxHintPotw)
                             : c == 6 ? Tekst(txt::cxHintSms)
                                      : QString();
        ST_telPow->SetHint(hint);
        if (!hint.isEmpty()) QToolTip::showText(QCursor::pos(), hint, ST_telPow);
    };
    HookMarkingGrid(ST_telPow, [this](int c, int r) {
        // Clicks mark only in the mark columns and only on the current cell, since the key handler
        // works on that one. Whether the version has the column is checked there.
        if (c != ST_telPow->Col() || r != ST_telPow->Row() || (c != 1 && c != 3 && c != 5 && c != 6)) return;
        TKeyChar k(' ');
        ST_telPowKeyPress(ST_telPow, k);
    });
    // Matches the bindings: from 4.09 column 1 has no field, before that columns 4 to 6 have none.
    GreyCells(ST_telPow, [](int c, int) { return From409() ? c == 1 : c >= 4; });

    SG_pow->OnSelectCell = [this](TObject *, int c, int r, bool &can) {
        // The test row exists only above 4.02. The same condition greys the row, keeps it unbound
        // and stops its keys, so the four places must agree.
        if (r == 11 && !CmxVersionAbove402()) {
            can = false;
            return;
        }
        SG_pow->SetOptions(c == 5 ? SG_pow->Options() | goEditing : SG_pow->Options() & ~goEditing);
    };
    SG_pow->OnGetEditMask = [](TObject *, int, int, QString &v) {
        v = WithFreeBlank(QStringLiteral("CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC;0;_"));
    };
    SG_pow->OnKeyPress = [this](TObject *s, TKeyChar &k) { SG_powKeyPress(s, k); };
    HookMarkingGrid(SG_pow, [this](int c, int r) {
        if (c != SG_pow->Col() || r != SG_pow->Row() || c < 1 || c > 4) return;
        TKeyChar k(' ');
        SG_powKeyPress(SG_pow, k);
    });
    GreyCells(SG_pow, [](int, int r) { return r == 11 && !CmxVersionAbove402(); });
}

// Each cell or box is tied to a byte and a mask for the version found now. ShowNotification drops
// the old bindings and calls this again when the version range changes.
void TFormCMX4::BindNotificationPage(TFieldBindings &f)
{
    const bool old = !From409(), above402 = CmxVersionAbove402();
    f.Bind(CheckBox1, {CmxOptionBits0, 1, 0x01});
    f.Bind(CheckBox2, {CmxOptionBits0, 1, 0x02});
    // The same bit is the main page's CheckBox31 from 4.09; a hidden box writes nothing.
    if (old) f.Bind(CheckBox9, {CmxOptionBits1, 1, 0x04});
    else f.Bind(CheckBox33, {CmxOptionBits3, 1, 0x08});
    // Only the lower four bits are bound here; the upper four are marks in row 9 of the LT inputs
    // grid from x.10.
    for (int k = 0; k < 4; ++k) f.Bind(CB_p[std::size_t(k)], {CmxInputFlags, 1, 1u << k});

    // Versions above 4.02 and below 4.09 have this two-byte period. Up to 4.02 neither period box
    // is bound.
    if (old && above402) {
        // Hours and minutes, packed; FF FF (no period) or a time that is no packed time shows empty.
        f.Bind(MaskEdit4, {CmxTestPeriod, 2})
            .Text(
                [](const TFieldBytes &b) {
                    // The hexadecimal digits are the decimal ones: 0x12 0x30 reads "1230", 12
                    // hours 30 minutes. FF FF fails the first comparison, and 0x07 0x60 fails
                    // because the tens of minutes exceed 5.
                    const QString s = IntToHexEven(b[0]) + IntToHexEven(b[1]);
                    if (s.size() != 4 || s.mid(0, 1) > QLatin1String("9") || s.mid(1, 1) > QLatin1String("9") ||
                        s.mid(2, 1) > QLatin1String("5") || s.mid(3, 1) > QLatin1String("9"))
                        return QString();
                    return s;
                },
                [](const QString &t, TFieldBytes &b) {
                    if (t.isEmpty()) {
                        b[0] = b[1] = 0xFF;
                        return;
                    }
                    // A short entry is filled with zeros from the left, so "130" becomes "0130"
                    // and is stored as 0x01 0x30.
                    const QString s = t.rightJustified(4, QLatin1Char('0'));
                    b[0] = std::uint8_t(HexToInt(s.mid(0, 2)));
                    b[1] = std::uint8_t(HexToInt(s.mid(2, 2)));
                })
            // Minutes beyond 59 become 59 when a changed period is left.
            .WhenLeftChanged([this](TFieldBinding &b) {
                // isHidden() tells whether the box itself was hidden, not whether its page is out
                // of sight.
                if (MaskEdit4->isHidden()) return;
                const TFieldBytes v = b.ReadBytes(PanelImage);
                // Packed digits keep their order when compared as hexadecimal, so 0x75 is above
                // 0x59 and an entry of 1275 becomes 1259. FF is left alone as it means no period.
                // This must precede the refresh, which would show such minutes as empty.
                if (v[1] != 0xFF && v[1] > 0x59) b.WriteString(IntToHexEven(v[0]) + QStringLiteral("59"));
                b.Refresh();
            });
    }
    if (!old) {
        // Days, hours, minutes, packed; beyond 31 days, 24 hours or 59 minutes shows 000000.
        f.Bind(MaskEdit17, {CmxTestPeriod, 3})
            .Text(CmxPeriodText, CmxSetPeriod)
            // A changed period beyond the limits becomes 00 00 00 when it is left.
            .WhenLeftChanged([this](TFieldBinding &b) {
                if (MaskEdit17->isHidden()) return;
                // Reading gives 000000 for a period beyond the limits, and writing that text back
                // brings the stored bytes into line with what is shown.
                b.WriteString(b.ReadString(PanelImage));
                b.Refresh();
            });
    }

    for (int n = 1; n <= 4; ++n) {
        const auto bit = std::uint8_t(1u << (n - 1));
        // Telephone 4 uses 0x08 of CmxOptionBits3, the bit that CheckBox33 has from 4.09. The
        // version test keeps the two from being bound together.
        if (old) f.BindCell(ST_telPow, 1, n, {CmxOptionBits3, 1, bit}).Text(Mark(bit, " +"), SetMark(bit));
        CmxBindPhoneCell(f, ST_telPow, n, CmxNotifyNumber1[n], 8, 2);
        f.BindCell(ST_telPow, 3, n, {CmxOptionBits2, 1, bit}).Text(Mark(bit), SetMark(bit));
        if (!old) {
            const int at = n <= 2 ? CmxPhoneTest12 : CmxPhoneTest34;
            // Two telephones share a byte, the odd one in the upper half: telephone 3 uses
            // CmxPhoneTest34 with 0xF0, telephone 4 the same byte with 0x0F.
            const std::uint8_t nib = n % 2 ? 0xF0 : 0x0F;
            const int shift = n % 2 ? 4 : 0;
            f.BindCell(ST_telPow, 4, n, {at, 1, nib})
                .Text([nib, shift](const TFieldBytes &b) { return QString::number(std::max(1, (b[0] & nib) >> shift)); },
                      [nib, shift](const QString &s, TFieldBytes &b) {
                          bool ok = false;
                          int v = s.trimmed().toInt(&ok);
                          // The count is held within 1 to 15, which fits the half byte. An empty
                          // or unreadable text becomes 1, and 20 becomes 15. The reader likewise
                          // shows a stored 0 as 1.
                          v = std::clamp(ok ? v : 0, 1, 15);
                          // The other telephone's half is kept: writing 7 for telephone 1 turns
                          // 0x35 into 0x75.
                          b[0] = std::uint8_t((b[0] & ~nib) | (v << shift));
                      });
            // Each telephone has two neighbouring bits, the lower for column 5 and the upper for
            // column 6. Telephone 3 has 0x10 and 0x20.
            const auto p = std::uint8_t(1u << (2 * (n - 1))), q = std::uint8_t(p << 1);
            f.BindCell(ST_telPow, 5, n, {CmxPhoneTestFlags, 1, p}).Text(Mark(p), SetMark(p));
            f.BindCell(ST_telPow, 6, n, {CmxPhoneTestFlags, 1, q}).Text(Mark(q), SetMark(q));
        }
    }

    for (int r = 1; r <= 11; ++r) {
        if (r == 11 && !above402) break;
        const int nb = NotifyByte(r);
        for (int t = 1; t <= 4; ++t) {
            // Telephone t owns bits 2t - 2 and 2t - 1 of the event's byte; telephone 4 has 0xC0.
            const auto mask = std::uint8_t(3u << (2 * (t - 1)));
            f.BindCell(SG_pow, t, r, {nb, 1, mask})
                .Text(
                    [t](const TFieldBytes &b) {
                        // The reader has just this one byte, so it is placed at offset 0 and the
                        // codec is told offset 0. The writer below works with the real address
                        // instead.
                        TPanelImage img{};
                        img[0] = b[0];
                        return CmxNotifyKindText(img, 0, t);
                    },
                    CmxWriterAt(nb, [nb, t](TPanelImage &img, const QString &s) { CmxSetNotifyKind(img, s, nb, t); }));
        }
        f.BindCell(SG_pow, 5, r, {SmsText(r), 32}).Text(CmxTextReader(32), CmxTextWriter(SmsText(r), 32));
    }
    // Below 4.09 the cells of StringGrid4 have no binding, so nothing typed there is stored
    // through this page.
    if (!old)
        for (int r = 1; r <= 5; ++r)
            f.BindCell(StringGrid4, 1, r, {SmsWord(r), 6}).Text(CmxTextReader(6), CmxTextWriter(SmsWord(r), 6));
}

void TFormCMX4::ShowNotification()
{
    if (!FormCMX4) return;
    // The address of the test notification is part of the key, so a changed address alone also
    // leads to new bindings, even within the same version range.
    const QString key = QStringLiteral("%1/%2/%3").arg(From409()).arg(CmxVersionAbove402()).arg(int(CmxNotifyTest));
    if (!m_pageBound[1] || key != m_notifyBoundFor) {
        // Cells a version lacks keep no text of another version.
        for (int n = 1; n <= 4; ++n)
            for (int c : {1, 4, 5, 6}) ST_telPow->SetCells(c, n, QString());
        for (int c = 1; c <= 5; ++c) SG_pow->SetCells(c, 11, QString());
        for (int r = 1; r <= 5; ++r) StringGrid4->SetCells(1, r, QString());
        TFieldBindings &f = RebindPage(TabSheet2);
        // At most one of the two boxes is bound afterwards, and neither up to 4.02. The unbound
        // one would otherwise keep its old digits.
        MaskEdit4->SetText(QString());
        MaskEdit17->SetText(QString());
        BindNotificationPage(f);
        // The kinds are drawn in bold.
        auto draw = SG_pow->OnDrawCell;
        SG_pow->OnDrawCell = [this, draw](TObject *s, int c, int r, const TRect &rect, TGridDrawState st) {
            const bool bold = c >= 1 && c <= 4 && r >= 1;
            if (bold) SG_pow->Canvas()->Font().SetBold(true);
            if (draw) draw(s, c, r, rect, st);
            if (bold) SG_pow->Canvas()->Font().SetBold(false);
        };
        m_pageBound[1] = true;
        m_notifyBoundFor = key;
    }
    // The box is enabled for exactly the versions in which BindNotificationPage gives it a field.
    if (CmxVersionAbove402() && !From409()) EnableControl(MaskEdit4);
    else DisableControl(MaskEdit4);
    // Runs at each show, even without a new binding, so the page follows changes made to the panel
    // data in the meantime.
    PageFields(TabSheet2).Refresh();
}

// Telephone cells step through the kinds with the space key or take v, s, c.
void TFormCMX4::SG_powKeyPress(TObject *, TKeyChar &key)
{
    const int c = SG_pow->Col(), r = SG_pow->Row();
    if (c == 5) {
        if (key.unicode() >= 32 && !CmxHas(CmxTextChars, key)) key = TKeyChar(0);
        return;
    }
    if (c < 1 || c > 4 || r < 1) return;
    const bool above402 = CmxVersionAbove402();
    const QString cur = SG_pow->Cells(c, r);
    const QChar k = QChar(key).toLower();
    QString next;
    if (key.unicode() == u' ') {
        // Above 4.02 the cell steps empty, "v", "s", "c", empty. Up to 4.02 there is no "c", so
        // "s" goes straight back to empty.
        if (cur.isEmpty()) next = QStringLiteral("v");
        else if (cur.contains(QLatin1Char('v'))) next = QStringLiteral("s");
        else if (cur.contains(QLatin1Char('c'))) next.clear();
        else if (cur.contains(QLatin1Char('s'))) next = above402 ? QStringLiteral("c") : QString();
    } else if (k == QLatin1Char('v')) {
        next = QStringLiteral("v");
    } else if (k == QLatin1Char('s')) {
        next = QStringLiteral("s");
    } else if (k == QLatin1Char('c') && above402) {
        next = QStringLiteral("c");
    }
    // The key is consumed even where nothing changes. A character that chose no kind has left next
    // empty and so empties the cell.
    key = TKeyChar(0);
    if (r == 11 && !above402) return;
    SG_pow->SetCells(c, r, next);
    // The binding's writer turns the text into this telephone's two bits; the bits of the other
    // three share the byte.
    if (TFieldBinding *b = PageFields(TabSheet2).FindCell(SG_pow, c, r)) b->Store();
}

void TFormCMX4::ST_telPowKeyPress(TObject *, TKeyChar &key)
{
    const int c = ST_telPow->Col(), r = ST_telPow->Row();
    if (r < 1) return;
    if (c == 2) {
        // Editing keys below 32 pass on to the editor; of the printable ones only those in
        // CmxNumberKeys do.
        if (key.unicode() >= 32 && !CmxHas(CmxNumberKeys, key)) key = TKeyChar(0);
        return;
    }
    if (c == 4) {
        if (key.unicode() >= 32 && (key.unicode() < u'0' || key.unicode() > u'9')) key = TKeyChar(0);
        return;
    }
    const bool old = !From409();
    // Repeats the version rule of the grey cells, because a greyed cell can still be the current
    // one and receive keys.
    const bool marking = (c == 1 && old) || c == 3 || ((c == 5 || c == 6) && !old);
    if (!marking) return;
    if (key.unicode() == u' ')
        ST_telPow->SetCells(c, r, ST_telPow->Cells(c, r).isEmpty() ? QString::fromLatin1(c == 1 ? " +" : " X") : QString());
    // Other keys are consumed in a mark cell too, but leave its text as it is, so the store that
    // follows writes the same mark again.
    key = TKeyChar(0);
    if (TFieldBinding *b = PageFields(TabSheet2).FindCell(ST_telPow, c, r)) b->Store();
}
