// Monitoring import and the download / password handlers of the options tab.
#include "kv10/Dane10Import.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include "core/Encodings.h"
#include "core/Konwersje.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "core/ValueTexts.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10.h"
#include "platform/FieldBinding.h"
#include "core/WindowHost.h"
#include "platform/T10Dlg.h"

namespace {
// Accepts ASCII digits only, unlike QChar::isDigit, which also takes digits of other scripts.
bool Digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// A typed character would make the edit's text longer than n characters.
bool Overfull(const TEdit *e, int n) { return e->Text().size() - e->selectedText().size() >= n; }

// Inclusive range from..to of the current layout; nothing when a variable is absent or to < from.
void CopyRange(const TPanelImage &src, const Dl_Dt &from, int fromOff, const Dl_Dt &to, int toOff)
{
    if (!kv10::Has(from) || !kv10::Has(to)) return;
    // Both addresses come from the current layout and serve for source and target alike, so the
    // bytes must lie at the same place in src. An end variable at 100 with offset -1 makes 99 the
    // last byte copied.
    const int a = from.a + fromOff, b = to.a + toOff;
    if (b < a) return;
    CheckField(PanelImage.size(), a, b - a + 1);
    for (int i = a; i <= b; ++i) PanelImage[i] = src[i];
}

void CopyFixed(const TPanelImage &src, int srcAddr, int n, const Dl_Dt &to)
{
    // Unlike CopyRange, the source address is a plain number from the older layout, and only the
    // target follows the current one.
    if (!kv10::Has(to)) return;
    CheckField(src.size(), srcAddr, n);
    CheckField(PanelImage.size(), to.a, n);
    for (int i = 0; i < n; ++i) PanelImage[to.a + i] = src[srcAddr + i];
}
}

int ImportSourceType(const TPanelImage &src)
{
    std::uint8_t m[6];
    for (int i = 0; i < 6; ++i) m[i] = src[i];
    const int t = DeviceTypeFromMarker(m);
    // 102 is 0x66, so such an image falls in the 96 to 111 family when the high four bits are
    // compared.
    if (t == 255 && std::memcmp(m, "VER.66", 6) == 0) return 102;
    return t;
}

