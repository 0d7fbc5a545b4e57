// Notification tab, pager dialog, password handlers and the monitoring import.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <vector>
#include "core/Encodings.h"
#include "core/PagerKeys.h"
#include "kv10/Dane10Import.h"
#include "kv10/Dane10Shared.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitPager.h"
#include "platform/MaskEdit.h"
#include "shell/Unit1.h"
#include "tests/kv10/Dane10Fixture.h"

namespace {
QStringList g_messages;
void AnswerAll(int answer)
{
    g_messages.clear();
    T10Dlg::SetAnswerer([answer](const QString &t, T10Dlg::Kind) {
        g_messages << t;
        return answer;
    });
}
TPanelImage Pattern(const char *marker)
{
    TPanelImage s{};
    for (int i = 0; i < 1024; ++i) s[i] = std::uint8_t((i * 7 + 3) & 0xFF);
    for (int i = 0; i < 6; ++i) s[i] = std::uint8_t(marker[i]);
    return s;
}
}

// Ranges copied into layout-6 data from a layout-6 and from a layout-2 source.
TEST(Dane10Import, RangesPerSourceLayout)
{
    struct Case { int srcType; };
    for (Case c : {Case{6}, Case{2}}) {
        LoadKv10Template(6);
        PanelImage.fill(0);
        const TPanelImage src = Pattern(c.srcType == 6 ? "VER.06" : "VER.02");
        ASSERT_EQ(ImportSourceType(src), c.srcType);
        ASSERT_EQ(CopyMonitoringRanges(src, c.srcType), TImportResult::Copied);
        auto same = [&](int from, int to, int srcFrom) {
            for (int i = from; i <= to; ++i) EXPECT_EQ(PanelImage[i], src[srcFrom + i - from]) << c.srcType << " @" << i;
        };
        auto zero = [&](int from, int to) {
            for (int i = from; i <= to; ++i) EXPECT_EQ(PanelImage[i], 0) << c.srcType << " @" << i;
        };
        same(90, 95, 90);
        same(225, 227, 225);
        same(320, 511, 320);
        same(768, 783, 768);
        zero(784, 784);            // first line-block code stays
        zero(256, 295);            // numbers and identifiers stay
        zero(816, 830);            // radio and test settings stay
        if (c.srcType == 6) {
            same(296, 320, 296);
            same(756, 765, 756);
        } else {
            same(304, 319, 296);   // old system codes
            same(296, 303, 756);   // old walk-test and guard-tour codes
            same(758, 763, 314);
            same(764, 765, 312);
            zero(756, 757);        // no walk-test codes in the output-4 places
        }
    }
}

TEST(Dane10Import, RefusalsAndKeptBytes)
{
    // Type 5: the option byte and the test period in partition-code bytes stay.
    LoadKv10Template(5);
    const int kept[4] = {437, 453, 469, 485};
    for (int k : kept) PanelImage[k] = 0x5A;
    ASSERT_EQ(CopyMonitoringRanges(Pattern("VER.05"), 5), TImportResult::Copied);
    for (int k : kept) EXPECT_EQ(PanelImage[k], 0x5A) << k;
    EXPECT_EQ(PanelImage[436], Pattern("VER.05")[436]);

    struct Case { int target; int srcType; TImportResult want; };
    const Case cases[] = {{3, 6, TImportResult::NewerLayout}, {2, 3, TImportResult::NewerLayout},
                          {6, 100, TImportResult::OtherFamily}, {6, 255, TImportResult::OtherFamily}};
    for (const Case &c : cases) {
        LoadKv10Template(c.target);
        const TPanelImage before = PanelImage;
        EXPECT_EQ(CopyMonitoringRanges(Pattern("VER.06"), c.srcType), c.want) << c.target << "/" << c.srcType;
        EXPECT_TRUE(PanelImage == before);
    }
    LoadKv10Template(2);
    DeviceType = 1;
    const TPanelImage before = PanelImage;
    EXPECT_EQ(CopyMonitoringRanges(Pattern("VER.02"), 2), TImportResult::NothingForType);
    EXPECT_TRUE(PanelImage == before);
    // A KV-6 file marked VER.66 belongs to the KV-6 family.
    EXPECT_EQ(ImportSourceType(Pattern("VER.66")), 102);
    EXPECT_EQ(ImportSourceType(Pattern("VER.64")), 100);
}

