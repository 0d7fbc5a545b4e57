// CMX-4 control, inputs and outputs page: command codes, the confirmation
// number, the inputs, the outputs' on-times and switching modes, CLIP numbers.
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxPageHelpers.h"
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "core/CmxFields.h"
#include "core/Teksty.h"
#include "platform/FieldBinding.h"
#include "platform/HelpContext.h"
#include "platform/VclGrid.h"

namespace {

// Switching-mode words: first, second, both.
QString W(int i) { return CmxClipModeWords.value(i); }

// An output's on-time: the time byte and, from 4.09, its unit bit in the option byte
// (minutes when set).
bool UnitsOfMinutes() { return CmxModuleVersion() >= QLatin1String("4.09"); }
// b[0] is the time and b[1] the option byte, in the order of the spread field that BindControlPage
// makes. Before 4.09 the answer is false whatever the bit holds, so times read as seconds.
bool OutputMinutes(const TFieldBytes &b, int o) { return UnitsOfMinutes() && (b[1] >> (o - 1) & 1); }
QString OutputTimeText(int time, bool minutes)
{
    return QString::number(time) + QLatin1Char(' ') + Tekst(minutes ? txt::dnMin : txt::dnSec);
}
}

// Creates the widgets and their handlers but ties no cell to the settings image; BindControlPage
// does that later, and again when the version changes. The handlers therefore look their field up
// with FindCell at the moment they run and keep no binding.
void TFormCMX4::BuildControlPage()
{
    auto *outer = new QVBoxLayout(TabSheet4);
    outer->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(TabSheet4);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    SetHelpContext(ScrollBox1, 2003);
    ScrollBox1->setWidgetResizable(true);
    outer->addWidget(ScrollBox1);
    // Has no parent yet: QScrollArea::setWidget takes ownership of it.
    auto *box = new QWidget;
    ScrollBox1->setWidget(box);
    auto *cols = new QHBoxLayout(box);

    // Row 0 is the heading, so a row is the command number, 1 to 24, and a column is the kind, 1
    // for SMS and 2 for DTMF. The handlers pass both straight to CmxCommandCodeAddress, so rows or
    // columns cannot be moved alone.
    SG_ster = new TStringGrid(box, 3, 25);
    SG_ster->setObjectName(QStringLiteral("SG_ster"));
    SG_ster->SetOptions(DefaultGridOptions | goEditing | goAlwaysShowEditor);
    SG_ster->SetColWidths(0, 180);
    SG_ster->SetColWidths(1, 89);
    SG_ster->SetColWidths(2, 60);
    SG_ster->SetCells(0, 0, Tekst(txt::cxPolecenie));
    SG_ster->SetCells(1, 0, QStringLiteral("SMS"));
    SG_ster->SetCells(2, 0, QStringLiteral("DTMF"));
    CmxFitGrid(SG_ster);
    auto *left = new QVBoxLayout;
    left->addWidget(SG_ster);
    const QStringList confirm = CmxTextLines(txt::cxConfirmTexts);
    auto *gb = new TGroupBox(box, confirm.value(0));
    gb->setObjectName(QStringLiteral("GroupBox5"));
    auto *gl = new QHBoxLayout(gb);
    gl->addWidget(CmxLabel(gb, "Label9", confirm.value(1)));
    MaskEdit2 = CmxEdit(gb, "MaskEdit2", QStringLiteral("cccccccccccccccc;0;_"), 130);
    MaskEdit2->OnKeyPress = NumberKeyFilter;
    gl->addWidget(MaskEdit2);
    left->addWidget(gb);
    left->addStretch(1);
    cols->addLayout(left);

    auto *right = new QVBoxLayout;
    SG_we = new TStringGrid(box, 5, 9);
    SG_we->setObjectName(QStringLiteral("SG_we"));
    SG_we->SetColWidths(0, 165);
    for (int k = 1; k <= 4; ++k) SG_we->SetColWidths(k, 60);
    SG_we->SetCells(0, 0, QString(12, QLatin1Char(' ')) + Tekst(txt::cxWejsciaDw).toUpper());
    const QStringList inRows = CmxTextLines(txt::cxInputRows);
    for (int r = 1; r <= 8; ++r) SG_we->SetCells(0, r, inRows.value(r - 1));
    for (int k = 1; k <= 4; ++k) SG_we->SetCells(k, 0, QStringLiteral(" %1 ").arg(k));
    CmxFitGrid(SG_we);
    right->addWidget(SG_we);
    for (int k = 0; k < 4; ++k) {
        auto *u = new TUpDown(SG_we);
        u->setObjectName(QStringLiteral("UpDown%1").arg(k + 1));
        // UpDown1ChangingEx finds the grid column from this, so it counts from 1 while the UpDown
        // array counts from 0. The range 0 to 15 set below matches the 4-bit reaction time code.
        u->Tag = k + 1;
        u->SetMin(0);
        u->SetMax(15);
        u->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { UpDown1ChangingEx(s, a, v, d); };
        u->PlaceAtCell(SG_we, k + 1, 2);
        UpDown[std::size_t(k)] = u;
    }

    SG_wy = new TStringGrid(box, 4, 10);
    SG_wy->setObjectName(QStringLiteral("SG_wy"));
    SG_wy->SetColWidths(0, 192);
    for (int o = 1; o <= 3; ++o) SG_wy->SetColWidths(o, 52);
    SG_wy->SetCells(0, 0, QString(21, QLatin1Char(' ')) + Tekst(txt::cxWyjsciaDw).toUpper());
    for (int o = 1; o <= 3; ++o) SG_wy->SetCells(o, 0, QStringLiteral(" %1 ").arg(o));
    const QStringList outRows = CmxTextLines(txt::cxOutputRows);
    SG_wy->SetCells(0, 1, outRows.value(0));
    // Rows 2 to 5 take the first four modes and rows 6 to 9 the second four; the second group is
    // refused and greyed before 4.04.
    for (int i = 1; i <= 4; ++i) {
        SG_wy->SetCells(0, 1 + i, outRows.value(1) + outRows.value(2) + outRows.value(3) + QStringLiteral(" %1:").arg(i));
        SG_wy->SetCells(0, 5 + i, outRows.value(1) + outRows.value(4) + QStringLiteral("%1:").arg(i));
    }
    CmxFitGrid(SG_wy);
    right->addWidget(SG_wy);

    SG_CLIP = new TStringGrid(box, 2, 4);
    SG_CLIP->setObjectName(QStringLiteral("SG_CLIP"));
    SG_CLIP->SetOptions(DefaultGridOptions | goEditing | goAlwaysShowEditor);
    SG_CLIP->SetFixedCols(1);
    // No heading row here, so row r belongs to CmxClipNumbers[r + 1].
    SG_CLIP->SetFixedRows(0);
    SG_CLIP->SetColWidths(0, 83);
    SG_CLIP->SetColWidths(1, 268);
    for (int r = 0; r < 4; ++r) SG_CLIP->SetCells(0, r, QStringLiteral("CLIP %1: ").arg(r + 1));
    SG_CLIP->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("cccccccccccccccc"); };
    SG_CLIP->OnKeyPress = NumberKeyFilter;
    CmxFitGrid(SG_CLIP);
    right->addWidget(SG_CLIP);
    right->addStretch(1);
    cols->addLayout(right);
    cols->addStretch(1);

    // ---- command grid
    SG_ster->OnSelectCell = [](TObject *, int c, int r, bool &can) {
        if (c >= 1 && r >= 1) can = CmxCommandCodeAddress(c, r) != 65535;
    };
    SG_ster->OnGetEditMask = SG_sterGetEditMask;
    SG_ster->OnKeyPress = SG_sterKeyPress;
    SG_ster->OnKeyDown = [this](TObject *, int &key, TShiftState) {
        if (SG_ster->Col() != 1) return;
        // SMS commands 19 and 20 have no code and cannot be selected, so Up and Down step over
        // them between rows 18 and 21. key = 0 marks the key as used, so that the grid does not
        // move once more. Column 2 needs no jump, as its codes run from 1 to 20.
        if (key == Qt::Key_Up && SG_ster->Row() == 21) {
            SG_ster->FocusCell(1, 18);
            key = 0;
        } else if (key == Qt::Key_Down && SG_ster->Row() == 18) {
            SG_ster->FocusCell(1, 21);
            key = 0;
        }
    };
    // Puts a filter in front of the drawing handler already set, which is kept in prev and still
    // draws the fixed cells and those that are not grey. isGrey is asked at each drawing, so a
    // change of version shows at the next repaint.
    auto grey = [](TStringGrid *g, std::function<bool(int, int)> isGrey) {
        auto prev = g->OnDrawCell;
        g->OnDrawCell = [g, isGrey, prev](TObject *s, int c, int r, const TRect &rect, TGridDrawState st) {
            if (c >= 1 && r >= 0 && c >= g->FixedCols() && r >= g->FixedRows() && isGrey(c, r)) {
                g->Canvas()->Brush().SetColor(clBtnFace);
                g->Canvas()->FillRect(rect);
                return;
            }
            if (prev) prev(s, c, r, rect, st);
        };
    };
    grey(SG_ster, [](int c, int r) { return CmxCommandCodeAddress(c, r) == 65535; });

    // ---- inputs grid: keys and double clicks only
    SG_we->OnSelectCell = [this](TObject *, int, int r, bool &can) {
        // The limits must agree with BindControlPage: row 7 is bound from 4.09 and row 8 only
        // above 4.05, and a cell that could be selected without a binding would change on screen
        // but not in the image.
        if (r == 7) can = CmxModuleVersion() > QLatin1String("4.08");
        if (r == 8) can = CmxModuleVersion() > QLatin1String("4.05");
        // From x.10 row 4 takes the auto-block count in an editor.
        const bool edit = can && r == 4 && CmxMinor10OrLater();
        // The option follows the selected cell: it is taken away on the other rows, which answer
        // to keys of their own and have no text to type.
        SG_we->SetOptions(edit ? SG_we->Options() | goEditing : SG_we->Options() & ~goEditing);
    };
    SG_we->OnGetEditMask = [](TObject *, int, int, QString &m) { m = QStringLiteral("00"); };
    SG_we->OnKeyPress = [this](TObject *s, TKeyChar &k) { SG_weKeyPress(s, k); };
    HookMarkingGrid(SG_we, [this](int c, int r) {
        // Acts only when the marked cell is also the selected one, so a cell that cannot be
        // selected is not changed. The space then takes the same path as a typed one.
        if (c != SG_we->Col() || r != SG_we->Row()) return;
        TKeyChar k(' ');
        SG_weKeyPress(SG_we, k);
    });
    auto prevWe = SG_we->OnDrawCell;
    SG_we->OnDrawCell = [this, prevWe](TObject *s, int c, int r, const TRect &rect, TGridDrawState st) {
        TCanvas *cv = SG_we->Canvas();
        if (c >= 1 && ((r == 8 && CmxModuleVersion() <= QLatin1String("4.05")) || (r == 7 && CmxModuleVersion() < QLatin1String("4.09")))) {
            cv->Brush().SetColor(clBtnFace);
            cv->FillRect(rect);
            return;
        }
        if (prevWe) prevWe(s, c, r, rect, st);
    };

    // ---- outputs grid
    SG_wy->OnSelectCell = [this](TObject *, int, int r, bool &can) {
        if (r >= 6 && CmxModuleVersion() < QLatin1String("4.04")) {
            can = false;
            return;
        }
        SG_wy->SetOptions(r == 1 ? SG_wy->Options() | goEditing : SG_wy->Options() & ~goEditing);
    };
    SG_wy->OnGetEditMask = [this](TObject *, int c, int, QString &m) {
        // The unit word in the mask comes from the stored bit, so the edited text ends with the
        // unit in force and the writer sets the same one again. Without a binding, or with an
        // absent field, the mask says seconds.
        const TFieldBinding *b = PageFields(TabSheet4).FindCell(SG_wy, c, 1);
        const bool minutes = b && !b->Absent() && OutputMinutes(b->ReadBytes(PanelImage), c);
        m = QStringLiteral("990 ") + Tekst(minutes ? txt::dnMin : txt::dnSec);
    };
    SG_wy->OnKeyPress = [this](TObject *s, TKeyChar &k) { SG_wyKeyPress(s, k); };
    HookMarkingGrid(SG_wy, [this](int c, int r) {
        // Row 1 is left out, as a space there flips the unit of the time instead of marking a
        // mode.
        if (c != SG_wy->Col() || r != SG_wy->Row() || r < 2) return;
        TKeyChar k(' ');
        SG_wyKeyPress(SG_wy, k);
    });
    grey(SG_wy, [](int, int r) { return r >= 6 && CmxModuleVersion() < QLatin1String("4.04"); });
    grey(SG_CLIP, [](int, int) { return CmxModuleVersion() < QLatin1String("4.04"); });
}

