// The outputs page the KV-10 and KV-6 editors share: SG_wy holds a row per output (name, type,
// time, the option bits in columns 3..6 and the trigger), SG_wzw the trigger zones (row 0, the
// first Zones columns) or trigger inputs (bit col + 4 * row of the input list) of output SG_wy->Tag.
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include <QString>
#include "platform/FieldBinding.h"
#include "platform/VclControls.h"
#include "platform/VclGrid.h"

namespace kv10 {
// Columns 3..6 of SG_wy: the option bits.
inline bool OutputOptionCol(int col) { return col >= 3 && col <= 6; }

enum TOutField { ofType, ofTime, ofOptions, ofInputs };

struct TOutputShape {
    int Outputs = 6, InputBytes = 2, Zones = 4;
    int (*Addr)(TOutField field, int n) = nullptr;  // -1 when absent or n out of range
    int OutputNames = 0, ZoneNames = 0, InputNames = 0;  // LCD name tables
};

// The page's controls: the "Opcje" caption over the option columns, SG_wy with its headings, the
// trigger group with the scope buttons beside SG_wzw, and the type pick list. A compact trigger
// group is only as tall as it needs, SG_wzw at its top.
struct TOutputsWidgets {
    TStaticText *&Caption;
    TStringGrid *&Grid, *&Trigger;
    TRadioButton *&All, *&Zones, *&Inputs;
    TListBox *&List;
};

class TGridHost;

// The page's cells are bound to the output's fields (type, time, option bits, trigger inputs);
// the table follows the layout's addresses. The trigger grid and the scope buttons are commands.
class TOutputsPage {
public:
    static void BuildWidgets(QWidget *page, const TOutputShape &shape, bool compact, const TOutputsWidgets &w);
    // The grids' handlers both editors share; `output` gives the output the trigger grid and
    // the scope buttons act on. Run after the window's own handlers are assigned.
    void Wire(TGridHost *host, std::function<int()> output);
    // The bound cells of SG_wy (bound at the first use and again when the layout changes).
    TFieldBindings *Fields() const;
    TOutputsPage(const TOutputShape &shape, TStringGrid *wy, TStringGrid *wzw, TRadioButton *all,
                 TRadioButton *zones, TRadioButton *inputs, bool &refreshing);
    // An output whose four variables the layout has.
    bool Present(int n) const;
    int Type(int n) const;
    QString CellText(int col, int n) const;
    // A value cell the output's type does not use.
    bool CellHidden(int col, int n) const;
    QString TriggerHint(int col, int row) const;
    void DrawCell(int col, int row, const TRect &r) const;
    void DrawTriggerCell(int col, int row, const TRect &r) const;
    bool TriggerCellSelectable(int col, int row) const;
    // The output's trigger text into column 7; setRadio: the scope button of the trigger, by code.
    void ShowTrigger(int n, bool setRadio);
    // Only a type the user sets (edit) that takes zones only drops the trigger inputs.
    void EnableScope(int mask, bool edit);
    void Show();
    void SelectRow(int row);
    void SetType(int row, int type);
    void StoreCell(int col, int row, const QString &text);
    // Space in an option cell toggles it; the cell's bit follows the cell.
    void OptionKey(TKeyChar &k);
    void ToggleTrigger(int n, int col, int row);
    // The scope buttons store only on a user's click (the button has the focus).
    void AllClick(int n);
    void ZonesClick(int n);
    void InputsClick(int n);

private:
    int Addr(TOutField f, int n) const { return m_shape.Addr(f, n); }
    TFieldBinding *Cell(int col, int n) const;
    std::uint8_t Options(int n) const;
    void ClearInputs(int n);
    void TypeStored(int n);
    bool Clicked(TRadioButton *b, int n) const;
    void Refresh(int n);
    const TOutputShape &m_shape;
    TStringGrid *m_wy, *m_wzw;
    TRadioButton *m_all, *m_zones, *m_inputs;
    bool &m_refreshing;
    mutable std::unique_ptr<TFieldBindings> m_fields;
    mutable std::vector<int> m_layout;  // the addresses m_fields binds
    int m_wyHintCol = -1, m_wyHintRow = -1, m_wzwHintCol = -1, m_wzwHintRow = -1;
};
}
