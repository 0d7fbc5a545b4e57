// The event filter: classes, day range, text, and the list's caption.
#include "core/MyTools.h"
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "shell/UnitEventSort.h"
#include "EventFixture.h"

namespace {
// Newest first: day, month, code (class by TestClasses).
const struct { int day, month, code; } kEvents[] = {
    {8, 3, 0},  // A
    {7, 3, 2},  // T Akumulator
    {0, 0, 1},  // C without a valid date
    {6, 3, 6},  // C "- timer"
    {-1, 0, 0}, // gap
    {5, 3, 4},  // O
    {4, 3, 0},  // A
    {0, 0, 3},  // F without a date
    {5, 2, 5},  // system
};

// Fixture that turns kEvents into the list all in the same order, so an index into the table is
// also an index into the list.
class EventFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        InstallTestDecoder();
        DeviceType = 4;
        // A negative day stands for a gap and becomes a default record. The other rows share
        // minute 600 and address 0, so only day, month and code tell them apart.
        for (const auto &e : kEvents)
            all.append(e.day < 0 ? TEventFileRecord() : MakeEvent(e.day, e.month, 600, e.code, 0));
    }
    // Indexes into kEvents of the kept records.
    std::vector<int> Kept(const TEventFilter &f)
    {
        // indexOf returns the first equal record, so the rows of kEvents must stay distinct: two
        // equal rows would both report the lower index.
        TEventList kept;
        EXPECT_TRUE(FilterEvents(all, f, kept));
        std::vector<int> idx;
        for (const auto &r : kept) idx.push_back(static_cast<int>(all.indexOf(r)));
        return idx;
    }
    TEventList all;
};
}  // namespace