// The version tests are made once, while binding, and the addresses are captured by value in the
// readers and writers. After a change of version or of layout the bindings must be made anew,
// which ShowControlInputsOutputs does by its key.
void TFormCMX4::BindControlPage(TFieldBindings &f)
{
    for (int r = 1; r <= 24; ++r) {
        const int sms = CmxCommandCodeAddress(1, r), dtmf = CmxCommandCodeAddress(2, r);
        if (sms != 65535) f.BindCell(SG_ster, 1, r, {sms, 6}).Text(CmxTextReader(6), CmxTextWriter(sms, 6));
        if (dtmf != 65535) CmxBindPhoneCell(f, SG_ster, r, dtmf, 2, 2);
    }
    CmxBindPhone(f, MaskEdit2, CmxConfirmNumber, 8);

    const int blocks = CmxInputBlockFlags;
    for (int k = 1; k <= 4; ++k) {
        CmxBindInputBasics(f, SG_we, k);
        if (CmxMinor10OrLater()) {
            // From x.10 row 4 holds the auto-block count (digits into an editor, above 15 stores 15).
            const int at = CmxInputAutoBlockCounts + (k - 1) / 2;
            const int shift = k % 2 ? 4 : 0;
            f.BindCell(SG_we, k, 4, {at, 1, 0x0Fu << shift})
                .Text([shift](const TFieldBytes &b) { return QString::number((b[0] >> shift) & 15); },
                      [shift](const QString &s, TFieldBytes &b) {
                          const int v = std::min(15, s.trimmed().toInt());
                          b[0] = std::uint8_t((b[0] & ~(15 << shift)) | (v << shift));
                      })
                .After([this, k](TObject *) {
                    // The cell keeps the stored count (a clamped entry shows as stored).
                    if (TFieldBinding *b = PageFields(TabSheet4).FindCell(SG_we, k, 4))
                        SG_we->SetCells(k, 4, b->ReadString(PanelImage));
                });
        } else {
            // The codec functions expect an image and an address, so CmxAtPlace and CmxWriterAt
            // stand between them and the bytes of the field. The mask names the one bit that
            // belongs to the cell: k - 1 here, k + 3 in row 5.
            f.BindCell(SG_we, k, 4, {blocks, 1, 1u << (k - 1)})
                .Text([blocks, k](const TFieldBytes &b) { return CmxBitMark(CmxAtPlace(blocks, b), blocks, k); },
                      CmxWriterAt(blocks, [k](TPanelImage &img, const QString &s) { CmxSetInputBlockFlag(img, s, k); }));
        }
        f.BindCell(SG_we, k, 5, {blocks, 1, 1u << (k + 3)})
            .Text([blocks, k](const TFieldBytes &b) { return CmxBitMark(CmxAtPlace(blocks, b), blocks, k + 4); },
                  CmxWriterAt(blocks, [k](TPanelImage &img, const QString &s) { CmxSetInputBlockFlag(img, s, k + 4); }));
        CmxBindBlockingCell(f, SG_we, k, 6);
        if (CmxModuleVersion() >= QLatin1String("4.09")) {
            const int fl = CmxInputFlags2;
            f.BindCell(SG_we, k, 7, {fl, 1, 1u << (k - 1)})
                .Text([fl, k](const TFieldBytes &b) { return CmxBitMark(CmxAtPlace(fl, b), fl, k); },
                      CmxWriterAt(fl, [fl, k](TPanelImage &img, const QString &s) { CmxSetBitMark(img, fl, s, k); }));
        }
        if (CmxModuleVersion() > QLatin1String("4.05")) {
            const int fl = CmxInputFlags;
            f.BindCell(SG_we, k, 8, {fl, 1, 1u << (k + 3)})
                .Text([fl, k](const TFieldBytes &b) { return CmxBitMark(CmxAtPlace(fl, b), fl, k + 4); },
                      CmxWriterAt(fl, [fl, k](TPanelImage &img, const QString &s) { CmxSetBitMark(img, fl, s, k + 4); }));
        }
    }

    for (int o = 1; o <= 3; ++o) {
        // Joins two bytes that lie apart in the image into one field: b[0] is the time, b[1] the
        // option byte.
        TFieldSpec time = SpreadField({CmxOutputTimes[o], CmxOptionBits3});
        // The low 8 bits cover the time and the next 8 the option byte. For output 2 this gives
        // 0x2FF, the whole time and bit 1 of the options, so the other outputs' unit bits are not
        // part of this field.
        time.Mask = 0xFFu | 1u << (8 + o - 1);
        f.BindCell(SG_wy, o, 1, time)
            .Text([o](const TFieldBytes &b) { return OutputTimeText(b[0], OutputMinutes(b, o)); },
                  [o](const QString &s, TFieldBytes &b) {
                      int i = 0;
                      // Takes the leading digits only: "300 s" is stored as 255, and a text
                      // without digits as 0.
                      const QString t = s.trimmed();
                      while (i < t.size() && t[i].isDigit()) ++i;
                      b[0] = std::uint8_t(std::min(255, t.left(i).toInt()));
                      // The unit named by the text, from 4.09.
                      const auto bit = std::uint8_t(1u << (o - 1));
                      // A text that ends with neither unit leaves the bit as it was, and before
                      // 4.09 the option byte is not touched.
                      if (!UnitsOfMinutes()) return;
                      if (t.endsWith(Tekst(txt::dnMin))) b[1] |= bit;
                      else if (t.endsWith(Tekst(txt::dnSec))) b[1] &= std::uint8_t(~bit);
                  })
            // The number alone lights the cell, not its unit.
            .HighlightByText([](const TFieldBytes &b) { return QString::number(b[0]); });
        // Modes 1 to 4 lie in one byte of the output and 5 to 8 in another, two bits each. For i =
        // 6 the second byte is used with n = 2, mask 0x0C, and the cell is in row 7.
        for (int i = 1; i <= 8; ++i) {
            if (i > 4 && CmxModuleVersion() < QLatin1String("4.04")) break;
            const int at = (i <= 4 ? CmxClipOutputModes[o] : CmxClipOutputModes2[o]);
            const int n = i <= 4 ? i : i - 4;
            f.BindCell(SG_wy, o, 1 + i, {at, 1, 3u << (2 * (n - 1))})
                .Text([at, n](const TFieldBytes &b) { return CmxClipModeText(CmxAtPlace(at, b), at, n); },
                      CmxWriterAt(at, [at, n](TPanelImage &img, const QString &s) { CmxSetClipMode(img, s, at, n); }));
        }
    }
    if (CmxModuleVersion() >= QLatin1String("4.04"))
        for (int r = 0; r < 4; ++r) CmxBindPhoneCell(f, SG_CLIP, r, CmxClipNumbers[r + 1], 8);
}