// The KV-5 and KV-6 families copy their own ranges and nothing else.
TEST(Dane10Import, OtherFamiliesCopyTheirRanges)
{
    struct Range { const Dl_Dt *from; int fromOff; const Dl_Dt *to; int toOff; };
    struct Case { int type; const char *marker; std::vector<Range> ranges; };
    const Case cases[] = {
        {80, "Kv5v10", {{&pv::iFormatS2, 0, &pv::IdCentr, -1}, {&pv::RESabKpd, 0, &pv::iOpcje4, -2}, {&pv::ReSyst1, 0, &pv::ReSyst1, 6}}},
        {98, "VER.62",
         {{&pv::kont_s1, 0, &pv::nkont_s1, 1}, {&pv::format_s1, 0, &pv::opcje_mon, 0},
          {&pv::zd_sys1_s1, 0, &pv::nr_tel0, -1}, {&pv::KK_S1_ST1, 0, &pv::KK_S2_ST2, 0},
          {&pv::v_KasAlarmuStr1, 0, &pv::v_KasAlarmuStr2, 0}}}};
    for (const Case &c : cases) {
        ResetSharedData();
        ASSERT_TRUE(SelectPanelType(c.type));
        PanelImage.fill(0);
        const TPanelImage src = Pattern(c.marker);
        ASSERT_EQ(ImportSourceType(src) & 0xF0, c.type & 0xF0);
        ASSERT_EQ(CopyMonitoringRanges(src, ImportSourceType(src)), TImportResult::Copied);
        std::array<bool, 1024> in{};
        for (const Range &r : c.ranges) {
            ASSERT_NE(r.from->a, NoVarAddress);
            for (int i = r.from->a + r.fromOff; i <= r.to->a + r.toOff; ++i) in[std::size_t(i)] = true;
        }
        for (int i = 0; i < 1024; ++i)
            EXPECT_EQ(PanelImage[i], in[std::size_t(i)] ? src[i] : 0) << c.type << " @" << i;
    }
}

// The open dialog's filter follows the family; cancelling it changes nothing.
TEST(Dane10Import, DialogFilterByFamily)
{
    struct Case { int type; const char *filter; };
    const Case cases[] = {{6, "Dane KV10|*.k0?;*.prd"}, {1, "Dane KV10|*.k0?;*.prd"}, {85, "Dane KV5|*.k5?;*.prd"},
                          {100, "Dane KV6|*.k6?;*.prd"}, {200, "Dane KV5/6/10|*.k??;*.prd"}};
    LoadKv10Template(6);
    const TPanelImage before = PanelImage;
    for (const Case &c : cases) {
        DeviceType = c.type;
        T10Dlg::TFileQuery seen;
        T10Dlg::SetFileAnswerer([&seen](const T10Dlg::TFileQuery &q) {
            seen = q;
            return QString();
        });
        AnswerAll(T10Dlg::Yes);
        ImportMonitoringData();
        EXPECT_EQ(seen.Filter, QString::fromLatin1(c.filter)) << c.type;
        EXPECT_EQ(seen.Title, QString::fromUtf8("Wczytaj dane monitorowania z innego systemu:"));
        EXPECT_EQ(seen.Folder, DataDir);
        EXPECT_FALSE(seen.Save);
        EXPECT_EQ(g_messages.size(), 1);  // the question only
        EXPECT_TRUE(PanelImage == before);
    }
    T10Dlg::SetFileAnswerer(nullptr);
}

