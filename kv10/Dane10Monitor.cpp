// Monitoring tab: the sub-tab dispatcher and the Telim message slots.
#include <QGridLayout>
#include "core/MyTools.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"

namespace {
int SlotOf(QObject *sender)
{
    if (auto *c = dynamic_cast<TComboBox *>(sender)) return c->Tag;
    if (auto *e = dynamic_cast<TEdit *>(sender)) return e->Tag;
    return -1;
}
}

void TFormDn::BuildMonitoringTabs()
{
    PageControl2->OnChange = [this](TObject *s) { PageControl2Change(s); };
    BuildStationsTab();
    BuildCodeTabs();
    auto *tl = qobject_cast<QGridLayout *>(TabSheetTelim->layout());
    if (!tl) return;
    for (int k = 0; k < 16; ++k) {
        tl->removeWidget(TelimCombos[std::size_t(k)]);
        tl->removeWidget(TelimEdits[std::size_t(k)]);
    }
    auto *head = new TLabel(TabSheetTelim, QStringLiteral("TELIM Meldungen"));
    head->SetFontBold(true);
    tl->addWidget(head, 0, 0, 1, 6);
    tl->addWidget(new TLabel(TabSheetTelim, QStringLiteral("Meldungen mit \"+\"")), 1, 0, 1, 3);
    tl->addWidget(new TLabel(TabSheetTelim, QStringLiteral("Meldungen mit \"-\"")), 1, 3, 1, 3);
    for (int k = 0; k < 16; ++k) {
        TComboBox *cb = TelimCombos[std::size_t(k)];
        TEdit *ed = TelimEdits[std::size_t(k)];
        cb->Tag = k;
        ed->Tag = k;
        cb->SetStyle(csDropDownList);
        cb->SetDropDownCount(12);
        cb->setFont(QFont(QStringLiteral("Liberation Mono")));
        ed->setFixedWidth(40);
        const int row = 2 + k % 8, col = (k / 8) * 3;
        tl->addWidget(new TLabel(TabSheetTelim, QString(QChar("0123456789ABCDEF"[k]))), row, col);
        tl->addWidget(cb, row, col + 1);
        tl->addWidget(ed, row, col + 2);
        cb->OnChange = [this](TObject *s) { ComboBox1Change(s); };
        ed->OnKeyPress = [](TObject *, TKeyChar &key) { kv10::HexKeyFilter(key); };
        ed->OnChange = [this](TObject *s) { Edit5Change(s); };
    }
    tl->setRowStretch(10, 1);
    tl->setColumnStretch(6, 1);
}

void TFormDn::PageControl2Change(QObject *)
{
    TTabSheet *p = PageControl2->ActivePage();
    if (p == TabSheetStations) ShowStations();
    if (p == TabSheetCodesIn) ShowInputCodes();
    if (p == TabSheetCodesZone) ShowZoneCodes();
    if (p == TabSheetCodesSys) ShowSystemCodes();
    if (p == TabSheetTelim) ShowTelim();
}

void TFormDn::ShowTelim()
{
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t b = PanelImage[TelimBase + i];
        TComboBox *cb = TelimCombos[std::size_t(i)];
        cb->SetItemIndex(TelimCodeIndex(b));
        const TColor c = kv10::CellColor(kv10::Differs(TelimBase + i));
        cb->SetColor(c);
        TelimEdits[std::size_t(i)]->SetColor(c);
        TelimEdits[std::size_t(i)]->SetText(IntToHexEven(b));
    }
}

void TFormDn::ComboBox1Change(TObject *Sender)
{
    const int slot = SlotOf(Sender);
    if (slot < 0 || slot > 15) return;
    TComboBox *cb = TelimCombos[std::size_t(slot)];
    const int i = cb->ItemIndex();
    if (i < 0 || i >= TelimEventCount) return;
    PanelImage[TelimBase + slot] = std::uint8_t(HexToInt(cb->Text().right(2)));
    cb->SetColor(kv10::CellColor(kv10::Differs(TelimBase + slot)));
    for (int k = 0; k < 16; ++k) TelimEdits[std::size_t(k)]->SetText(IntToHexEven(PanelImage[TelimBase + k]));
}

void TFormDn::Edit5Change(TObject *Sender)
{
    const int slot = SlotOf(Sender);
    if (slot < 0 || slot > 15) return;
    TEdit *ed = TelimEdits[std::size_t(slot)];
    PanelImage[TelimBase + slot] = std::uint8_t(HexToInt(ed->Text().left(2)));
    const TColor c = kv10::CellColor(kv10::Differs(TelimBase + slot));
    ed->SetColor(c);
    TComboBox *cb = TelimCombos[std::size_t(slot)];
    cb->SetItemIndex(TelimCodeIndex(PanelImage[TelimBase + slot]));
    cb->SetColor(c);
}
