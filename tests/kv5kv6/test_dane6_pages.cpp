// KV-6 editor, names, monitoring and notification pages through the window.
#include "tests/kv5kv6/Dane6Fixture.h"

namespace {
QString Slot(int base, int slot) { return ReadLcdName16(TBytesIn(LcdImages[0].data(), LcdImages[0].size()), base, slot); }
}

TEST_F(Dane6Test, NamesEmptySlotsShowDefaultsAndStoreThemOnlyOnAnEdit)
{
    for (int type : {98, 100, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        // Blanks and zero bytes alike are empty; one visible character is a name.
        std::memset(LcdImages[0].data(), 0, LcdImages[0].size());
        WriteLcdName16(TBytesOut(LcdImages[0].data(), LcdImages[0].size()), LcdInputNamesAddr, 2, QString(16, QLatin1Char(' ')));
        WriteLcdName16(TBytesOut(LcdImages[0].data(), LcdImages[0].size()), LcdUserNamesAddr, 5, QStringLiteral("x"));
        const auto before = LcdImages[0];
        Page(form->TabSheetLCD);
        EXPECT_TRUE(LcdImages[0] == before);
        struct Row { TStringGrid *g; int row; const char *label, *name; };
        const Row rows[] = {
            {form->SGwe, 1, " 1", "Wejście 1"},        {form->SGwe, 2, " 2", "Wejście 2"},
            {form->SGwe, 8, " 8", "Wejście 8"},        {form->SGwy, 5, " 5", "Wyjście 5"},
            {form->SGstr, 1, " A", "Strefa  A"},       {form->SGstr, 2, " B", "Strefa  B"},
            {form->SGusr, 1, " M", "Użytkownik  M"},   {form->SGusr, 2, " 1", "Użytkownik  1"},
            {form->SGusr, 5, " 4", "x               "}, {form->SGusr, 10, " 9", "Użytkownik  9"},
            {form->SGusr, 11, "10", "Użytkownik 10"},  {form->SGusr, 13, "12", "Użytkownik 12"},
        };
        for (const Row &r : rows) {
            EXPECT_EQ(r.g->Cells(0, r.row), QString::fromUtf8(r.label));
            EXPECT_EQ(r.g->Cells(1, r.row), QString::fromUtf8(r.name)) << r.g->objectName().toStdString() << r.row;
        }
        EXPECT_EQ(form->SGwe->RowCount(), 9);
        EXPECT_EQ(form->SGwy->RowCount(), 6);
        EXPECT_EQ(form->SGstr->RowCount(), 3);
        EXPECT_EQ(form->SGusr->RowCount(), 14);
        EXPECT_EQ(form->SGusr->Cells(1, 0), QStringLiteral("Nazwa użytkownika"));
        EXPECT_EQ(form->SGwy->Cells(1, 0), QStringLiteral("Nazwa wyjścia"));
        if (type == 98) form->grab().save(QStringLiteral("/tmp/kv6_names.png"));
        delete form;
        form = nullptr;
    }
}

TEST_F(Dane6Test, NamesTypedTextFillsItsSlotInMazovia)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    Page(form->TabSheetLCD);
    struct Case { TStringGrid *TFormKV6::*g; int base, row; QString typed, stored; };
    const Case cases[] = {
        {&TFormKV6::SGwe, LcdInputNamesAddr, 3, QStringLiteral("Drzwi"), QStringLiteral("Drzwi") + QString(11, QLatin1Char(' '))},
        {&TFormKV6::SGwy, LcdOutputNamesAddr, 2, QStringLiteral("0123456789ABCDEF"), QStringLiteral("0123456789ABCDEF")},
        {&TFormKV6::SGstr, LcdPartitionNamesAddr, 2, QStringLiteral("Biuro"), QStringLiteral("Biuro") + QString(11, QLatin1Char(' '))},
        {&TFormKV6::SGusr, LcdUserNamesAddr, 13, QStringLiteral("Łucja"), QStringLiteral("Łucja") + QString(11, QLatin1Char(' '))},
    };
    for (const Case &c : cases) {
        TStringGrid *g = form->*c.g;
        g->SetCells(1, c.row, QString());
        ASSERT_NO_FATAL_FAILURE(TypeInto(g, 1, c.row, c.typed));
        EXPECT_EQ(Slot(c.base, c.row), c.stored) << g->objectName().toStdString();
    }
    // The panel's code page: "Ł" of Mazovia is 9C hex.
    EXPECT_EQ(LcdImages[0][LcdUserNamesAddr + 12 * 16], 0x9C);
    // A neighbouring slot is untouched.
    const auto before = LcdImages[0];
    ASSERT_NO_FATAL_FAILURE(TypeInto(form->SGwe, 1, 4, QStringLiteral("A")));
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool inSlot4 = i >= LcdInputNamesAddr + 48u && i < LcdInputNamesAddr + 64u;
        if (!inSlot4) {
            ASSERT_EQ(LcdImages[0][i], before[i]) << i;
        }
    }
}