// Binds rows 1 to 3 of an input's column in the grid it is given; InputBasicKey works on the same
// three rows. Wiring and restore unit share the byte at CmxInputTypeBits, so the masks part them:
// bits 4 to 7 and bits 0 to 3.
void CmxBindInputBasics(TFieldBindings &f, TStringGrid *g, int k)
{
    const int types = CmxInputTypeBits;
    f.BindCell(g, k, 1, {types, 1, 1u << (k + 3)})
        .Text([types, k](const TFieldBytes &b) { return CmxInputWiringText(CmxAtPlace(types, b), k); },
              CmxWriterAt(types, [k](TPanelImage &img, const QString &s) { CmxSetInputWiring(img, s, k); }));
    // The reaction time is written by the input's up-down button.
    const int sens = CmxInputSensitivity[1] + (k - 1) / 2;
    f.BindCell(g, k, 2, {sens, 1, k % 2 ? 0xF0u : 0x0Fu})
        .Text([k](const TFieldBytes &b) { return CmxReactionTimeText(k % 2 ? b[0] >> 4 : b[0] & 15); },
              [](const QString &, TFieldBytes &) {});
    f.BindCell(g, k, 3, {types, 1, 1u << (k - 1)})
        .Text([types, k](const TFieldBytes &b) { return CmxRestoreUnitText(CmxAtPlace(types, b), k); },
              CmxWriterAt(types, [k](TPanelImage &img, const QString &s) { CmxSetRestoreUnit(img, s, k); }));
}