// The button of the stations sub-tab imports through the main window's open dialog.
TEST_F(Dane10Test, ImportButtonReportsAndRefusesOtherFamily)
{
    TDataFileRecord rec{};
    ASSERT_TRUE(ReadDataFile(QStringLiteral("kv10v2.wzr"), rec, DefaultFilePassword(), false));
    Open(6);
    Page(form->TabSheetMon);
    ASSERT_NE(form->BitBtn7, nullptr);
    EXPECT_TRUE(form->TabSheetStations->isAncestorOf(form->BitBtn7));
    EXPECT_EQ(form->BitBtn7->text(), QString::fromUtf8("Wczytaj dane monitorowania"));
    const TPanelImage before = PanelImage;
    QString file = QStringLiteral("kv10v2.wzr");
    T10Dlg::SetFileAnswerer([&file](const T10Dlg::TFileQuery &) { return QDir::current().absoluteFilePath(file); });
    AnswerAll(T10Dlg::No);
    ui::Click(form->BitBtn7);
    EXPECT_EQ(g_messages.size(), 1);  // only the question
    EXPECT_TRUE(PanelImage == before);

    AnswerAll(T10Dlg::Yes);
    ui::Click(form->BitBtn7);
    ASSERT_EQ(g_messages.size(), 2);
    EXPECT_EQ(g_messages[1], QString::fromUtf8("Wczytano dane monitorowania."));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(PanelImage[304 + i], rec[DfOfs::Image + 296 + i]);

    LoadKv10Template(6);
    const TPanelImage b6 = PanelImage;
    file = QStringLiteral("kv6v4.wzr");
    AnswerAll(T10Dlg::Yes);
    form->BitBtn7Click();
    ASSERT_EQ(g_messages.size(), 2);
    EXPECT_TRUE(g_messages[1].startsWith(QString::fromUtf8("Wersja danych różni się")));
    EXPECT_TRUE(PanelImage == b6);

    file = QStringLiteral("missing.k06");
    form->BitBtn7Click();
    EXPECT_EQ(g_messages.last(), QString::fromUtf8("Nie odczytano danych."));
    EXPECT_TRUE(PanelImage == b6);
    T10Dlg::SetFileAnswerer(nullptr);
}

TEST_F(Dane10Test, NotificationImageToControlsAndBack)
{
    LoadKv10Template(6);
    PanelImage[A(pv::ee_kol)] = 0x2B;
    PanelImage[A(pv::str_kom)] = 0xA6;
    Open(6);
    PanelImage[A(pv::ee_kol)] = 0x2B;
    PanelImage[A(pv::str_kom)] = 0xA6;
    PanelImageRef[A(pv::ee_kol)] = 0x2B;
    const TPanelImage shown = PanelImage;
    Page(form->TabSheetTel);
    EXPECT_EQ(form->SE_kol->Value(), 3);
    EXPECT_EQ(form->SE_powt->Value(), 2);
    EXPECT_TRUE(PanelImage == shown);  // showing the tab stores nothing, bit 3 included
    // An edit stores its own bits; the queue count writes bit 3 as 0.
    form->SE_powt->SetValue(9);
    EXPECT_EQ(PanelImage[A(pv::ee_kol)], 0x9B);
    EXPECT_EQ(form->SE_powt->Color(), clChanged);
    EXPECT_EQ(form->SE_kol->Color(), clWindow);
    form->SE_kol->SetValue(5);
    EXPECT_EQ(PanelImage[A(pv::ee_kol)], 0x95);
    EXPECT_EQ(form->SE_kol->Color(), clChanged);
    PanelImage[A(pv::ee_kol)] = 0x2B;
    TStringGrid *g = form->SG_tel;
    const QString want[6] = {" X", "", " X", "", g->Cells(4, 1), "2: pager kom. 2"};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(g->Cells(c, 1), want[c]) << c;
    TypeInCell(g, 5, 1, "0");
    EXPECT_EQ(PanelImage[A(pv::str_kom)], 0xA0);
    g->Repaint();
    EXPECT_EQ(g->Cells(5, 1), QStringLiteral("0: Syntezer"));
    Space(g, 3, 1);
    EXPECT_EQ(PanelImage[A(pv::str_kom)], 0xB0);
    EXPECT_EQ(CellFill(g, 3, 1), clChanged);

    // A number longer than the field is refused, not cut.
    AnswerAll(T10Dlg::Ok);
    const int n2 = A(pv::nr_tel0, 8);
    const TPanelImage before = PanelImage;
    form->StoreTelCell(4, 2, QStringLiteral("12345678901234567"));
    EXPECT_EQ(g_messages.size(), 1);
    EXPECT_TRUE(PanelImage == before);
    form->StoreTelCell(4, 2, QStringLiteral("1234567890123456"));
    EXPECT_EQ(TFormDn::ReadPhone(PanelImage, n2), QStringLiteral("1234567890123456"));
    // "*" takes two of the 16 digits: sixteen characters with one of them do not fit.
    form->StoreTelCell(4, 3, QString());
    g->SetCells(4, 3, QString());
    const TPanelImage sixteen = PanelImage;
    g_messages.clear();
    TypeInCell(g, 4, 3, QStringLiteral("12345678901234*5"));
    EXPECT_EQ(g_messages.size(), 1);
    EXPECT_EQ(TFormDn::ReadPhone(PanelImage, A(pv::nr_tel0, 16)), QStringLiteral("12345678901234*"));
    EXPECT_EQ(PanelImage[A(pv::nr_tel0, 23)], 0x0A);  // the last byte holds the escape and its 0
    for (int i = 0; i < 1024; ++i) {
        if (i < A(pv::nr_tel0, 16) || i >= A(pv::nr_tel0, 24)) {
            EXPECT_EQ(PanelImage[i], sixteen[i]) << i;
        }
    }
    EXPECT_EQ(g->Cells(4, 3), QStringLiteral("12345678901234*"));
}

