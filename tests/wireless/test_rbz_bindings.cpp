// The controller window's bound fields, taken from the window's own bindings: showing the
// window writes nothing, a fill with what is shown changes nothing, a fill takes the place
// of what the user's edit left (Esc and undo give the filled bytes back), and the changed
// highlight follows the field's bits against the reference.
#include <bit>
#include <cstring>
#include <random>
#include "platform/FieldBinding.h"
#include "tests/common/BindingProperties.h"
#include "tests/common/UiInput.h"
#include "tests/wireless/RbzFixture.h"

namespace {
void ShowWindow(TFormRbz *f)
{
    f->ShowSettings();
    f->ShowDevices();
    f->ShowIdentifier();
}

// Every field the window binds: its settings, the device grid's records and names.
std::vector<TFieldBinding *> AllFields(TFormRbz *f)
{
    std::vector<TFieldBinding *> all = f->Bindings().All();
    for (TFieldBindings *page : {&f->DeviceBindings(), &f->NameBindings()})
        for (TFieldBinding *b : page->All())
            if (!b->Absent()) all.push_back(b);
    return all;
}

// The window opened without a device answering; its images and fills, its every field.
class RbzBindings : public RbzTest {
protected:
    bound::TWindowFields Window()
    {
        dev.Silent = true;
        Form1->Zuruvurad1Click(nullptr);
        TFormRbz *f = FormRbz;
        EXPECT_NE(f, nullptr);
        if (!f) return {};
        f->resize(1150, 760);
        return {{{PanelImage.data(), PanelImageRef.data(), 1024}, {LcdImages[0].data(), LcdImages[1].data(), 768, true}},
                [f] { ShowWindow(f); },
                [f] { return AllFields(f); },
                // The settings' table and the grid's records and names.
                [f] { EXPECT_GT(AllFields(f).size(), f->Bindings().All().size()); }};
    }
};
}  // namespace

TEST_F(RbzBindings, EveryBoundFieldIsShownWithoutWritingAndHighlightedByItsBits)
{
    const bound::TWindowFields w = Window();
    ASSERT_TRUE(w.Show);
    // The grids' cells in view take part.
    EXPECT_GT(bound::ExpectShownWithoutWritingAndHighlightedByTheirBits(w, 12, 53), 0);
}

TEST_F(RbzBindings, EveryFillTakesThePlaceOfAnEditInProgress)
{
    const bound::TWindowFields w = Window();
    ASSERT_TRUE(w.Show);
    // The identifier's edit and the grids' editing cells take part.
    EXPECT_GT(bound::ExpectFillsTakeThePlaceOfEdits(w, 53), 0);
}

TEST_F(RbzBindings, EscapeGivesBackTheBytesAsRead)
{
    const bound::TWindowFields w = Window();
    ASSERT_TRUE(w.Show);
    bound::ExpectEscapeGivesBackTheBytes(w, 53);
}

TEST_F(RbzTest, AFillTakesThePlaceOfAGridEditAndItsEsc)
{
    OpenAndRead();
    TStringGrid *g = FormRbz->SG_cz;
    const int filter = 16;  // position 1's filter
    // An edit in progress; a read's fill then brings other bytes.
    g->setFocus();
    g->FocusCell(7, 1);
    g->ShowEditor();
    ASSERT_TRUE(g->EditorMode());
    g->InplaceEditor()->SelectAll();
    ui::Type(g->InplaceEditor(), QStringLiteral("33"));
    ASSERT_EQ(PanelImage[filter], 33);
    PanelImage[filter] = PanelImageRef[filter] = 12;
    FormRbz->ShowDevices();
    EXPECT_EQ(g->Cells(7, 1), QStringLiteral("12"));
    // Esc gives back what the cell held before the edit: the edit began before the fill,
    // so the fill's bytes stay.
    ui::Key(g->InplaceEditor(), Qt::Key_Escape, QString(QChar(27)));
    EXPECT_EQ(PanelImage[filter], 12);
}

TEST_F(RbzTest, AFillTakesThePlaceOfTheIdentifierEditsEscAndUndo)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    TFormRbz *f = FormRbz;
    ASSERT_NE(f, nullptr);
    f->MaskEdit1->SetFocus();
    f->MaskEdit1->SetSelStart(0);
    ui::Type(f->MaskEdit1, QStringLiteral("A1B2C3D4E5F6A7B8"));
    ASSERT_EQ(PanelImage[224], 0xA1);
    // A read brings other bytes; the window shows them.
    for (int i = 0; i < 8; ++i) PanelImage[224 + i] = PanelImageRef[224 + i] = std::uint8_t(0x10 + i);
    f->ShowIdentifier();
    EXPECT_EQ(f->MaskEdit1->Text(), QStringLiteral("1011121314151617"));
    EXPECT_EQ(f->MaskEdit1->Color(), clWindow);
    const TPanelImage filled = PanelImage;
    ui::Key(f->MaskEdit1, Qt::Key_Escape, QString(QChar(27)));
    EXPECT_EQ(PanelImage, filled);
    ui::Key(f->MaskEdit1, Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier);
    EXPECT_EQ(PanelImage, filled);
    EXPECT_EQ(f->MaskEdit1->Text(), QStringLiteral("1011121314151617"));
}
