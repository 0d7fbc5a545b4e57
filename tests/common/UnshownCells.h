// The option grids' cells holding bytes their editor's mask cannot show, one check for the
// editors that share the page (KV-10, KV-6).
#pragma once
#include <gtest/gtest.h>
#include <QByteArray>
#include "core/UnitConst.h"
#include "kv10/Dane10Shared.h"
#include "tests/common/GridInput.h"

namespace ui {
// A global time AC, a count of 200 under a one-digit mask, a timer's AB:12: opened, typed into
// or not, and left by Escape, Tab or a click on another control. Only the user's keys left by
// Tab or a click store; otherwise the image is as read. The options page is shown and active.
template <class Form>
void CheckCellsTheirMaskCannotShow(Form *form)
{
    struct Cell {
        const char *name;
        TStringGrid *Form::*grid;
        int col, row, addr;
        QByteArray bytes;
    };
    const Cell cells[] = {
        {"entry time", &Form::SG_T, 1, 0, kv10::GlobalTimeAddr(0), QByteArray("\xAC", 1)},
        {"count of input 1", &Form::SG_L, 1, 1, kv10::CounterAddr(1, 1), QByteArray("\xC8", 1)},
        {"timer 1 on", &Form::SG_TMR, 1, 1, kv10::TimerTimeAddr(1, 1), QByteArray("\xAB\x12", 2)},
    };
    for (const Cell &c : cells)
        for (bool typed : {false, true})
            for (CellLeave how : {CellLeave::Escape, CellLeave::Tab, CellLeave::ClickAway}) {
                SCOPED_TRACE(::testing::Message() << c.name << (typed ? ", typed" : ", not typed") << ", left by " << Name(how));
                ASSERT_GE(c.addr, 0);
                for (int i = 0; i < c.bytes.size(); ++i) PanelImage[c.addr + i] = std::uint8_t(c.bytes[i]);
                form->ShowOptions();
                const TPanelImage read = PanelImage;
                TStringGrid *g = form->*c.grid;
                // A click away lands in another grid of the page.
                QWidget *elsewhere = (g == form->SG_L ? form->SG_T : form->SG_L)->viewport();
                OpenAndLeaveCell(g, c.col, c.row, typed, how, elsewhere);
                if (::testing::Test::HasFatalFailure()) return;
                if (typed && how != CellLeave::Escape)
                    EXPECT_NE(QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + c.addr, int(c.bytes.size())), c.bytes);
                else
                    EXPECT_TRUE(PanelImage == read);
            }
}
}  // namespace ui