TEST_F(Dane10Test, PagerMessagesTakeEightyKeys)
{
    Open(6);
    Page(form->TabSheetTel);
    const int a = A(pv::kom2);
    // Text form: a text needing more than 80 keys is refused whole (a cut lost its end and
    // closing "#"); one of 80 keys fills all 40 bytes.
    const TPanelImage before = PanelImage;
    form->StorePagerMessage(2, QString(76, QLatin1Char('B')));
    EXPECT_TRUE(PanelImage == before);
    form->StorePagerMessage(2, QString(75, QLatin1Char('B')));
    const PagerKeys keys = ReadPagerKeys(PanelImage, 255, PagerMessageBytes, a);
    EXPECT_EQ(keys.size(), 80);
    EXPECT_TRUE(keys.endsWith(QStringLiteral("0##")));
    for (int i = 0; i < 40; ++i) EXPECT_NE(PanelImage[a + i] & 0x0F, 0x0F) << i;
    // Key form: 80 typed keys are kept whole.
    form->CB_txt->SetChecked(false);
    const QString typed = QString(70, QLatin1Char('1')) + QStringLiteral("#*E0123456");
    form->StorePagerMessage(2, typed);
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, PagerMessageBytes, a), typed);
    form->SG_KomPg->Repaint();
    EXPECT_EQ(form->SG_KomPg->Cells(1, 2).size(), 80);
    form->CB_txt->SetChecked(true);
    EXPECT_EQ(form->SG_KomPg->Cells(1, 2), PagerKeysToText(typed));

    // A full message in one row does not stop typing in the next.
    form->CB_txt->SetChecked(false);
    for (int r : {1, 3}) form->StorePagerMessage(r, QString());
    form->SG_KomPgExit();
    TypeInCell(form->SG_KomPg, 1, 1, QString(80, QLatin1Char('7')));
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, PagerMessageBytes, A(pv::kom1)).size(), 80);
    TypeInCell(form->SG_KomPg, 1, 3, QStringLiteral("12#"));
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, PagerMessageBytes, A(pv::kom3)), QStringLiteral("12#"));
}