void TFormCMX4::ShowControlInputsOutputs()
{
    if (!FormCMX4) return;
    // Names what the bindings were made for. The address is in the key beside the version because
    // the bindings hold addresses, and a different layout would leave them pointing at old places.
    const QString key = CmxModuleVersion() + QLatin1Char('/') + QString::number(CmxClipOutputModes2[1]);
    if (!m_pageBound[2] || key != m_controlBoundFor) {
        TFieldBindings &f = RebindPage(TabSheet4);
        // Cells the new version does not bind would keep the text of the old one, so all are
        // emptied before binding.
        for (int r = 1; r <= 24; ++r)
            for (int c = 1; c <= 2; ++c) SG_ster->SetCells(c, r, QString());
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 4; ++c) {
                if (r <= 8) SG_we->SetCells(c, r, QString());
                if (c <= 3) SG_wy->SetCells(c, r, QString());
            }
        for (int r = 0; r < 4; ++r) SG_CLIP->SetCells(1, r, QString());
        BindControlPage(f);
        m_pageBound[2] = true;
        m_controlBoundFor = key;
    }
    // Command texts by version.
    const QStringList n = CmxTextLines(txt::cxCommandNames);
    const bool v409 = CmxModuleVersion() >= QLatin1String("4.09");
    for (int k = 1; k <= 4; ++k) {
        SG_ster->SetCells(0, k, n.value(0) + QString::number(k));
        SG_ster->SetCells(0, 5 + k, n.value(2) + QString::number(k));
    }
    SG_ster->SetCells(0, 5, n.value(1));
    SG_ster->SetCells(0, 10, n.value(3));
    for (int o = 1; o <= 3; ++o) {
        SG_ster->SetCells(0, 10 + o, n.value(v409 ? 6 : 4) + QString::number(o));
        SG_ster->SetCells(0, 13 + o, n.value(v409 ? 7 : 5) + QString::number(o));
    }
    for (int r = 17; r <= 24; ++r) SG_ster->SetCells(0, r, n.value(r - 9));
    PageFields(TabSheet4).Refresh();
    // The buttons keep a position of their own, so it is set from the image after the refresh;
    // otherwise the next click would step from an old value.
    for (int k = 0; k < 4; ++k)
        if (const TFieldBinding *b = PageFields(TabSheet4).FindCell(SG_we, k + 1, 2))
            UpDown[std::size_t(k)]->SetPosition(b->ReadInt());
    SG_we->viewport()->update();
}

