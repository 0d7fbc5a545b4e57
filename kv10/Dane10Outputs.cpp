// Outputs tab: 6 outputs in SG_wy and the triggers of the selected one in SG_wzw.
#include "core/Teksty.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Kv10Fields.h"
#include "kv10/OutputsPage.h"
#include "kv10/UnitDane10.h"

namespace {
// Turns a field and an output number into an address for the page shape. Output numbers start at
// 1, and anything outside 1 to 6 yields -1 before OutputVar is called.
int OutAddr(kv10::TOutField f, int n)
{
    static const int var[4] = {0, 2, 3, 1};  // OutputVar's fields: type, inputs, time, options
    if (n < 1 || n > 6) return -1;
    // The inputs field passes 2 as the last argument of Addr, while the other fields pass 1.
    return kv10::Addr(*kv10::OutputVar(var[f], n), 0, f == kv10::ofInputs ? 2 : 1);
}
const kv10::TOutputShape Shape{6, 2, 4, OutAddr, LcdOutputNamesAddr, LcdPartitionNamesAddr, LcdInputNamesAddr};
}

// Maps an output type to an eight-bit mask. For example, types 13, 33 and 35 give 98 = 64+32+2, so
// bits 1, 5 and 6 are set, and type 29 adds bit 0 to make 99. A type without a case gets 255,
// every bit set.
int TFormDn::OutputTypeMask(int type)
{
    switch (type) {
    case 0: return 0;
    case 18: case 19: case 24: case 25: case 26: case 27: case 30: case 40: case 41: return 2;
    case 20: return 31;
    case 13: case 33: case 35: return 98;
    case 29: return 99;
    case 12: return 107;
    case 4: case 5: case 6: case 7: case 8: case 10: case 34: return 127;
    case 14: case 15: case 16: case 17: case 21: case 22: case 31: case 32: return 226;
    case 28: return 235;
    case 2: return 239;
    default: return 255;
    }
}

void TFormDn::BuildOutputsTab()
{
    kv10::TOutputsPage::BuildWidgets(TabSheetWy, Shape, false,
                                     {StaticText11, SG_wy, SG_wzw, RadioButton1, RadioButton2, RadioButton3, ListBox2});
    m_outputs = std::make_unique<kv10::TOutputsPage>(Shape, SG_wy, SG_wzw, RadioButton1, RadioButton2, RadioButton3,
                                                     m_refreshing);
    RadioButton1->OnClick = [this](TObject *s) { RadioButton1Click(s); };
    RadioButton2->OnClick = [this](TObject *s) { RadioButton2Click(s); };
    RadioButton3->OnClick = [this](TObject *s) { RadioButton3Click(s); };
    // The row is read through a callable at the moment it is needed, so a change of selection
    // needs no rewiring.
    m_outputs->Wire(this, [this] { return SG_wy->Row(); });
    HookPickList(SG_wy, ListBox2);
}

// Dereferences m_outputs unchecked, so BuildOutputsTab must have run first.
QString TFormDn::OutputCellText(int col, int row) const { return col <= 2 ? m_outputs->CellText(col, row) : QString(); }

bool TFormDn::OutputCellHidden(int col, int row) const { return m_outputs->CellHidden(col, row); }

void TFormDn::OutputsKeyPress(TKeyChar &k) { m_outputs->OptionKey(k); }

// The trigger buttons act on the output of the grid's current row.
int TFormDn::TriggerOutput() const { return SG_wy->Row(); }