// Typing a message stops at the first key that no longer fits (with a beep for every refused key),
// so no later, shorter letter makes another word; a paste that does not fit is refused whole.
TEST_F(Dane10Test, PagerMessageTypingStopsAtTheFirstKeyThatDoesNotFit)
{
    Open(6);
    Page(form->TabSheetTel);
    AnswerAll(1);
    int beeps = 0;
    vcl::SetRefusedKeyObserver([&beeps] { ++beeps; });
    // What the status line of the editor's window is given (the main window shows it).
    struct TTips : QObject {
        QStringList got;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::StatusTip) got << static_cast<QStatusTipEvent *>(e)->tip();
            return false;
        }
    } tips;
    form->installEventFilter(&tips);
    const QString full = Tekst(txt::dnPagerFull);
    struct Case {
        bool asText;
        QString typed;
    };
    const Case cases[] = {
        {true, QStringLiteral("ALARM 12 W BUDYNKU 3 PROSZE DZWONIC NATYCHMIAST 0601")},
        {false, QString(78, QLatin1Char('1')) + QStringLiteral("##*E0")},
    };
    TStringGrid *g = form->SG_KomPg;
    const int a = A(pv::kom1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        form->CB_txt->SetChecked(c.asText);
        form->StorePagerMessage(1, QString());
        form->SG_KomPgExit();
        int n = 0;  // the typed keys that fit one after another
        while (n < c.typed.size() && kv10::PagerMessageFits(c.typed.left(n + 1), c.asText)) ++n;
        const QString kept = c.typed.left(n);
        ASSERT_LT(n, c.typed.size());
        if (c.asText) {  // the case of the fault: a later, shorter letter would still fit
            bool laterFits = false;
            for (QChar ch : c.typed.mid(n + 1)) laterFits |= kv10::PagerMessageFits(kept + ch, true);
            ASSERT_TRUE(laterFits);
        }
        beeps = 0;
        tips.got.clear();
        ASSERT_NO_FATAL_FAILURE(TypeInCell(g, 1, 1, c.typed));
        const PagerKeys stored = ReadPagerKeys(PanelImage, 255, PagerMessageBytes, a);
        EXPECT_EQ(stored, c.asText ? TextToPagerKeys(kept) : kept);
        EXPECT_EQ(beeps, c.typed.size() - n);
        // Every refused key says why in the status line too: with the bell off typing would just stop.
        EXPECT_EQ(tips.got, QStringList(QList<QString>(c.typed.size() - n, full)));
        // A deletion types again.
        ASSERT_TRUE(g->FocusCell(1, 1));
        ui::Key(g, Qt::Key_F2);
        ASSERT_TRUE(g->EditorMode());
        ui::Type(g->InplaceEditor(), QStringLiteral("\b"));
        const QChar last = kept.back();
        ui::Type(g->InplaceEditor(), QString(last));
        ui::Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(ReadPagerKeys(PanelImage, 255, PagerMessageBytes, a), stored);
    }

    // Paste: too long is refused whole (told by the beep); one that fits is taken.
    form->CB_txt->SetChecked(true);
    form->StorePagerMessage(1, QStringLiteral("ALARM"));
    form->SG_KomPgExit();
    const TPanelImage before = PanelImage;
    beeps = 0;
    tips.got.clear();
    QApplication::clipboard()->setText(QString(60, QLatin1Char('W')));
    ASSERT_TRUE(g->FocusCell(1, 1));
    ui::Key(g, Qt::Key_F2);
    ASSERT_TRUE(g->EditorMode());
    ui::Key(g->InplaceEditor(), Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_TRUE(PanelImage == before);
    EXPECT_EQ(g->InplaceEditor()->Text(), QStringLiteral("ALARM"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(tips.got.size(), 1);
    EXPECT_EQ(tips.got.value(0), full);
    QApplication::clipboard()->setText(QStringLiteral(" w 12"));
    ui::Key(g->InplaceEditor(), Qt::Key_V, QString(), Qt::ControlModifier);
    ui::Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, PagerMessageBytes, a), TextToPagerKeys(QStringLiteral("ALARM W 12")));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(tips.got.size(), 1);
    form->removeEventFilter(&tips);
    vcl::SetRefusedKeyObserver(nullptr);
}

TEST_F(Dane10Test, PagerDialogTypesAndStore)
{
    Open(6);
    if (!FormPager) FormPager = new TFormPager;
    const int a = A(pv::ee_spgr);
    const std::uint8_t tele[6] = {0x2B, 0x2E, 0x0E, 0x14, 0x30, 0x3A};
    for (int i = 0; i < 6; ++i) PanelImage[a + i] = tele[i];
    FormPager->FormShow();
    EXPECT_EQ(FormPager->CBx_Name->ItemIndex(), 4);
    EXPECT_EQ(FormPager->CBx_Name->Text(), QStringLiteral("TelePage   "));
    EXPECT_FALSE(FormPager->ME_par->isEnabled());
    FormPager->CBx_Name->SetItemIndex(0);
    FormPager->CBx_NameChange();
    EXPECT_TRUE(FormPager->ME_par->isEnabled());
    EXPECT_EQ(FormPager->ME_par->Text().remove('-'), QStringLiteral("2B2E0E14303A"));
    FormPager->ME_par->SetText(QStringLiteral("0102030405"));
    FormPager->BitBtn1Click();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PanelImage[a + i], tele[i]);
    // Letters the mask takes (a paste passes no key filter) are no digits.
    FormPager->ME_par->SetText(QStringLiteral("ZZ0203040506"));
    ASSERT_EQ(FormPager->ME_par->Text(), QStringLiteral("ZZ0203040506"));
    FormPager->BitBtn1Click();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PanelImage[a + i], tele[i]);
    FormPager->ME_par->SetText(QStringLiteral("0102030405FF"));
    FormPager->BitBtn1Click();
    const std::uint8_t want[6] = {1, 2, 3, 4, 5, 0xFF};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PanelImage[a + i], want[i]);
}