void TFormCMX4::SG_sterGetEditMask(TObject *, int c, int, QString &m)
{
    m = c == 1 ? WithFreeBlank(QStringLiteral("CCCCCC;0;_")) : QStringLiteral("9999;0;_");
}

// Column 1 takes the text characters, column 2 digits; control characters pass.
void TFormCMX4::SG_sterKeyPress(TObject *sender, TKeyChar &k)
{
    auto *g = dynamic_cast<TStringGrid *>(sender);
    if (!g || k.unicode() < 32) return;
    const bool ok = g->Col() == 1 ? CmxHas(CmxTextChars, k) : k.unicode() >= u'0' && k.unicode() <= u'9';
    if (!ok) k = TKeyChar(0);
}

// value is the position the button is about to take. Values outside 0 to 15 are not written, as
// the code has 4 bits. The Tag gives the column, and Refresh shows the new time text after the
// write.
void TFormCMX4::UpDown1ChangingEx(TObject *sender, bool &, int value, TUpDownDirection)
{
    auto *u = static_cast<TUpDown *>(sender);
    if (value < 0 || value > 15) return;
    if (TFieldBinding *b = PageFields(TabSheet4).FindCell(SG_we, u->Tag, 2)) {
        b->WriteInt(value);
        b->Refresh();
    }
}

