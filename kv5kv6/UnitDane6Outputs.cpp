// KV-6 outputs page: 5 outputs in SG_wy, the trigger of the current output in SG_wzw.
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "kv10/Kv10Fields.h"
#include "kv10/OutputsPage.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane6.h"

namespace {
int OutAddr(kv10::TOutField f, int n)
{
    // The table is indexed by f, so its order has to follow the values of kv10::TOutputField.
    static Dl_Dt *const v[4] = {&pv::typ_wy1, &pv::czas_wy1, &pv::opcje_wy1, &pv::lista_lwy1};
    // n counts the outputs from 1: output 3 uses element 2 of its array, while 0 or 6 gives -1
    // instead of an address.
    if (n < 1 || n > 5) return -1;
    return kv10::Addr(*v[f], n - 1);
}
const kv10::TOutputShape Shape{5, 1, 2, OutAddr, LcdOutputNamesAddr, LcdPartitionNamesAddr, LcdInputNamesAddr};
}

int TFormKV6::OutputTypeMask(int type) { return TFormDn::OutputTypeMask(type); }

int TFormKV6::OutputType(int n) const { return m_outputs->Type(n); }

void TFormKV6::BuildOutputsPage()
{
    kv10::TOutputsPage::BuildWidgets(TabSheetWy, Shape, true,
                                     {StaticText11, SG_wy, SG_wzw, RadioButton1, RadioButton2, RadioButton3, ListBox2});
    // The Tag is the number of the current output. It starts at 1 so that TriggerOutput names a
    // real output before one is picked.
    SG_wy->Tag = 1;
    // Numbers the eight trigger cells row by row: column 2 of row 1 gets 2 + 4 + 1 = 7.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r) SG_wzw->SetCells(c, r, QString::number(c + 4 * r + 1));
    m_outputs = std::make_unique<kv10::TOutputsPage>(Shape, SG_wy, SG_wzw, RadioButton1, RadioButton2, RadioButton3,
                                                     m_refreshing);
    RadioButton1->OnClick = [this](TObject *s) { RadioButton1Click(s); };
    RadioButton2->OnClick = [this](TObject *s) { RadioButton2Click(s); };
    RadioButton3->OnClick = [this](TObject *s) { RadioButton3Click(s); };
    // The lambda reads the Tag at the moment of the call, so the page follows later changes of the
    // current output.
    m_outputs->Wire(this, [this] { return SG_wy->Tag; });
    // The cell editor starts from the type's number and the time's digits.
    SG_wy->OnGetEditText = [](TObject *, int col, int, QString &v) {
        if (col == 1) v = QString::number(StrToIntDef0(v));
        if (col == 2) v = v.left(2);
    };
    HookPickList(SG_wy, ListBox2);
}

QString TFormKV6::OutputCellText(int col, int n) const { return m_outputs->CellText(col, n); }

QString TFormKV6::OutputTriggerText(int n) const { return m_outputs->CellText(7, n); }

// The trigger buttons act on the output the grid's Tag holds.
int TFormKV6::TriggerOutput() const { return SG_wy->Tag; }