TEST_F(Dane10Test, PasswordsNeedTheRightAndSixDigits)
{
    Open(6);
    Page(form->TabSheetOpc);
    const int c = A(pv::has_cent), s = A(pv::haslo_serw);
    const TPanelImage before = PanelImage;
    form->Edit2->SetText(QStringLiteral("12345"));
    EXPECT_TRUE(PanelImage == before);
    form->Edit2->SetText(QStringLiteral("123456"));
    EXPECT_EQ(PanelImage[c], 0x21);
    EXPECT_EQ(PanelImage[c + 1], 0x43);
    EXPECT_EQ(PanelImage[c + 2], 0x65);
    form->Edit4->SetText(QStringLiteral("12"));
    EXPECT_EQ(PanelImage[s], 0x12);
    EXPECT_EQ(PanelImage[s + 1], 0xAA);
    EXPECT_EQ(PanelImage[s + 2], 0xAA);
    // Without the communication-passwords right the service password stays.
    ProgUsers[1].Rights = 0;
    form->PC1Change();
    EXPECT_FALSE(form->Edit4->isEnabled());
    form->Edit4->SetText(QStringLiteral("99"));
    EXPECT_EQ(PanelImage[s], 0x12);
}

// Showing the options tab stores nothing into the password and number bytes; the
// computer's number is marked only when the numbers themselves differ.
TEST_F(Dane10Test, ViewingOptionsKeepsPasswordAndNumberBytes)
{
    struct Case { int type; std::vector<std::uint8_t> service; };
    const Case cases[] = {{6, {0x1B, 0x2C, 0x3D}}, {2, {1, 0x0F, 2, 3, 4, 5}}};
    // "12", then an ending escape (A6) or the end (A), then digits the number does not show.
    const std::uint8_t phone[8] = {0x21, 0x6A, 0x43, 0xA5, 0xAA, 0xAA, 0xAA, 0xAA};
    for (const Case &c : cases) {
        Open(c.type);
        const int s = A(pv::haslo_serw), t = A(pv::tel_dwnl), h = A(pv::has_cent);
        ASSERT_GE(s, 0);
        for (std::size_t i = 0; i < c.service.size(); ++i) PanelImage[s + int(i)] = c.service[i];
        if (h >= 0) PanelImage[h] = 0x5F;
        if (t >= 0)
            for (int i = 0; i < 8; ++i) {
                PanelImage[t + i] = phone[i];
                PanelImageRef[t + i] = i == 0 ? 0x21 : 0xAA;  // the same number "12"
            }
        const TPanelImage before = PanelImage;
        Page(form->TabSheetOpc);
        EXPECT_TRUE(PanelImage == before) << c.type;
        if (t >= 0) {
            EXPECT_EQ(form->TelDwnlPC->Text(), QStringLiteral("12"));
            EXPECT_EQ(form->TelDwnlPC->Color(), clWindow) << c.type;
            PanelImageRef[t] = 0x31;
            form->PC1Change();
            EXPECT_EQ(form->TelDwnlPC->Color(), clChanged) << c.type;
        }
        delete form;
        form = nullptr;
    }
}