void TFormCMX4::SG_weKeyPress(TObject *, TKeyChar &key)
{
    const int c = SG_we->Col(), r = SG_we->Row();
    const char16_t k = key.unicode();
    if (c < 1 || r < 1) return;
    if (r == 4 && CmxMinor10OrLater()) {
        // The count's editor takes digits only; the space key does nothing there.
        if (k >= 32 && (k < u'0' || k > u'9')) key = TKeyChar(0);
        return;
    }
    key = TKeyChar(0);
    const QString cur = SG_we->Cells(c, r);
    // The cell must get its text first, since Store is given no value and works from the cell.
    auto store = [this, c, r](const QString &t) {
        SG_we->SetCells(c, r, t);
        if (TFieldBinding *b = PageFields(TabSheet4).FindCell(SG_we, c, r)) b->Store();
    };
    auto toggle = [&cur] { return cur.isEmpty() ? QStringLiteral(" X") : QString(); };
    // Rows 1 to 3 are finished here, whatever the key was; below them the space key switches the
    // mark on or off.
    if (InputBasicKey(SG_we, TabSheet4, UpDown, c, r, k)) return;
    if (k == u' ') store(toggle());
}

// Returns true for each input cell of rows 1 to 3 even if the key changed nothing, so the caller
// does not go on to treat it as a mark.
bool TFormCMX4::InputBasicKey(TStringGrid *g, TTabSheet *page, std::array<TUpDown *, 4> &ud, int c, int r,
                              char16_t k)
{
    if (r < 1 || r > 3 || c < 1 || c > 4) return false;
    const QString cur = g->Cells(c, r);
    auto store = [this, g, page, c, r](const QString &t) {
        g->SetCells(c, r, t);
        if (TFieldBinding *b = PageFields(page).FindCell(g, c, r)) b->Store();
    };
    switch (r) {
    case 1:
        if (k == u' ') store(cur.contains(QLatin1String("NO")) ? QStringLiteral("1:NC") : QStringLiteral("2:NO"));
        else if (k == u'1') store(QStringLiteral("1:NC"));
        else if (k == u'2') store(QStringLiteral("2:NO"));
        break;
    case 2: {
        TUpDown *u = ud[std::size_t(c - 1)];
        // Row 2 is stored through the button: its click runs the change handler, which writes the
        // code, while the cell's own writer does nothing. The limits keep the position in 0 to 15.
        if (k == u'+' && u->Position() < 15) u->Click(updUp);
        else if (k == u'-' && u->Position() > 0) u->Click(updDown);
        break;
    }
    default: {
        const QString min4 = QStringLiteral("4 ") + Tekst(txt::dnMin), sec4 = QStringLiteral("4 ") + Tekst(txt::dnSec);
        if (k == u' ') store(cur == min4 ? sec4 : min4);
        else if (k == u'm' || k == u'M') store(min4);
        else if (k == u's' || k == u'S') store(sec4);
    }
    }
    return true;
}

