// CMX LT-2 GPRS page: the monitoring switches, the GPRS connection, the DNS
// server, two monitoring stations and the reporting record of each input
// event, with the Contact ID picker.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxPageHelpers.h"
#include "cmx/CmxRules.h"
#include "cmx/UnitCID.h"
#include "cmx/UnitGSM.h"
#include "core/CmxFields.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "platform/FieldBinding.h"
#include "platform/VclGrid.h"
#include "platform/WindowHelpers.h"

namespace {
using u8 = std::uint8_t;
// The page's labels share one text, one label per line, and i counts lines from 0, so the order of
// lines in that text must match the indexes used in BuildGprsPage. An index past the last line
// gives an empty string.
QString G(int i) { return Tekst(txt::cxGprsTexts).split(QLatin1Char('\n')).value(i); }


// Characters n of a field's bytes from byte i, as stored.
QString Chars(const TFieldBytes &b, int i, int n)
{
    // No bounds are tested here, so the caller must keep i + n within the bytes its field was
    // bound with.
    QString s;
    for (int k = i; k < i + n; ++k) s += QChar(b[std::size_t(k)]);
    return s;
}
// The number of a text of digits; any other text (a "-" from the module) reads as 0.
int Number(const QString &s)
{
    const QString t = s.trimmed();
    // The limit of five characters keeps toInt within range, and an empty or longer text also
    // gives 0. A leading sign is refused by the digit test below.
    if (t.isEmpty() || t.size() > 5) return 0;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    return t.toInt();
}
// The digits of a text, the last n of them, padded in front with "0", into bytes i on.
void PutDigits(const QString &s, TFieldBytes &b, int i, int n)
{
    QString d;
    for (QChar ch : s)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) d += ch;
    // With n = 3, "5" becomes "005", "1234" keeps its last digits "234", and an empty text becomes
    // "000", so the field is filled with digits whatever was typed.
    const QString t = ZeroPad(d.right(n), n);
    for (int k = 0; k < n; ++k) b[std::size_t(i + k)] = u8(t[k].unicode());
}

// The format byte doubles as the Contact ID qualifier: '1' for a new event, '3' for a restore.
// Both count as CID here, '0' is the 4/2 format, and other values show as " -".
bool IsCid(u8 format) { return format == '1' || format == '3'; }

