// Inputs tab: 16 inputs in SG_we.
#include <QVBoxLayout>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "platform/FieldBinding.h"

namespace {
using kv10::TInputColumn;

// Puts one space before the unit text, so a value reads as number, space, unit. The typed columns
// call it from inside their text functions, so the unit is looked up again each time a cell is
// shown.
QString U(int id) { return QLatin1Char(' ') + Tekst(id); }
int Num(const QString &t) { return StrToIntDef0(t); }

// The typed columns 5..10: the shared four, then the longest violation and the longest quiet.
const std::vector<TInputColumn> InputColumns = [] {
    // The order of this list is the order of the grid columns: ColumnOf uses the column number
    // minus 5 as the index, so column 9 must find t_nar_max at index 4 and column 10 t_braku_max
    // at index 5.
    std::vector<TInputColumn> c = kv10::TypedInputColumns(20);
    // The stored value is one byte, so a larger entry is held at 255 before the narrowing cast:
    // 300 typed is stored as 255, not as 44.
    c.push_back({&pv::t_nar_max, "990", [](std::uint8_t b) { return QString::number(b) + U(txt::dnSec); },
                 [](const QString &t) { return std::uint8_t(std::min(Num(t), 255)); }});
    c.push_back({&pv::t_braku_max, "990", [](std::uint8_t b) { return QString::number(b) + U(txt::dnHours); },
                 [](const QString &t) { return std::uint8_t(std::min(Num(t), 255)); }});
    return c;
}();

// Also serves as the test for a typed column: null means a heading, zone or option column, and
// callers use that to refuse text edits there.
const TInputColumn *ColumnOf(int col) { return col >= 5 && col <= 10 ? &InputColumns[col - 5] : nullptr; }
}

void TFormDn::BuildInputsTab()
{
    auto *lay = new QVBoxLayout(TabSheetWe);
    kv10::BuildInputHeadings(TabSheetWe, lay, Tekst(txt::dnTabStr), StaticText5, StaticText6);
    // Column 0 holds the names, 1 to 4 the zones, 5 to 10 the typed values and 11 to 18 the option
    // bits; row 0 is the heading, so row n is input n.
    SG_we = new TStringGrid(TabSheetWe, 19, 17);
    SG_we->setObjectName(QStringLiteral("SG_we"));
    SG_we->SetOptions(SG_we->Options() | goColSizing | goRangeSelect);
    SG_we->SetDefaultRowHeight(17);
    SG_we->SetDefaultColWidth(26);
    SG_we->SetColWidths(0, 170);
    const int widths[] = {80, 150, 190, 80, 110, 130};
    for (int c = 5; c <= 10; ++c) SG_we->SetColWidths(c, widths[c - 5]);
    lay->addWidget(SG_we);
    lay->addStretch(1);
    ChListBox = new TListBox(TabSheetWe);
    ChListBox->setObjectName(QStringLiteral("ChListBox"));

    // A zero marks a column that gets no text here; the zone letters and the option captions are
    // filled in by the loops below.
    const int heads[] = {txt::dnWeInput, 0, 0, 0, 0, txt::dnWeSens, txt::dnWeWiring, txt::dnWeType,
                         txt::dnWeDelay, txt::dnWeMaxViol, txt::dnWeMaxNoViol};
    for (int c = 0; c <= 10; ++c)
        if (heads[c]) SG_we->SetCells(c, 0, Tekst(heads[c]));
    for (int c = 1; c <= 4; ++c) SG_we->SetCells(c, 0, QString(QChar('A' + c - 1)));
    const char *opt[] = {"P", "CH", "A1", "A3", "AD", "PU", "RB", "RD"};
    for (int c = 11; c <= 18; ++c) SG_we->SetCells(c, 0, QString::fromLatin1(opt[c - 11]));

    // Cells of the image are drawn, stored and highlighted by their bindings (BindInputsPage).
    SG_we->OnDrawCell = nullptr;
    WireInputsGrid({4, 5, 11, &InputColumns});
}