void TFormCMX4::SG_wyKeyPress(TObject *, TKeyChar &key)
{
    const int c = SG_wy->Col(), r = SG_wy->Row();
    if (c < 1 || r < 1) return;
    if (r == 1) {
        if (key.unicode() == u' ' && CmxModuleVersion() >= QLatin1String("4.09")) {
            key = TKeyChar(0);
            // The open editor still has the old unit word in its mask, so it is closed before the
            // unit is flipped.
            SG_wy->HideEditor();
            if (TFieldBinding *b = PageFields(TabSheet4).FindCell(SG_wy, c, 1); b && !b->Absent()) {
                const TFieldBytes t = b->ReadBytes(PanelImage);
                b->WriteString(OutputTimeText(t[0], !OutputMinutes(t, c)));
                b->Refresh();
            }
        } else if (key.unicode() >= 32 && (key.unicode() < u'0' || key.unicode() > u'9')) {
            key = TKeyChar(0);
        }
        return;
    }
    const QChar k = QChar(key).toLower();
    key = TKeyChar(0);
    if (r >= 6 && CmxModuleVersion() < QLatin1String("4.04")) return;
    const QString cur = SG_wy->Cells(c, r), w1 = W(0), w2 = W(1), w12 = W(2);
    // Each test looks at cur and not at next, so one step is made per key. The space goes round:
    // empty, first, second, both, empty. A letter key switches its own mode and keeps the other:
    // with both set, the first word's key leaves the second.
    QString next;
    if (k == QLatin1Char(' ')) {
        if (cur == w12) next.clear();
        if (cur.isEmpty()) next = w1;
        if (cur == w1) next = w2;
        if (cur == w2) next = w12;
    } else if (!w1.isEmpty() && QString(k) == w1.toLower()) {
        if (cur == w12) next = w2;
        if (cur == w2) next = w12;
        if (cur == w1) next.clear();
        if (cur.isEmpty()) next = w1;
    } else if (!w2.isEmpty() && QString(k) == w2.toLower()) {
        if (cur == w12) next = w1;
        if (cur == w1) next = w12;
        if (cur == w2) next.clear();
        if (cur.isEmpty()) next = w2;
    }
    SG_wy->SetCells(c, r, next);
    if (TFieldBinding *b = PageFields(TabSheet4).FindCell(SG_wy, c, r)) b->Store();
}