// Keys: only 0-9 in the service password, the download number's own set, and a
// full number field still takes a key that replaces its selection.
TEST_F(Dane10Test, DownloadAndServiceKeys)
{
    Open(6);
    Page(form->TabSheetOpc);
    const int s = A(pv::haslo_serw), t = A(pv::tel_dwnl);
    struct Case { TEdit *edit; QChar key; bool passes; };
    const Case cases[] = {{form->Edit4, QLatin1Char('7'), true},       {form->Edit4, QLatin1Char('a'), false},
                          {form->Edit4, QChar(0xFF15), false},         {form->EditTelDwnl, QLatin1Char('w'), true},
                          {form->EditTelDwnl, QChar(0x0661), false},   {form->EditTelDwnl, QLatin1Char('A'), false},
                          {form->TelDwnlPC, QLatin1Char('*'), true},   {form->TelDwnlPC, QLatin1Char('A'), false}};
    for (TEdit *e : {form->Edit4, form->EditTelDwnl, form->TelDwnlPC}) e->SetText(QString());
    for (const Case &c : cases) {
        TKeyChar k = c.key;
        c.edit->OnKeyPress(c.edit, k);
        EXPECT_EQ(k != TKeyChar(0), c.passes) << c.edit->objectName().toStdString() << " " << int(c.key.unicode());
    }
    AnswerAll(T10Dlg::Ok);
    form->TelDwnlPC->SetText(QStringLiteral("1234567890123456"));
    form->TelDwnlPC->selectAll();
    ui::Type(form->TelDwnlPC, QStringLiteral("5"));
    EXPECT_EQ(form->TelDwnlPC->Text(), QStringLiteral("5"));
    EXPECT_EQ(TFormDn::ReadPhone(PanelImage, t), QStringLiteral("5"));
    ui::Type(form->TelDwnlPC, QStringLiteral("234567890123456"));
    ui::Type(form->TelDwnlPC, QStringLiteral("7"));  // the 17th key is dropped
    EXPECT_EQ(form->TelDwnlPC->Text(), QStringLiteral("5234567890123456"));
    form->Edit4->SetText(QString());
    ui::Type(form->Edit4, QStringLiteral("4a2"));
    EXPECT_EQ(form->Edit4->Text(), QStringLiteral("42"));
    EXPECT_EQ(PanelImage[s], 0x42);
    EXPECT_TRUE(g_messages.isEmpty());

    // Column hints of the inputs grid: two lines per option, the value lists with their codes.
    EXPECT_EQ(form->InputColumnHint(11), QString::fromUtf8("Kontrolowana przy zał. czuwania\n(PRIORITY)"));
    EXPECT_EQ(form->InputColumnHint(18), QString::fromUtf8("Kod powrotu po skasowaniu alarmu\n(REATORE AFTER DISARM)"));
    EXPECT_EQ(form->InputColumnHint(6).split('\n').size(), 6);
    EXPECT_EQ(form->InputColumnHint(7).split('\n').size(), 21);
    EXPECT_TRUE(form->InputColumnHint(8).isEmpty());
}

TEST_F(Dane10Test, KeypadAddressesAndDownloadNumber)
{
    Open(6);
    const int a = A(pv::adr_man);
    PanelImage[a] = 0xF9;
    PanelImage[a + 1] = 0x0C;
    const char *want[4][4] = {{"  -", "  -", "  -", "  -"}, {" X", "", "", " X"},
                              {"  -", "  -", "  -", "  -"}, {" X", " X", "", ""}};
    for (int r = 1; r <= 4; ++r)
        for (int col = 1; col <= 4; ++col)
            EXPECT_EQ(form->KeypadAddressCellText(col, r), QString::fromLatin1(want[r - 1][col - 1])) << r << col;
    Page(form->TabSheetOpc);
    AnswerAll(T10Dlg::Ok);
    const TPanelImage before = PanelImage;
    form->TelDwnlPC->SetText(QStringLiteral("12345678901234567"));
    EXPECT_EQ(g_messages.size(), 1);
    EXPECT_TRUE(PanelImage == before);
    form->TelDwnlPC->SetText(QStringLiteral("12345678901234*5"));  // 17 digits in 16 characters
    EXPECT_EQ(g_messages.size(), 2);
    EXPECT_TRUE(PanelImage == before);
    form->EditTelDwnl->SetText(QStringLiteral("0W22,123"));
    EXPECT_EQ(PanelPhone, QStringLiteral("0W22,123"));
}

TEST_F(Dane10Test, TelimSlotsComboAndEdit)
{
    Open(6);
    PanelImage[768] = 0;
    Page(form->TabSheetMon);
    form->PageControl2->SetActivePage(form->TabSheetTelim);
    form->PageControl2Change();
    EXPECT_EQ(form->TelimCombos[0]->ItemIndex(), -1);
    EXPECT_EQ(form->TelimEdits[0]->Text(), QStringLiteral("00"));
    // Choosing an event stores the code at the end of its text.
    TComboBox *cb = form->TelimCombos[3];
    int feuer = -1;
    for (int i = 0; i < cb->Items().Count(); ++i)
        if (cb->Items()[i].endsWith(QStringLiteral(" 31"))) feuer = i;
    ASSERT_GE(feuer, 0);
    cb->SetItemIndex(feuer);
    form->ComboBox1Change(cb);
    EXPECT_EQ(PanelImage[771], 49);
    EXPECT_EQ(form->TelimEdits[3]->Text(), QStringLiteral("31"));
    // Typing a code selects its event.
    form->TelimEdits[0]->SetText(QStringLiteral("4B"));
    EXPECT_EQ(PanelImage[768], 75);
    EXPECT_TRUE(form->TelimCombos[0]->Text().endsWith(QStringLiteral("4B")));
    EXPECT_EQ(form->TelimCombos[0]->Color(), PanelImageRef[768] == 75 ? clWindow : clChanged);
}