// Printable ASCII only: the fields are bytes that go to the module as typed.
void AsciiKeys(TObject *, TKeyChar &k)
{
    // Setting the key to 0 drops the keystroke.
    if (k.unicode() > 127) k = TKeyChar(0);
}
void HexKeys(TObject *, TKeyChar &k)
{
    const char16_t c = k.unicode();
    // Codes below 32 pass, so Backspace and Enter still work in the hex fields. Lower-case a to f
    // are accepted as well as capitals.
    if (c >= 32 && !((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'))) k = TKeyChar(0);
}

}

// The picker lives as long as the editor that made it.
TFormCID *TFormCMX4::Picker()
{
    // FormCID is shared: the first call creates the picker and later calls return the same one, so
    // whatever was set in it stays until the caller sets it again.
    if (!FormCID) {
        auto *p = new TFormCID(this);
        // A widget with a parent would otherwise be drawn inside it; the flag makes the picker a
        // window of its own while the editor still owns it.
        p->setWindowFlag(Qt::Window);
        // When the editor deletes its picker, the shared pointer must be cleared, or the next call
        // would return a deleted form. The comparison leaves the pointer alone if it already
        // refers to another picker.
        QObject::connect(p, &QObject::destroyed, [p] {
            if (FormCID == p) FormCID = nullptr;
        });
        FormCID = p;
    }
    return FormCID;
}

// Gives the image address of the reporting record behind a grid row. BindGprsPage builds the cell
// bindings of that row on this address.
int TFormCMX4::GprsRecordAddress(int row)
{
    if (row < 1 || row > 8) RaiseRangeError("row", row, 1, 8);
    // The grid alternates the two events of each input, while the records hold the first event of
    // all four inputs and then the second. Rows 1, 3, 5, 7 map to records 0 to 3 and rows 2, 4, 6,
    // 8 to records 4 to 7; row 3 is record 1 and row 4 is record 5, which starts 50 bytes after
    // the base.
    const int record = row % 2 ? (row - 1) / 2 : row / 2 + 3;
    return CmxGprsInputs[1] + 10 * record;
}

// Creates the controls and their event handlers, without reading panel data. ShowGprsPage later
// binds the controls to the image and fills them, so they must exist before it runs.
void TFormCMX4::BuildGprsPage()
{
    QWidget *page = TabSheet_GPRS;
    auto *cols = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;

    auto *top = new TPanel(page);
    top->setObjectName(QStringLiteral("Panel8"));
    auto *lt = new QVBoxLayout(top);
    CheckBox35 = new TCheckBox(top, G(0));
    CheckBox35->setObjectName(QStringLiteral("CheckBox35"));
    CheckBox36 = new TCheckBox(top, G(1));
    CheckBox36->setObjectName(QStringLiteral("CheckBox36"));
    lt->addWidget(CheckBox35);
    lt->addWidget(CheckBox36);
    left->addWidget(top);

    auto *gprs = new TGroupBox(page, QStringLiteral("GPRS"));
    gprs->setObjectName(QStringLiteral("GroupBox17"));
    auto *gg = new QGridLayout(gprs);
    auto plain = [](QWidget *parent, const char *name) {
        TMaskEdit *e = CmxEdit(parent, name, QString(), 190);
        // The limit equals the 24 bytes that BindGprsPage reserves for each of these texts; change
        // both together.
        e->SetMaxLength(24);
        e->OnKeyPress = AsciiKeys;
        return e;
    };
    Edit8 = plain(gprs, "Edit8");
    // The mask keeps its dots in the text (the 1 after the first semicolon) and uses a blank for a
    // digit not typed, so the DNS writer receives text with dots and possibly blanks.
    MaskEdit19 = CmxEdit(gprs, "MaskEdit19", QStringLiteral("!999.999.999.999;1; "), 130);
    MaskEdit19->SetFontName(QStringLiteral("Liberation Mono"));
    Edit9 = plain(gprs, "Edit9");
    Edit10 = plain(gprs, "Edit10");
    gg->addWidget(CmxLabel(gprs, "Label35", G(2) + QLatin1Char(':')), 0, 0);
    gg->addWidget(Edit8, 0, 1);
    gg->addWidget(CmxLabel(gprs, "Label36", G(3) + QLatin1Char(':')), 1, 0);
    gg->addWidget(MaskEdit19, 1, 1);
    gg->addWidget(CmxLabel(gprs, "Label37", Tekst(txt::cidUzytkownik) + QLatin1Char(':')), 2, 0);
    gg->addWidget(Edit9, 2, 1);
    gg->addWidget(CmxLabel(gprs, "Label38", G(4) + QLatin1Char(':')), 3, 0);
    gg->addWidget(Edit10, 3, 1);
    left->addWidget(gprs);

    // Builds one station's group. The control pointers are passed by reference so that the form's
    // own members get set, and names lists the object names in the order address, port, key, eye
    // button, object, device.
    auto station = [&](int n, TMaskEdit *&address, TSpinEdit *&port, TMaskEdit *&key, TSpeedButton *&eye,
                       TMaskEdit *&object, TMaskEdit *&device, const char *names[6]) {
        auto *gb = new TGroupBox(page, G(5) + QStringLiteral(" %1").arg(n));
        gb->setObjectName(QStringLiteral("GroupBox%1").arg(17 + n));
        auto *g = new QGridLayout(gb);
        address = plain(gb, names[0]);
        port = new TSpinEdit(gb);
        port->setObjectName(QString::fromLatin1(names[1]));
        // The full two-byte range is allowed here so that values below 1000 can exist while a
        // number is being typed; the port binding raises them when the field is left.
        port->SetMinValue(0);
        port->SetMaxValue(65535);
        port->SetValue(1000);
        key = CmxEdit(gb, names[2], WithFreeBlank(QStringLiteral("cccccccccccc")), 110);
        key->OnKeyPress = AsciiKeys;
        eye = CmxEyeButton(gb, names[3]);
        // Four hex characters make the two bytes that hexId stores, and the six characters of the
        // device field match its six bytes.
        object = CmxEdit(gb, names[4], QStringLiteral("cccc;0; "), 50);
        object->OnKeyPress = HexKeys;
        device = CmxEdit(gb, names[5], QStringLiteral("cccccc;0; "), 70);
        device->OnKeyPress = AsciiKeys;
        const QString lab[5] = {G(6), G(7), G(8), G(9), G(10)};
        QWidget *ctl[5] = {address, port, key, object, device};
        for (int i = 0; i < 5; ++i) {
            g->addWidget(new TLabel(gb, lab[i] + QLatin1Char(':')), i, 0);
            g->addWidget(ctl[i], i, 1);
        }
        // Row 2 is the row of the key field, so the button stands beside the key it reveals.
        g->addWidget(eye, 2, 2);
        left->addWidget(gb);
    };
    const char *s1[6] = {"Edit12", "SE_Port", "MaskEdit18", "SpeedButton5", "Edit6", "Edit7"};
    const char *s2[6] = {"Edit15", "SpinEdit5", "MaskEdit20", "SpeedButton6", "Edit13", "Edit14"};
    station(1, Edit12, SE_Port, MaskEdit18, SpeedButton5, Edit6, Edit7, s1);
    station(2, Edit15, SpinEdit5, MaskEdit20, SpeedButton6, Edit13, Edit14, s2);
    left->addStretch(1);
    cols->addLayout(left);

    auto *gIn = new TGroupBox(page, G(11));
    gIn->setObjectName(QStringLiteral("GroupBox20"));
    auto *lIn = new QGridLayout(gIn);
    lIn->setHorizontalSpacing(0);
    lIn->setVerticalSpacing(0);
    // Row 0 holds the headings. Columns are: 0 event name, 1 and 2 stations, 3 format, 4 code, 5
    // qualifier mark, 6 partition, 7 number, 8 description. The handlers and bindings below use
    // these numbers directly, so moving a column means changing all of them.
    StringGrid5 = new TStringGrid(gIn, 9, 9);
    StringGrid5->setObjectName(QStringLiteral("StringGrid5"));
    StringGrid5->SetDefaultRowHeight(18);
    const int widths[9] = {120, 20, 20, 35, 30, 20, 30, 30, 155};
    for (int c = 0; c < 9; ++c) StringGrid5->SetColWidths(c, widths[c]);
    CmxFitGrid(StringGrid5);
    lIn->addWidget(StringGrid5, 0, 0, 9, 1);
    // The grid spans all nine layout rows and the buttons start in layout row 1. Giving layout row
    // 0 the height of the heading row puts the first button level with the first record.
    lIn->setRowMinimumHeight(0, StringGrid5->RowHeights(0) + StringGrid5->GridLineWidth() + StringGrid5->frameWidth());
    for (int t = 0; t < 8; ++t) {
        auto *b = new TButton(gIn, QStringLiteral("..."));
        b->setObjectName(QStringLiteral("Button%1").arg(t + 2));
        // Tag is the grid row less one; Button2Click adds the one back, so Tag 0 opens row 1.
        b->Tag = t;
        b->setFixedSize(22, 18);
        b->OnClick = [this](TObject *s) { Button2Click(s); };
        lIn->addWidget(b, t + 1, 1);
        GprsButtons[std::size_t(t)] = b;
    }
    auto *right = new QVBoxLayout;
    right->addWidget(gIn);
    right->addStretch(1);
    cols->addLayout(right);
    cols->addStretch(1);

    SecretKeys(MaskEdit18);
    SecretKeys(MaskEdit20);
    // The key is readable only while the button is held down: pressing shows it and releasing
    // hides it again.
    SpeedButton5->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { ShowSecret(MaskEdit18, true); };
    SpeedButton5->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { ShowSecret(MaskEdit18, false); };
    SpeedButton6->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { ShowSecret(MaskEdit20, true); };
    SpeedButton6->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { ShowSecret(MaskEdit20, false); };

    // ---- monitored-inputs grid
    StringGrid5->OnKeyPress = [this](TObject *s, TKeyChar &k) { StringGrid5KeyPress(s, k); };
    // Editing is switched on or off for the grid as a whole, so it is decided anew at each
    // selected cell. A code can be typed unless the format is "-", partition and number only under
    // CID; the text is trimmed because the dash is stored in the cell as " -".
    StringGrid5->OnSelectCell = [this](TObject *, int c, int r, bool &) {
        const QString format = StringGrid5->Cells(3, r).trimmed();
        const bool edit = (c == 4 && format != QLatin1String("-")) ||
                          ((c == 6 || c == 7) && format == QLatin1String("CID"));
        StringGrid5->SetOptions(edit ? StringGrid5->Options() | goEditing : StringGrid5->Options() & ~goEditing);
    };
    StringGrid5->OnGetEditMask = [this](TObject *, int c, int r, QString &m) {
        // A CID code has three digits and a 4/2 code two, matching what the code cell's binding
        // displays for each format.
        if (c == 4) m = StringGrid5->Cells(3, r) == QLatin1String("CID") ? QStringLiteral("999") : QStringLiteral("99");
        else if (c == 6) m = QStringLiteral("99");
        else if (c == 7) m = QStringLiteral("999");
    };
    StringGrid5->OnSetEditText = [this](TObject *, int c, int r, const QString &v) { StringGrid5SetEditText(c, r, v); };
    // A click on the current cell in a marking column acts as a press of the space bar, so mouse
    // and keyboard share the rules in StringGrid5KeyPress.
    HookMarkingGrid(StringGrid5, [this](int c, int r) {
        if (c != StringGrid5->Col() || r != StringGrid5->Row() || (c != 1 && c != 2 && c != 3 && c != 5)) return;
        TKeyChar k(' ');
        StringGrid5KeyPress(StringGrid5, k);
    });
    // The cells of the records are painted here (the unfocused grid shows its current cell),
    // highlighted by their bindings.
    StringGrid5->OnDrawCell = [this](TObject *, int c, int r, const TRect &rect, TGridDrawState) {
        if (c < 1 || r < 1) return;
        TCanvas *cv = StringGrid5->Canvas();
        const TFieldBinding *b = PageFields(TabSheet_GPRS).FindCell(StringGrid5, c, r);
        const bool changed = b && b->Highlights() && b->Changed();
        cv->Brush().SetStyle(bsSolid);
        cv->Brush().SetColor(c == 8 ? clBtnFace : changed ? clChanged : clWindow);
        cv->Font().SetColor(clWindowText);
        // This call stands after the normal colours are set and before the fill, so that any
        // colours it chooses are the ones painted.
        if (!StringGrid5->hasFocus() && !StringGrid5->EditorMode()) HighlightSelectedCell(c, r, StringGrid5);
        cv->FillRect(rect);
        cv->TextOut(rect.Left + 2, rect.Top + 2, StringGrid5->Cells(c, r));
    };
}

// Ties each control to its bytes in the panel image through a pair of converters, bytes to text
// and text to bytes. The converters see only the field's own bytes, counted from 0. They are kept
// after this function returns, so they capture offsets by value; only the local helpers capture f
// by reference.
void TFormCMX4::BindGprsPage(TFieldBindings &f)
{
    f.Bind(CheckBox35, {CmxGprsFlags, 1, 0x01});
    f.Bind(CheckBox36, {CmxGprsFlags, 1, 0x02});
    auto ascii = [&f](TMaskEdit *e, int ofs) {
        f.Bind(e, {ofs, 24})
            .Text([ofs](const TFieldBytes &b) { return CmxReadAscii(CmxAtPlace(ofs, b), ofs, 24); },
                  [ofs](const QString &s, TFieldBytes &b) {
                      // The codec works on image addresses, so the field's bytes are placed in a
                      // temporary image at ofs, changed there, and the 24 bytes copied back.
                      TPanelImage img = CmxAtPlace(ofs, b);
                      CmxWriteAscii(img, ofs, 24, s);
                      for (int i = 0; i < 24; ++i) b[std::size_t(i)] = img[ofs + i];
                  });
    };
    // Blank-padded characters (keys, device identifiers).
    auto padded = [&f](TMaskEdit *e, int ofs, int n) {
        f.Bind(e, {ofs, n})
            .Text([ofs, n](const TFieldBytes &b) { return CmxReadPrintable(CmxAtPlace(ofs, b), ofs, n); },
                  [n](const QString &s, TFieldBytes &b) {
                      // The text is filled with blanks or cut to exactly n characters: "AB" with n
                      // = 12 is stored as AB and ten blanks. The loop below relies on that length,
                      // and a character that does not fit in a byte is stored as a blank.
                      const QString t = s.leftJustified(n, QLatin1Char(' '), true);
                      for (int i = 0; i < n; ++i) b[std::size_t(i)] = u8(t[i].unicode() < 256 ? t[i].unicode() : ' ');
                  });
    };
    auto hexId = [&f](TMaskEdit *e, int ofs) {
        f.Bind(e, {ofs, 2})
            .Text([ofs](const TFieldBytes &b) { return CmxBytesToHex(CmxAtPlace(ofs, b), ofs, 2); },
                  [](const QString &s, TFieldBytes &b) {
                      // Padding to four digits lets a short entry split into two bytes: "1F"
                      // becomes "001F" and is stored as 0x00, 0x1F.
                      const QString t = ZeroPad(s.trimmed(), 4);
                      b[0] = u8(HexToInt(t.mid(0, 2)));
                      b[1] = u8(HexToInt(t.mid(2, 2)));
                  });
    };
    // A changed port below 1000 becomes 1000 when it is left.
    auto port = [&f](TSpinEdit *e, int ofs) {
        f.Bind(e, {ofs, 2})
            .Value([](const TFieldBytes &b) { return 256 * b[0] + b[1]; },
                   [](int v, TFieldBytes &b) {
                       b[0] = u8((v >> 8) & 0xFF);
                       b[1] = u8(v & 0xFF);
                   })
            .WhenLeftChanged([](TFieldBinding &b) {
                if (b.ReadInt(PanelImage) >= 1000) return;
                // The raised value goes into the image first and Refresh then shows it, so the
                // field and the image agree.
                b.WriteInt(1000);
                b.Refresh();
            });
    };
    ascii(Edit8, CmxGprsApn);
    ascii(Edit9, CmxGprsUser);
    const int dns = CmxGprsDns;
    f.Bind(MaskEdit19, {dns, 4})
        .Text([dns](const TFieldBytes &b) { return CmxDnsText(CmxAtPlace(dns, b), dns); },
              CmxWriterAt(dns, [dns](TPanelImage &img, const QString &s) { CmxWriteDns(img, s, dns); }));
    ascii(Edit10, CmxGprsPassword);
    ascii(Edit12, CmxGprsAddress1);
    ascii(Edit15, CmxGprsAddress2);
    padded(MaskEdit18, CmxGprsKey1, 12);
    hexId(Edit6, CmxGprsIds1);
    // Object and device identifiers lie next to each other: two bytes for the first, then six from
    // offset 2.
    padded(Edit7, CmxGprsIds1 + 2, 6);
    padded(MaskEdit20, CmxGprsKey2, 12);
    hexId(Edit13, CmxGprsIds2);
    padded(Edit14, CmxGprsIds2 + 2, 6);
    port(SE_Port, CmxGprsPort1);
    port(SpinEdit5, CmxGprsPort2);

    // The reporting record of each event (10 characters): stations, format (the CID
    // qualifier), event code, partition, number.
    for (int r = 1; r <= 8; ++r) {
        // Within the record, byte 0 is the stations, 1 the format, 2 to 4 the code, 5 and 6 the
        // partition, 7 to 9 the number. "3113001005" therefore means both stations, CID with
        // qualifier 1, code 130, partition 01, number 005.
        const int at = GprsRecordAddress(r);
        auto cell = [&](int c, TFieldSpec spec) -> TFieldBinding & {
            return f.BindCell(StringGrid5, c, r, spec).PaintedByGrid();
        };
        // Both station columns share one byte, and s serves as column number and as bit mask: 1
        // for the first station, 2 for the second.
        for (int s = 1; s <= 2; ++s)
            cell(s, {at, 1})
                .Text([s](const TFieldBytes &b) { return b[0] & s ? QStringLiteral(" X") : QString(); },
                      [s](const QString &t, TFieldBytes &b) {
                          // The other station's bit is kept and this one is set or cleared.
                          // Unticking station 1 when the byte is '3' leaves 2, stored as '2'.
                          // Adding '0' does not disturb the low two bits, so the reader can test
                          // them on the character itself.
                          const int bits = (b[0] & 3 & ~s) | (t.trimmed().isEmpty() ? 0 : s);
                          b[0] = u8('0' + bits);
                      })
                .HighlightByText();
        cell(3, {at + 1, 1})
            .Text([](const TFieldBytes &b) {
                      return b[0] == '0' ? QStringLiteral("4/2") : IsCid(b[0]) ? QStringLiteral("CID") : QStringLiteral(" -");
                  },
                  [](const QString &t, TFieldBytes &b) {
                      // A record that is already CID keeps its qualifier; one changed to CID
                      // starts with '1'. Going through another format therefore loses a '3', while
                      // the digits of the record are not touched.
                      if (t == QLatin1String("CID")) b[0] = IsCid(b[0]) ? b[0] : u8('1');
                      else b[0] = t == QLatin1String("4/2") ? u8('0') : u8(0);
                  })
            // Both Contact ID qualifiers are one format.
            .HighlightByText([](const TFieldBytes &b) { return IsCid(b[0]) ? QStringLiteral("CID") : QString::number(b[0]); })
            .After([this, r](TObject *) {
                // The row comes before the description, because ShowGprsEventText reads the code
                // from the grid cell that this call refreshes.
                ShowGprsInputRow(r);
                ShowGprsEventText(r);
            });
        // The field starts at the format byte so that the reader can choose the layout; the digits
        // follow at b[1]. A 4/2 code uses the last two of the three: "25" is stored as "025" and
        // shown as "25". The writer starts at index 1 and leaves the format alone.
        cell(4, {at + 1, 4})
            .Text([](const TFieldBytes &b) { return b[0] == '0' ? Chars(b, 2, 2) : IsCid(b[0]) ? Chars(b, 1, 3) : QString(); },
                  [](const QString &t, TFieldBytes &b) { PutDigits(t, b, 1, 3); })
            .HighlightByText()
            .After([this, r](TObject *) { StringGrid5SetEditText(4, r, StringGrid5->Cells(4, r)); });
        cell(5, {at + 1, 1})
            .Text([](const TFieldBytes &b) { return b[0] == '3' ? QStringLiteral(" X") : QString(); },
                  [](const QString &t, TFieldBytes &b) {
                      // Under another format the mark has no meaning, and writing it would
                      // overwrite the format itself, so the byte is left as it is.
                      if (IsCid(b[0])) b[0] = t.trimmed().isEmpty() ? u8('1') : u8('3');
                  })
            .HighlightByText([](const TFieldBytes &b) { return IsCid(b[0]) ? QString(QChar(b[0])) : QString(); })
            .After([this, r](TObject *) { ShowGprsEventText(r); });
        // The digits are not next to the format byte, so the field is put together from separate
        // addresses: b[0] is the format and b[1], b[2] the partition. Column 7 does the same with
        // three digits.
        cell(6, SpreadField({at + 1, at + 5, at + 6}))
            .Text([](const TFieldBytes &b) { return IsCid(b[0]) ? Chars(b, 1, 2) : QString(); },
                  [](const QString &t, TFieldBytes &b) { PutDigits(t, b, 1, 2); })
            .HighlightByText()
            .After([this, r](TObject *) { StringGrid5SetEditText(6, r, StringGrid5->Cells(6, r)); });
        cell(7, SpreadField({at + 1, at + 7, at + 8, at + 9}))
            .Text([](const TFieldBytes &b) { return IsCid(b[0]) ? Chars(b, 1, 3) : QString(); },
                  [](const QString &t, TFieldBytes &b) { PutDigits(t, b, 1, 3); })
            .HighlightByText()
            .After([this, r](TObject *) { StringGrid5SetEditText(7, r, StringGrid5->Cells(7, r)); });
    }
}

// Called to show the page. The bindings are made on the first call and kept; later calls refresh
// the controls from the image.
void TFormCMX4::ShowGprsPage()
{
    if (!FormCMX4) return;
    if (!m_pageBound[5]) {
        BindGprsPage(RebindPage(TabSheet_GPRS));
        m_pageBound[5] = true;
    }
    // Hides the password and both keys again at each showing, even if one was left readable.
    for (TMaskEdit *e : {Edit10, MaskEdit18, MaskEdit20}) ShowSecret(e, false);
    PageFields(TabSheet_GPRS).Refresh();
    ShowGprsInputs();
}

void TFormCMX4::ShowGprsInputs()
{
    if (!StringGrid5) return;
    const QStringList h = Tekst(txt::cxGprsHeads).split(QLatin1Char('\n'));
    StringGrid5->SetCells(0, 0, Tekst(txt::cidZdarzenie));
    for (int c = 1; c <= 7; ++c) StringGrid5->SetCells(c, 0, h.value(c - 1));
    // Input k takes rows 2k - 1 and 2k, so input 2 has rows 3 and 4. GprsRecordAddress depends on
    // this pairing.
    for (int k = 1; k <= 4; ++k) {
        const QString in = Tekst(txt::cidWejscie) + QStringLiteral(" %1 ").arg(k);
        StringGrid5->SetCells(0, 2 * k - 1, in + Tekst(txt::cxNaruszone));
        StringGrid5->SetCells(0, 2 * k, in + Tekst(txt::cxKoniecNar));
    }
    TFieldBindings &f = PageFields(TabSheet_GPRS);
    for (int r = 1; r <= 8; ++r) {
        // Stations and format are refreshed first, then the cells that depend on the format, and
        // last the description, which reads the code cell.
        for (int c = 1; c <= 3; ++c)
            if (TFieldBinding *b = f.FindCell(StringGrid5, c, r)) b->Refresh();
        ShowGprsInputRow(r);
        ShowGprsEventText(r);
    }
}

// The cells that follow the record's format.
void TFormCMX4::ShowGprsInputRow(int row)
{
    if (row < 1 || row > 8) return;
    for (int c = 4; c <= 7; ++c)
        if (TFieldBinding *b = PageFields(TabSheet_GPRS).FindCell(StringGrid5, c, row)) b->Refresh();
}

void TFormCMX4::ShowGprsEventText(int row)
{
    if (row < 1 || row > 8) return;
    const TFieldBinding *format = PageFields(TabSheet_GPRS).FindCell(StringGrid5, 3, row);
    // With no binding, f is 0, which is not a CID format, so the description is emptied. The
    // picker is also not created until a CID record needs it.
    const int f = format ? format->ReadInt() : 0;
    // f holds a character code, so subtracting '0' turns '3' into the qualifier 3. The event code
    // comes from the cell's text, not from the stored bytes.
    const QString t = IsCid(u8(f)) ? Picker()->EventDescription(f - '0', Number(StringGrid5->Cells(4, row))) : QString();
    StringGrid5->SetCells(8, row, t);
    // A long description reads in the hint.
    StringGrid5->SetCellHint(8, row, t);
}

// Filters typing in the digit columns and makes the space bar switch the marking columns. Clicks
// arrive here too, as a made-up space.
void TFormCMX4::StringGrid5KeyPress(TObject *, TKeyChar &key)
{
    const int c = StringGrid5->Col(), r = StringGrid5->Row();
    if (r < 1 || r > 8) return;
    if (c == 4 || c == 6 || c == 7) {
        if (key.unicode() >= 32 && (key.unicode() < u'0' || key.unicode() > u'9')) key = TKeyChar(0);
        return;
    }
    if (key.unicode() != u' ') return;
    // The space is used up here, so it does not also reach the grid as text.
    key = TKeyChar(0);
    TFieldBinding *b = PageFields(TabSheet_GPRS).FindCell(StringGrid5, c, r);
    if (!b) return;
    const QString cur = StringGrid5->Cells(c, r);
    QString next;
    switch (c) {
    case 1:
    case 2: next = cur.isEmpty() ? QStringLiteral(" X") : QString(); break;
    case 3:
        // Each press moves on one step: CID, 4/2, "-", and back to CID.
        if (cur == QLatin1String("CID")) next = QStringLiteral("4/2");
        else if (cur == QLatin1String("4/2")) next = QStringLiteral(" -");
        else next = QStringLiteral("CID");
        break;
    case 5:
        // The qualifier can be switched only in a CID record, as the writer of this cell would
        // ignore it otherwise.
        if (!IsCid(u8(b->ReadInt()))) return;
        next = cur.isEmpty() ? QStringLiteral(" X") : QString();
        break;
    default: return;
    }
    // The new text goes into the cell first, Store takes it from there into the image, and Refresh
    // shows what the bytes now say.
    StringGrid5->SetCells(c, r, next);
    b->Store();
    b->Refresh();
    StringGrid5->viewport()->update();
}

// A code, partition or number edited: the description follows it.
void TFormCMX4::StringGrid5SetEditText(int c, int r, const QString &)
{
    // The bindings of columns 4, 6 and 7 call this as well as the grid's own edit event, so it
    // must not store anything itself.
    if (r < 1 || r > 8 || (c != 4 && c != 6 && c != 7)) return;
    ShowGprsEventText(r);
    StringGrid5->viewport()->update();
}

// Opens the Contact ID picker on the record of the pressed button and writes the choice back
// through the cell bindings, so the same converters apply as for typed text.
void TFormCMX4::Button2Click(TObject *sender)
{
    auto *b = dynamic_cast<TButton *>(sender);
    if (!b || b->Tag < 0 || b->Tag > 7) return;
    const int r = b->Tag + 1;
    // The row is selected even when its format is not CID and the picker stays closed.
    StringGrid5->SetRow(r);
    if (StringGrid5->Cells(3, r) != QLatin1String("CID")) return;
    TFieldBindings &f = PageFields(TabSheet_GPRS);
    TFieldBinding *format = f.FindCell(StringGrid5, 3, r), *code = f.FindCell(StringGrid5, 4, r),
                  *part = f.FindCell(StringGrid5, 6, r), *number = f.FindCell(StringGrid5, 7, r);
    if (!format || !code || !part || !number) return;
    TFormCID *p = Picker();
    p->CaptionPrefix = StringGrid5->Cells(0, r);
    // ReadInt gives the character code of the format byte; turning it back into a character and
    // then a number makes '3' into 3.
    p->Qualifier = std::uint16_t(Number(QString(QChar(format->ReadInt()))));
    p->EventCode = std::uint16_t(Number(code->ReadString()));
    p->Partition = std::uint16_t(Number(part->ReadString()));
    p->Number = std::uint16_t(Number(number->ReadString()));
    // Closed with no event chosen, the record stays as it was.
    if (p->ShowModal() != mrOk || p->ComboBox2->ItemIndex() < 0) return;
    const QString q = QString::number(p->Qualifier).left(1);
    // The format byte takes the character, not the number: qualifier 3 is written as '3'.
    format->WriteInt(q[0].unicode());
    // The numbers go in without leading zeros and the writers pad them: partition 1 is stored as
    // "01" and number 5 as "005".
    code->WriteString(QString::number(p->EventCode));
    part->WriteString(QString::number(p->Partition));
    number->WriteString(QString::number(p->Number));
    // Refreshes the rows from the image, so the padded digits, the qualifier mark and the new
    // description appear together.
    ShowGprsInputs();
    StringGrid5->viewport()->update();
}