// One binding per cell: typed columns through their encodings, bit columns through their bit.
void TFormDn::BindInputsPage()
{
    // The device type and the addresses together act as a key for the table of bindings. A change
    // in one of them gives another string and forces a rebuild.
    QString layout = QString::number(DeviceType);
    for (const Dl_Dt *v : {&pv::we_strefy0, &pv::opcje_we, &pv::czulosc_we, &pv::typ_czujnik, &pv::typ_wejscia,
                           &pv::czas_na_we, &pv::t_nar_max, &pv::t_braku_max})
        layout += QLatin1Char(',') + QString::number(v->a);
    if (m_inputsPage && layout == m_inputsLayout) return;
    // The handlers are saved once, before the first table hooks the grid; saving them later would
    // keep handlers that belong to a table about to be destroyed.
    if (!m_inputsPage) {
        m_weDraw = SG_we->OnDrawCell;
        m_weSet = SG_we->OnSetEditText;
        m_weGet = SG_we->OnGetEditText;
    }
    // The grid's own handlers again, so a new page chains to them and not to the old one.
    m_inputsPage.reset();
    SG_we->OnDrawCell = m_weDraw;
    SG_we->OnSetEditText = m_weSet;
    SG_we->OnGetEditText = m_weGet;
    m_inputsPage = std::make_unique<TFieldBindings>();
    m_inputsLayout = layout;
    auto at = [](const Dl_Dt &v, int offset, int width) {
        const int a = kv10::Addr(v, offset, width);  // bounds-checked; -1: not in this layout
        return a < 0 ? AbsentAddress : a;
    };
    // The bytes are joined with the lowest first, so a two-byte zone word works like a single
    // option byte. Row 9 has mask 0x100, which falls on bit 0 of the second byte.
    auto bitCell = [this](int col, int row, int addr, int width, std::uint32_t mask) {
        m_inputsPage->BindCell(SG_we, col, row, {addr, width, mask})
            .Text([mask](const TFieldBytes &b) {
                std::uint32_t v = 0;
                for (std::size_t i = 0; i < b.size() && i < 4; ++i) v |= std::uint32_t(b[i]) << (8 * i);
                return (v & mask) ? QStringLiteral(" X") : QString();
            },
                  [mask](const QString &t, TFieldBytes &b) {
                      for (std::size_t i = 0; i < b.size() && i < 4; ++i) {
                          const auto m = std::uint8_t(mask >> (8 * i));
                          // Only the bits of the mask change; a byte the mask does not reach gets
                          // m = 0 and keeps its value.
                          b[i] = t == QStringLiteral(" X") ? std::uint8_t(b[i] | m) : std::uint8_t(b[i] & ~m);
                      }
                  });
    };
    for (int n = 1; n <= 16; ++n) {
        for (int p = 0; p < 4; ++p) {
            const int a = kv10::ZoneWord(0, p);
            bitCell(p + 1, n, a < 0 ? AbsentAddress : a, 2, 1u << (n - 1));
        }
        for (int col = 5; col <= 10; ++col) {
            const TInputColumn *c = ColumnOf(col);
            m_inputsPage->BindCell(SG_we, col, n, {at(*c->var, n - 1, 1), 1, 0})
                .Text([c](const TFieldBytes &b) { return c->text(b.at(0)); },
                      [c](const QString &t, TFieldBytes &b) { b.at(0) = c->store(t); });
        }
        // Column 11 is bit 7 (0x80) and column 18 is bit 0 of the input's own option byte.
        for (int col = 11; col <= 18; ++col) bitCell(col, n, at(pv::opcje_we, n - 1, 1), 1, 1u << (18 - col));
    }
}

QString TFormDn::InputCellText(int col, int row) const
{
    TFieldBinding *b = m_inputsPage ? m_inputsPage->FindCell(SG_we, col, row) : nullptr;
    return b && !b->Absent() ? b->ReadString(PanelImage) : QString();
}

void TFormDn::StoreInputCell(int col, int row, const QString &text)
{
    TFieldBinding *b = m_inputsPage ? m_inputsPage->FindCell(SG_we, col, row) : nullptr;
    // Bit columns have no entry in ColumnOf, so text for them is ignored here; they change through
    // StoreInputBits.
    if (b && ColumnOf(col)) b->WriteString(text);
}

// Space on a bit cell: the bit flips in the image, the cell shows it.
void TFormDn::StoreInputBits(int col, int row)
{
    TFieldBinding *b = m_inputsPage ? m_inputsPage->FindCell(SG_we, col, row) : nullptr;
    if (!b || b->Absent()) return;
    // The cell gets the opposite of the image's state first, because Store is given no text and
    // takes what the cell shows.
    SG_we->SetCells(col, row, b->ReadString(PanelImage).isEmpty() ? QStringLiteral(" X") : QString());
    b->Store();
    SG_we->Invalidate();
}

void TFormDn::ShowInputs()
{
    SG_we->setFixedHeight(SG_we->RowCount() * 18 + 20);
    kv10::SetEditing(SG_we, ColumnOf(SG_we->Col()));
    // The table must exist before Refresh below, and on the first call it is created here.
    BindInputsPage();
    for (int n = 1; n <= 16; ++n)
        SG_we->SetCells(0, n, QString::number(n) + QStringLiteral(": ") +
                                  ReadLcdName16(TBytesIn(LcdImages[0].data(), LcdImages[0].size()), 1174, n));
    m_inputsPage->Refresh();
    SG_we->Invalidate();
    SG_weTopLeftChanged(SG_we);
}

