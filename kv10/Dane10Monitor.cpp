// Monitoring tab: the sub-tab dispatcher and the Telim message slots.
#include <QGridLayout>
#include "core/MyTools.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "platform/FieldBinding.h"

namespace {
// Gives the slot number that BuildMonitoringTabs left in the control's Tag. A null sender or
// another kind of control gives -1, which the callers reject.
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
    // Taking a widget out of a Qt layout does not delete it, so the same combos and edits are
    // placed again below under the new headings.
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
        // Both controls of a slot carry the same Tag, and SlotOf relies on it to find the slot
        // from the sender.
        cb->Tag = k;
        ed->Tag = k;
        cb->SetStyle(csDropDownList);
        cb->SetDropDownCount(12);
        cb->setFont(QFont(QStringLiteral("Liberation Mono")));
        ed->setFixedWidth(40);
        // Slots 0 to 7 fill the left half and 8 to 15 the right one, below two heading rows. Slot
        // 11 goes to row 5, column 3, with the caption B.
        const int row = 2 + k % 8, col = (k / 8) * 3;
        tl->addWidget(new TLabel(TabSheetTelim, QString(QChar("0123456789ABCDEF"[k]))), row, col);
        tl->addWidget(cb, row, col + 1);
        tl->addWidget(ed, row, col + 2);
        ed->OnKeyPress = [](TObject *, TKeyChar &key) { kv10::HexKeyFilter(key); };
    }
    // Row 10 and column 6 are the first free ones after the slots, so they take the spare space
    // and the controls stay together at the top left.
    tl->setRowStretch(10, 1);
    tl->setColumnStretch(6, 1);
}

// Fills the sub-tab that has just become active; a hidden page is not refreshed here and gets its
// values when it is opened.
void TFormDn::PageControl2Change(QObject *)
{
    TTabSheet *p = PageControl2->ActivePage();
    if (p == TabSheetStations) ShowStations();
    if (p == TabSheetCodesIn) ShowInputCodes();
    if (p == TabSheetCodesZone) ShowZoneCodes();
    if (p == TabSheetCodesSys) ShowSystemCodes();
    if (p == TabSheetTelim) ShowTelim();
}

// A slot's byte shown twice: as the event of the list and as its code; either edit shows in the other.
void TFormDn::BindTelimPage()
{
    if (m_telimPage) return;  // the same 16 bytes in every layout
    m_telimPage = std::make_unique<TFieldBindings>();
    for (int i = 0; i < 16; ++i) {
        TComboBox *cb = TelimCombos[std::size_t(i)];
        TEdit *ed = TelimEdits[std::size_t(i)];
        // The byte is turned into a list index for display. For storing, the code is read back
        // from the last two characters of the chosen item, so the item texts must end in their two
        // hex digits. An index from TelimEventCount upwards leaves the byte as it is.
        m_telimPage->Bind(cb, {TelimBase + i, 1})
            .Value([](const TFieldBytes &b) { return TelimCodeIndex(b.at(0)); },
                   [cb](int v, TFieldBytes &b) {
                       if (v < TelimEventCount) b.at(0) = std::uint8_t(HexToInt(cb->Items()[v].right(2)));
                   })
            .After([this](TObject *) {
                for (TEdit *e : TelimEdits) m_telimPage->Find(e)->Refresh();
            });
        // At most the first two characters are read as hex, which keeps the value within one byte:
        // "1A5" is stored as 0x1A.
        m_telimPage->Bind(ed, {TelimBase + i, 1})
            .Text([](const TFieldBytes &b) { return IntToHexEven(b.at(0)); },
                  [](const QString &t, TFieldBytes &b) { b.at(0) = std::uint8_t(HexToInt(t.left(2))); })
            .After([this, cb](TObject *) { m_telimPage->Find(cb)->Refresh(); });
    }
}

void TFormDn::ShowTelim()
{
    // The bindings are made on the first showing, so the refresh that follows has a table to work
    // on.
    BindTelimPage();
    m_telimPage->Refresh();
}

// The named handlers store through the control's binding (the user's changes reach it by the chain).
void TFormDn::ComboBox1Change(TObject *Sender)
{
    const int slot = SlotOf(Sender);
    // Before the page has been shown there are no bindings, and a sender without a valid slot
    // gives -1; in both cases nothing is stored.
    if (slot < 0 || slot > 15 || !m_telimPage) return;
    m_telimPage->Find(TelimCombos[std::size_t(slot)])->Store();
}

void TFormDn::Edit5Change(TObject *Sender)
{
    const int slot = SlotOf(Sender);
    // The same conditions as for the combo: a slot from 0 to 15 and a page that is already bound.
    if (slot < 0 || slot > 15 || !m_telimPage) return;
    m_telimPage->Find(TelimEdits[std::size_t(slot)])->Store();
}