TEST_F(EventFilterTest, NarrowsByClassDateAndText)
{
    // Each case starts from a default filter, changes it through set and gives the kEvents indexes
    // that must remain.
    struct Case {
        const char *name;
        std::function<void(TEventFilter &)> set;
        std::vector<int> kept;
    };
    // An undated event shares the fate of the dated one listed before it. For 5 to 7 March, index
    // 2 follows 7 March and stays, while index 7 follows 4 March and goes; for 4 to 6 March it is
    // the other way round. AndOr 0 keeps only matches, 1 adds matches to what the classes keep and
    // 2 removes matches, in either letter case. The gap at index 4 stays in every case.
    const Case cases[] = {
        {"all", [](TEventFilter &) {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"alarms only, gap kept", [](TEventFilter &f) { for (bool &c : f.Classes) c = false; f.Classes[0] = true; },
         {0, 4, 6}},
        {"no system class", [](TEventFilter &f) { f.Classes[5] = false; }, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"5 to 7 March; undated only between dated ones in range",
         [](TEventFilter &f) { f.DateOn = true; f.FromText = " 5-03"; f.ToText = "07-03"; }, {1, 2, 3, 4, 5}},
        // Days of one digit as the fields show them (no leading blank): the
        // day and month keep their places.
        {"4 to 6 March typed 4-03 and 6-3",
         [](TEventFilter &f) { f.DateOn = true; f.FromText = "4-03"; f.ToText = "6-3"; }, {3, 4, 5, 6, 7}},
        {"1 February to 1 December",
         [](TEventFilter &f) { f.DateOn = true; f.FromText = "1-02"; f.ToText = "1-12"; }, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"Oraz AKU keeps a trouble the class dropped",
         [](TEventFilter &f) { f.Classes[2] = false; f.Classes[0] = false; f.TextOn = true; f.AndOr = 1; f.Text = "aku"; },
         {1, 2, 3, 4, 5, 7, 8}},
        {"Tylko Alarm", [](TEventFilter &f) { f.TextOn = true; f.AndOr = 0; f.Text = "alarm"; }, {0, 4, 6}},
        {"Oprócz TIMER", [](TEventFilter &f) { f.TextOn = true; f.AndOr = 2; f.Text = "TIMER"; },
         {0, 1, 2, 4, 5, 6, 7, 8}},
        {"text off is ignored", [](TEventFilter &f) { f.TextOn = false; f.Text = "TIMER"; f.AndOr = 2; },
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"blanks act as a text", [](TEventFilter &f) { f.TextOn = true; f.AndOr = 2; f.Text = "  "; }, {4}},
    };
    for (const auto &c : cases) {
        TEventFilter f;
        c.set(f);
        EXPECT_EQ(Kept(f), c.kept) << c.name;
    }
}

TEST_F(EventFilterTest, InvalidRangeIsRefusedButAnEmptyListIsNot)
{
    // In turn: a start later than the end, as a range does not run over New Year; a day that does
    // not exist; an empty start; and month 13.
    const std::pair<const char *, const char *> bad[] = {{"20-12", "05-01"}, {"32-01", "05-02"}, {"", "05-02"}, {"01-13", "02-13"}};
    for (const auto &b : bad) {
        TEventFilter f;
        f.DateOn = true;
        f.FromText = b.first;
        f.ToText = b.second;
        TEventList kept;
        EXPECT_FALSE(FilterEvents(all, f, kept)) << b.first;
        EXPECT_TRUE(kept.isEmpty());
        // With no records to filter, the same bad range is accepted.
        EXPECT_TRUE(FilterEvents(TEventList(), f, kept));
    }
    // Day and month are read into the leap year 2000, so 29 February is a valid date.
    EXPECT_EQ(DayMonthToDate("29-02"), QDate(2000, 2, 29));
}

TEST_F(EventFilterTest, DialogFiltersTheListAndTitlesIt)
{
    QTemporaryDir dir;
    FileDir = dir.path();
    EventFileName = "F.E04";
    TEventReadBuffer buf;
    // The gap is left out because storing into a new file puts one at its start.
    QList<TEventFileRecord> nonGap;
    for (const auto &r : all)
        if (!r.IsGap()) nonGap.append(r);
    FillBuffer(buf, nonGap);
    TFormEV *ev = EnsureFormEV();
    ASSERT_EQ(ev->StoreEvents(EventFileName, buf), TStoreResult::Stored);
    TFormEventSort *d = EnsureFormEventSort();
    QString shownError;
    // The lambda refers to the local shownError, so the answerer has to be removed before the test
    // returns.
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind k) {
        EXPECT_EQ(k, T10Dlg::Error);
        shownError = t;
        return T10Dlg::Ok;
    });

    EXPECT_TRUE(d->BitBtn1Click());
    EXPECT_EQ(ev->windowTitle(), "Zdarzenia wybrane: ");
    EXPECT_EQ(ev->AllEvents.size(), 9);  // 8 events and the file's first gap

    // Only CheckBox1, the alarms, stays ticked.
    for (auto *c : {d->CheckBox3, d->CheckBox6, d->CheckBox2, d->CheckBox7, d->CheckBox8}) c->setChecked(false);
    EXPECT_TRUE(d->BitBtn1Click());
    EXPECT_EQ(ev->windowTitle(), "Zdarzenia wybrane: alarmy, ");
    EXPECT_EQ(ev->AllEvents.size(), 3);  // two alarms and the gap

    for (auto *c : {d->CheckBox1, d->CheckBox3, d->CheckBox6, d->CheckBox2, d->CheckBox7, d->CheckBox8}) c->setChecked(true);
    d->CBText->setChecked(true);
    EXPECT_TRUE(d->Edit1->isEnabled());
    d->CBxAndOr->setCurrentIndex(2);
    EXPECT_EQ(d->StaticText3->text(), "zawierających tekst:");
    d->Edit1->setText("TIMER");
    d->CBData->setChecked(true);
    d->MaskEditOD->setText("1-03");
    d->MaskEditDO->setText("31-03");
    EXPECT_TRUE(d->BitBtn1Click());
    EXPECT_EQ(ev->windowTitle(), "Zdarzenia wybrane: w okresie: 1-03 ÷ 31-03; oprócz zawierających tekst: \"TIMER\"");
    // The caption leaves out a text made of blanks alone, although FilterEvents itself matches on
    // blanks.
    d->Edit1->setText("   ");
    EXPECT_EQ(d->EventFilterSummary(), "w okresie: 1-03 ÷ 31-03; ");

    // A refused range does not leave the previous selection in place: the window goes back to all
    // 9 records and the plain title.
    d->MaskEditOD->setText("20-12");
    d->MaskEditDO->setText("05-01");
    EXPECT_FALSE(d->BitBtn1Click());
    EXPECT_EQ(shownError, "Wprowadzono niepoprawną datę: \"od dnia\" lub \"do dnia\".");
    EXPECT_EQ(ev->windowTitle(), "Lista zdarzeń : wszystkie zdarzenia");
    EXPECT_EQ(ev->AllEvents.size(), 9);

    d->BitBtn3Click();
    EXPECT_EQ(ev->windowTitle(), "Lista zdarzeń : wszystkie zdarzenia");
    EXPECT_EQ(ev->AllEvents.size(), 9);

    // The kept range as the dialog shows it again: 4 to 6 March, days of one digit.
    d->DateFrom = QDate(2000, 3, 4);
    d->DateTo = QDate(2000, 3, 6);
    shownError.clear();
    // Showing the dialog writes DateFrom and DateTo into the fields, the day without a leading
    // zero and the month with one.
    d->show();
    EXPECT_EQ(d->MaskEditOD->text(), "4-03");
    EXPECT_EQ(d->MaskEditDO->text(), "6-03");
    d->Edit1->clear();
    EXPECT_TRUE(d->BitBtn1Click());
    EXPECT_TRUE(shownError.isEmpty());
    // The file's gap lies after 5 February, which is out of range, and is still kept: gaps pass
    // the date test as they pass the class and text tests.
    EXPECT_EQ(ev->AllEvents.size(), 5);  // 6, 5 and 4 March, the undated function and the gap
    EXPECT_EQ(d->DateFrom, QDate(2000, 3, 4));
    T10Dlg::SetAnswerer(nullptr);
}