TImportResult CopyMonitoringRanges(const TPanelImage &src, int srcType)
{
    const int dt = DeviceType;
    // The high four bits name the family: types 2 and 5 both give 0, 85 gives 0x50. An unknown
    // source, 255, gives 0xF0 and so is refused for the three families handled below. Every
    // refusal returns before PanelImage is written.
    if ((srcType & 0xF0) != (dt & 0xF0)) return TImportResult::OtherFamily;
    if (dt >= 1 && dt <= 15) {
        if (dt == 1) return TImportResult::NothingForType;
        // Layouts 2 and 3 cannot take the places of newer layouts.
        if (dt <= 3 && srcType > dt) return TImportResult::NewerLayout;
        const bool oldSource = srcType >= 1 && srcType <= 3 && dt >= 4;
        // On type 5, option byte and test period live in unused partition-code bytes.
        std::array<std::uint8_t, 4> keep{};
        const int kept[4] = {437, 453, 469, 485};
        // Saved before the first copy and put back after the last one, so that no range in between
        // can change these four bytes.
        if (dt == 5)
            for (int i = 0; i < 4; ++i) keep[i] = PanelImage[kept[i]];
        CopyRange(src, pv::zd_we_s1, 0, pv::czulosc_we, -1);
        CopyRange(src, pv::format_s1, 0, pv::opcje_mon, 0);
        CopyRange(src, pv::_ac_trbl, 0, pv::_dwnl_end, 1);
        CopyRange(src, pv::_ovl_out7, 0, pv::_ovl_o7res, 0);
        if (!oldSource) CopyRange(src, pv::_ovl_out4, 0, pv::_ovl_o4res, 0);
        CopyRange(src, pv::_tlm_trbl, 0, pv::_test_tlm, 0);
        CopyRange(src, pv::_alarm_lin, 0, pv::zd_str3_s2, 1);
        CopyRange(src, pv::_wewy_us, 0, pv::_wewy_us, 3);
        CopyRange(src, pv::_tm_kktr, 0, pv::_tm_kktr, 3);
        if (dt >= 4)
            for (int i = 768; i <= 783; ++i) PanelImage[i] = src[i];
        // An older source holds these fields at other addresses, so the ranges above have just
        // filled them from the wrong places. These copies must therefore come afterwards: bytes
        // 296 to 311 go to _ac_trbl, 312 and 313 to _ovl_out7, 314 to 319 to _tlm_trbl.
        if (oldSource) {
            CopyFixed(src, 296, 16, pv::_ac_trbl);
            CopyFixed(src, 756, 8, pv::_wewy_us);
            CopyFixed(src, 314, 6, pv::_tlm_trbl);
            CopyFixed(src, 312, 2, pv::_ovl_out7);
        }
        if (dt == 5)
            for (int i = 0; i < 4; ++i) PanelImage[kept[i]] = keep[i];
    } else if (dt >= 80 && dt <= 95) {
        CopyRange(src, pv::iFormatS2, 0, pv::IdCentr, -1);
        // Up to the two option bytes before ReSyst1 and its seven codes: the
        // options after them (outputs, service, keypad) belong to this panel.
        CopyRange(src, pv::RESabKpd, 0, pv::iOpcje4, -2);
        CopyRange(src, pv::ReSyst1, 0, pv::ReSyst1, 6);
    } else if (dt >= 96 && dt <= 111) {
        CopyRange(src, pv::kont_s1, 0, pv::nkont_s1, 1);
        CopyRange(src, pv::format_s1, 0, pv::opcje_mon, 0);
        CopyRange(src, pv::zd_sys1_s1, 0, pv::nr_tel0, -1);
        CopyRange(src, pv::KK_S1_ST1, 0, pv::KK_S2_ST2, 0);
        CopyRange(src, pv::v_KasAlarmuStr1, 0, pv::v_KasAlarmuStr2, 0);
    } else {
        return TImportResult::NothingForType;
    }
    return TImportResult::Copied;
}

QString ImportFileFilter(int dt)
{
    // The *.prd mask is offered for every family, so the name alone does not tell the type; the
    // marker inside the image decides it later.
    const QString name = Tekst(txt::txDane) + QLatin1Char(' ') + ModelPrefix;
    if (dt >= 1 && dt <= 15) return name + QStringLiteral("10|*.k0?;*.prd");
    if (dt >= 80 && dt <= 95) return name + QStringLiteral("5|*.k5?;*.prd");
    if (dt >= 96 && dt <= 111) return name + QStringLiteral("6|*.k6?;*.prd");
    return name + QStringLiteral("5/6/10|*.k??;*.prd");
}

void ImportMonitoringData()
{
    const QString ask = TekstLine(txt::imTexts, imAsk1) + QLatin1Char('\n') + TekstLine(txt::imTexts, imAsk2) + QLatin1Char('\n') +
                        TekstLine(txt::imTexts, imAsk3);
    if (T10Dlg::Message(ask, T10Dlg::Confirmation, true) != T10Dlg::Yes) return;
    T10Dlg::TFileQuery q;
    q.Title = TekstLine(txt::imTexts, imTitle);
    q.Folder = DataDir;
    q.Filter = ImportFileFilter(DeviceType);
    const QString path = T10Dlg::AskFileName(q);
    if (path.isEmpty()) return;
    static TDataFileRecord rec;  // large: kept off the stack
    // The static record still holds the file of the previous import, so it is cleared before each
    // read.
    rec.fill(0);
    if (!ReadDataFile(path, rec, FilePassword, false)) {
        T10Dlg::Message(TekstLine(txt::imTexts, imNotRead), T10Dlg::Error, false);
        return;
    }
    TPanelImage src{};
    for (int i = 0; i < 1024; ++i) src[i] = rec[DfOfs::Image + i];
    // The copying happens in this call; the refusing cases return with the panel settings
    // unchanged and without PanelChanged being called.
    switch (CopyMonitoringRanges(src, ImportSourceType(src))) {
    case TImportResult::OtherFamily:
        T10Dlg::Message(TekstLine(txt::imTexts, imVersion) + QLatin1Char('\n') + TekstLine(txt::imTexts, imNotRead), T10Dlg::Error, false);
        return;
    case TImportResult::NewerLayout:
        T10Dlg::Message(TekstLine(txt::imTexts, imNewer) + QLatin1Char('\n') + TekstLine(txt::imTexts, imNotRead), T10Dlg::Error, false);
        return;
    case TImportResult::NothingForType:
        T10Dlg::Message(TekstLine(txt::imTexts, imType1), T10Dlg::Information, false);
        return;
    case TImportResult::Copied: break;
    }
    T10Dlg::Message(TekstLine(txt::imTexts, imDone), T10Dlg::Information, false);
    CallHost(WindowHost().PanelChanged);
}

// ---- options-tab handlers --------------------------------------------------------
bool TFormDn::PhoneTooLong(const QString &number)
{
    // The limit applies to what PhoneNumberDigits counts, not to the length of the text: 16 is
    // accepted, 17 brings the warning.
    if (PhoneNumberDigits(number) <= 16) return false;
    T10Dlg::Message(TekstLine(txt::tlTexts, tlPhoneTooLong), T10Dlg::Warning, false);
    return true;
}

bool TFormDn::PhoneFits(TEdit *e, const QString &shown)
{
    if (!PhoneTooLong(e->Text())) return true;
    // Puts back the caller's last accepted text. Where this raises OnChange again, the second pass
    // sees a number that fits and ends there.
    e->SetText(shown);
    return false;
}

void TFormDn::WireDownloadHandlers()
{
    EditTelDwnl->SetReadOnly(false);
    // The key handler below keeps the limit of 16 for typing, and EditTelDwnlChange checks text
    // that arrives otherwise, such as by pasting.
    EditTelDwnl->SetMaxLength(0);
    EditTelDwnl->OnKeyPress = [this](TObject *, TKeyChar &k) {
        k = k.toUpper();
        const QChar c = k;
        // The key is already in upper case here, so a typed 'd' passes as 'D'. The length test
        // after it leaves out selected text, which the key would replace: 16 characters with 3
        // selected count as 13.
        if (Printable(k) && !(c == ',' || Digit(c) || c == 'D' || c == 'E' || c == 'F' || c == 'W')) k = 0;
        else if (Printable(k) && Overfull(EditTelDwnl, 16)) k = 0;
    };
    EditTelDwnl->OnChange = [this](TObject *) { EditTelDwnlChange(); };
    TelDwnlPC->SetMaxLength(0);
    TelDwnlPC->OnKeyPress = [this](TObject *, TKeyChar &k) {
        if (!PhoneKeyAllowed(k) || (Printable(k) && Overfull(TelDwnlPC, 16))) k = 0;
    };
    auto passKey = [](TObject *, TKeyChar &k) { kv10::HexKeyFilter(k); };
    Edit2->OnKeyPress = passKey;
    Edit3->OnKeyPress = passKey;
    Edit4->OnKeyPress = [](TObject *, TKeyChar &k) {
        if (Printable(k) && !Digit(k)) k = 0;
    };
    Edit4->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab
    for (TEdit *e : {Edit2, Edit3, Edit4}) e->SetPasswordChar(QLatin1Char('*'));

    TEdit *edits[3] = {Edit2, Edit3, Edit4};
    // Addresses of the members, so that the loop can store each new button in its own field.
    TSpeedButton **buttons[3] = {&SpeedButton1, &SpeedButton2, &SpeedButton3};
    for (int i = 0; i < 3; ++i) {
        TEdit *e = edits[i];
        auto *row = new QWidget(e->parentWidget());
        auto *hl = new QHBoxLayout(row);
        hl->setContentsMargins(0, 0, 0, 0);
        auto *b = new TSpeedButton(row, QStringLiteral("?"));
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setFixedWidth(24);
        b->setFocusPolicy(Qt::NoFocus);
        // The row has to take the edit's place while the edit is still in the page's layout;
        // adding the edit to the row first would move it to another parent and lose that place.
        // replaceWidget hands the old layout item to the caller, hence the delete, which leaves
        // the edit itself alive.
        if (QLayout *l = e->parentWidget()->layout()) delete l->replaceWidget(e, row, Qt::FindChildrenRecursively);
        hl->addWidget(e, 1);
        hl->addWidget(b);
        *buttons[i] = b;
        kv10::WireRevealButton(b, e, i == 2);
    }

    SG_ADR->SetEnabled(false);
    // The keypad cells are bound (BindOptionsPage) and painted here, never highlighted.
    SG_ADR->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        // Header cells, and any cell painted before the options page is bound, have no binding and
        // are left to the grid.
        const TFieldBinding *b = col >= 1 && row >= 1 && m_optionsPage ? m_optionsPage->FindCell(SG_ADR, col, row) : nullptr;
        if (!b) return;
        kv10::PaintCell(SG_ADR, r, b->Absent() ? QString() : b->ReadString(), false, clBtnFace);
    };

    // The two members are passed by reference and carry the last hinted cell from one mouse move
    // to the next.
    kv10::WireCellHints(SG_we, m_weHintCol, m_weHintRow, [this](int c, int) { return InputColumnHint(c); });
}

bool TFormDn::PhoneKeyAllowed(TKeyChar k)
{
    const char16_t u = k.unicode();
    // Control codes such as Backspace and Enter must get through, or the edit could not be
    // operated. Between the limits case matters: 'B' and 'a' are taken, 'A' and 'e' are not.
    if (u <= 20 || u >= 123) return true;
    return u == '#' || u == '*' || (u >= '0' && u <= '9') || (u >= 'B' && u <= 'F') || (u >= 'a' && u <= 'd');
}

QString TFormDn::ReadPhone(const TPanelImage &img, int addr)
{
    const TBytesIn b(img.data(), img.size());
    // The reader is chosen by the current DeviceType, not by the marker in img, so img must belong
    // to the current panel type.
    return IsKv10Telim(DeviceType) ? ReadPhoneNumber(b, addr) : ReadPhoneNumberPlain(b, addr);
}

void TFormDn::EditTelDwnlChange()
{
    // PanelPhone is updated only after the check, so it still holds the previous number when
    // PhoneFits needs it to restore the edit.
    if (!PhoneFits(EditTelDwnl, PanelPhone)) return;
    PanelPhone = EditTelDwnl->Text();
}

QString TFormDn::KeypadAddressCellText(int col, int row)
{
    // m_optionsPage is used right below, so the binding comes first; the text can then be asked
    // for before the page has been shown.
    BindOptionsPage();
    const TFieldBinding *b = col >= 1 && col <= 4 && row >= 1 && row <= 4
                                 ? m_optionsPage->FindCell(SG_ADR, col, row)
                                 : nullptr;
    return b && !b->Absent() ? b->ReadString() : QString();
}

QString TFormDn::InputColumnHint(int col) const
{
    QStringList l;
    if (col == 6) {
        for (int i = 0; i <= 5; ++i) l << InputWiringName(i, true);
    } else if (col == 7) {
        // Telim types have one more input type, so their hint runs to 21 lines instead of 20.
        const int last = IsKv10Telim(DeviceType) ? 20 : 19;
        for (int i = 0; i <= last; ++i) l << InputTypeName(i, true);
    } else if (col >= 11 && col <= 18) {
        // Two lines in the text table, parted by a carriage return (the report joins them).
        l = Tekst(txt::dnInOpt1 + col - 11).split(QLatin1Char('\r'));
    }
    // A column without a hint leaves the list empty, which gives an empty string.
    return l.join(QLatin1Char('\n'));
}
