/*
 * Charts level histories, one list of samples per tab with the newest at the right, and saves or
 * loads all lists as one log. AddSample appends to a list, RenderChart draws the list picked by
 * ChartList into Picture, and the paint box copies that image to the screen. The first tab shows
 * the live stream from list 50, where ScrollLive shifts the picture instead of redrawing it;
 * leaving that tab or closing the window clears the streaming flag and enables Timer1 again. A
 * sample byte keeps the level in its low seven bits, with 127 drawn as a gap, and a mark in the
 * top bit. Lists 0 to 47 belong to positions 1 to 48, and 48 and 49 hold the controller's level
 * and noise.
 */
#include "wireless/UnitLVLST.h"
#include <QFile>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "platform/T10Dlg.h"
#include "wireless/RbzImage.h"
#include "platform/FormPos.h"
#include "wireless/RbzLink.h"
#include "wireless/UnitZuruvurad.h"

TFormLVLST *FormLVLST = nullptr;

namespace {
// The paint box shows the backing image; painting renders nothing itself.
class TChartBox : public QWidget {
public:
    TChartBox(TFormLVLST *owner, QWidget *parent) : QWidget(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_owner->Picture);
    }
    // Painting copies Picture unscaled, so a new size needs a new picture.
    void resizeEvent(QResizeEvent *) override { m_owner->RenderChart(); }

private:
    TFormLVLST *m_owner;
};

// Colours here are BGR, red in the low byte: 0x0000FF is red and 0xFFFF00 is cyan.
QColor Bgr(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The values index the lines of txt::lvTexts, so their order must follow that text.
enum { lTypWykresu, lLiniowy, lSlupkowy, lZPliku, lPoziomBiezacy, lNaWykresie };
QString L(int n) { return TekstLine(txt::lvTexts, n); }
}  // namespace

TFormLVLST::TFormLVLST(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormLVLST"));
    setWindowTitle(QStringLiteral("TRU-100"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    TabControl1 = new QTabBar(this);
    PB = new TChartBox(this, this);
    PB->setMinimumSize(600, 260);
    SC1 = new QScrollBar(Qt::Horizontal, this);
    SC1->setRange(2, 2);  // a growing list moves the view on with it
    RadioGroup1 = new TRadioGroup(this, L(lTypWykresu));
    RadioGroup1->Items().Add(L(lLiniowy));
    RadioGroup1->Items().Add(L(lSlupkowy));
    RadioGroup1->SetItemIndex(0);
    CheckBox1 = new TCheckBox(this, L(lZPliku));
    BitBtn1 = new TBitBtn(this, Tekst(txt::mnZapisz));
    BitBtn2 = new TBitBtn(this, Tekst(txt::ilOtworz));
    BitBtnOK = new TBitBtn(this, QStringLiteral("OK"));
    StatusBar1 = new QLabel(this);
    SpinEdit2 = new TSpinEdit(this);
    SpinEdit2->SetMinValue(1);
    SpinEdit2->SetMaxValue(360);
    // The box counts tenths of a second: 120 sets the timer to 12000 ms, and the limits 1 and 360
    // give 0.1 s to 36 s.
    SpinEdit2->OnChange = [this](QObject *) {
        if (FormRbz) FormRbz->Timer2->SetInterval(SpinEdit2->Value() * 100);
    };
    // The percent scale beside the chart, top 100% down to 0.
    auto *scale = new QVBoxLayout;
    // The null ends the row of raw values at the "0" label, which gets no second label. FormShow
    // decides whether these are visible.
    const char *raw[] = {"(60)", "(52)", "(44)", "(36)", "(28)", nullptr};
    for (int i = 0; i < 6; ++i) {
        auto *row = new QHBoxLayout;
        auto *pct = new QLabel(i == 5 ? QStringLiteral("0") : QString::number(100 - 20 * i) + QLatin1Char('%'), this);
        row->addWidget(pct);
        if (raw[i]) {
            auto *r = new QLabel(QString::fromLatin1(raw[i]), this);
            RawLabels << r;
            row->addWidget(r);
        }
        scale->addLayout(row);
        if (i < 5) scale->addStretch(1);
    }
    auto *v = new QVBoxLayout(this);
    v->addWidget(TabControl1);
    auto *chart = new QHBoxLayout;
    chart->addWidget(PB, 1);
    chart->addLayout(scale);
    v->addLayout(chart, 1);
    v->addWidget(SC1);
    auto *h = new QHBoxLayout;
    h->addWidget(RadioGroup1);
    h->addWidget(CheckBox1);
    h->addWidget(BitBtn1);
    h->addWidget(BitBtn2);
    h->addWidget(SpinEdit2);
    h->addStretch(1);
    h->addWidget(BitBtnOK);
    v->addLayout(h);
    v->addWidget(StatusBar1);
    RadioGroup1->OnClick = [this](QObject *) {
        ChartType = RadioGroup1->ItemIndex();
        RenderChart();
    };
    CheckBox1->OnClick = [this](QObject *) {
        ChartFromFile = CheckBox1->Checked();
        if (!ChartFromFile) ClearSamples();  // the collected samples go
        BitBtn1->SetEnabled(!ChartFromFile);
        RenderChart();
    };
    BitBtn1->OnClick = [this](QObject *s) { BitBtn1Click(s); };
    BitBtn2->OnClick = [this](QObject *) { BitBtn2Click(); };
    BitBtnOK->OnClick = [this](QObject *) { close(); };
    connect(TabControl1, &QTabBar::currentChanged, this, [this] { TabChange(); });
    // During the stream ScrollLive keeps the picture up to date, so a moved scroll bar must not
    // replace it with a full redraw.
    connect(SC1, &QScrollBar::valueChanged, this, [this] {
        if (!(FormRbz && FormRbz->LevelStreaming)) RenderChart();
    });
    RestoreFormPos(this, RegistryKey + QStringLiteral("\\pos"));
}

TFormLVLST::~TFormLVLST()
{
    // The place is named by the caption of the creation, not by the tab shown last.
    setWindowTitle(QStringLiteral("TRU-100"));
    SaveFormPos(this, RegistryKey + QStringLiteral("\\pos"));
}

void TFormLVLST::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising;
    // rebuilding the tabs then could empty and restart the live list.
    if (!e->spontaneous()) FormShow();
}

void TFormLVLST::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
    // Same steps as leaving the live tab in TabChange: without them the stream flag would stay set
    // and Timer1 stay off with no window to show the levels.
    if (FormRbz) {
        FormRbz->LevelStreaming = false;
        FormRbz->Timer1->SetEnabled(true);
    }
}

// TabLists runs parallel to the tabs and turns a tab index into a list index. The stream, or a tab
// index outside the table, falls back to live list 50.
int TFormLVLST::ChartList() const
{
    if (FormRbz && FormRbz->LevelStreaming) return 50;
    const int t = TabControl1->currentIndex();
    return t >= 0 && t < int(TabLists.size()) ? TabLists[std::size_t(t)] : 50;
}

void TFormLVLST::RebuildTabs()
{
    const int keep = TabControl1->currentIndex();
    // Removing and adding tabs would emit currentChanged and run TabChange on half-built tables.
    // The caller therefore has to run TabChange itself afterwards, as FormShow does.
    const QSignalBlocker b(TabControl1);
    while (TabControl1->count()) TabControl1->removeTab(0);
    TabLists.clear();
    TabControl1->addTab(L(lPoziomBiezacy));
    TabLists.push_back(50);
    for (int i = 0; i < 48; ++i) {
        if (!DevicePositionUsed(i + 1)) continue;
        TabControl1->addTab(QString::number(i + 1) + QStringLiteral(": ") + RbzName(i + 1));
        TabLists.push_back(i);
    }
    // With no earlier choice that still fits, the first device tab is taken, or the live tab when
    // no position is used.
    TabControl1->setCurrentIndex(keep >= 0 && keep < TabControl1->count() ? keep : std::min(1, TabControl1->count() - 1));
}

// Brings stream, buttons, caption and chart in line with the current tab. A stream already running
// is left alone; otherwise list 50 is emptied before the start, so old live samples do not join
// the new ones.
void TFormLVLST::TabChange()
{
    const bool live = TabControl1->currentIndex() == 0;
    if (FormRbz) {
        if (live && !FormRbz->LevelStreaming) {
            LevelLists[50] = TLevelList();
            RbzStartLevelStream();
        } else if (!live) {
            FormRbz->LevelStreaming = false;
            FormRbz->Timer1->SetEnabled(true);
        }
    }
    // Read again because the branches above may have changed the flag. The chart type and file
    // controls do not apply to the live view.
    const bool streaming = FormRbz && FormRbz->LevelStreaming;
    RadioGroup1->SetEnabled(!streaming);
    CheckBox1->SetEnabled(!streaming);
    BitBtn2->SetEnabled(!streaming);
    BitBtn1->SetEnabled(!streaming && !ChartFromFile);
    setWindowTitle(QStringLiteral("TRU-100, ") + TabControl1->tabText(TabControl1->currentIndex()));
    RenderChart();
}

void TFormLVLST::DrawGridTick(QPainter &p, int x, bool marked, int h)
{
    p.setPen(QPen(Qt::black, 1));
    // Clears the column before the dots are set, so a tick has to be drawn before the curve that
    // crosses it.
    p.drawLine(x, 0, x, h + 5);
    for (int i = 0; i <= 10; ++i) {
        // Eleven dots from the 0 line upwards. With h = 228 the step is 233 / 10 = 23, so they run
        // from y = 233 up to y = 3; every second one is thicker.
        const int y = h - i * ((h + 5) / 10) + 5;
        p.setPen(QPen(Bgr(marked ? 0x00FF00 : 0x008000), marked || i % 2 == 0 ? 2 : 1));
        p.drawLine(marked ? x - 1 : x, y, x, y + 1);
    }
}

void TFormLVLST::DrawTimeLabel(QPainter &p, const QString &text, int x, bool &first)
{
    const int H = Picture.height(), W = Picture.width();
    // The label strip is cleared once per chart, with the first label; clearing it again would
    // wipe the labels already written to the right.
    if (first) {
        p.fillRect(0, H - 20, W, 20, Qt::black);
        first = false;
    }
    // Too near an edge the text would be cut off, so it is left out.
    if (x < 10 || x > W - 30) return;
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Bgr(0xFFFF00));
    p.drawText(x - 10, H - 18 + QFontMetrics(f).ascent(), text + QStringLiteral("   "));
}

void TFormLVLST::RenderChart()
{
    // The lower limits keep the image valid and h at 8 or more while the box has no real size yet.
    const int W = std::max(1, PB->width()), H = std::max(40, PB->height());
    Picture = QImage(W, H, QImage::Format_RGB32);
    Picture.fill(Qt::black);
    const bool streaming = FormRbz && FormRbz->LevelStreaming;
    const TLevelList &l = LevelLists[std::size_t(ChartList())];
    const int n = l.Entries();
    const int h = H - 32;
    // Height in pixels of a level, with everything above 100 drawn as 100. With h = 228 a level of
    // 50 is 114 high and lands at y = 228 - 114 + 5 = 119.
    auto yOf = [h](int v) { return int(std::min(v, 100) * h / 100); };
    QString status = streaming ? L(lPoziomBiezacy) : QString();
    if (n >= 2) {
        const int oldMax = SC1->maximum();
        {
            // A change of the bar would otherwise call RenderChart from within itself.
            const QSignalBlocker b(SC1);
            SC1->setMaximum(n);
            // Keeps the view at the same distance from the newest sample: with the maximum at 100
            // and the bar at 90, three more entries move it to 93. A shorter list pulls the value
            // down through setMaximum.
            if (n > oldMax) SC1->setValue(SC1->value() + (n - oldMax));
        }
        const int pos = SC1->value();
        QPainter p(&Picture);
        bool firstLabel = true;
        // Labels are counted back from the head's time, not stored with samples. A head time of
        // 14:37 gives 870, so the newest mark reads 14:30 and the one before it 14:20.
        int label = TenMinuteFloor(DateTimeFrom(l.Head.Time));
        // Marks newer than the view are not drawn but still use up their ten minutes, or every
        // visible label would be too late. Entry e is Samples[e - 1].
        for (int e = n - 1; e > pos - 1; --e)
            if (std::uint8_t(l.Samples[e - 1]) & 0x80) label = PreviousTimeLabel(label);
        int x = W - 1, visited = 0;
        int prevY = -1, prevV = 0;
        for (int e = pos - 1; e >= 1 && x >= 0; --e) {
            const std::uint8_t s = std::uint8_t(l.Samples[e - 1]);
            const bool mark = (s & 0x80) != 0;
            const int v = s & 0x7F;
            ++visited;
            const int xEnd = x;
            // The line chart gives each sample one column and is also forced for the stream. The
            // bar chart gives each sample ten: five for the bar, then five of gap with the tick in
            // the middle one.
            if (ChartType == 0 || streaming) {
                if (x % 10 == 0 || (mark && !streaming)) DrawGridTick(p, x, mark && !streaming, h);
                if (mark && !streaming) DrawTimeLabel(p, FormatMinSec(label), x, firstLabel);
                if (v == 127) {
                    // Breaks the line, so no segment is drawn across a missing value.
                    prevY = -1;
                } else {
                    const int y = h - yOf(v) + 5;
                    if (prevY >= 0) {
                        // Drawing runs from new to old, so the segment takes the colour of the
                        // newer sample at its right end.
                        p.setPen(Bgr(streaming && mark ? 0x0000FF : LevelColor(std::uint8_t(prevV), streaming)));
                        p.drawLine(x + 1, prevY, x, y);
                    }
                    prevY = y;
                    prevV = v;
                }
                --x;
            } else {
                const int y = v == 127 ? H - 22 : h - yOf(v) + 5;
                const QColor c = Bgr(LevelColor(s, false));
                for (int i = 0; i < 5 && x >= 0; ++i, --x)
                    if (v != 127) p.fillRect(x, y, 1, H - 22 - y, c);
                for (int i = 0; i < 5 && x >= 0; ++i, --x) {
                    if (i == 2) DrawGridTick(p, x, mark, h);
                    if (mark) DrawTimeLabel(p, FormatMinSec(label), x, firstLabel);
                }
            }
            // The controller's level and noise over the sample's columns.
            const TLevelList &lv = LevelLists[48], &ns = LevelLists[49];
            // Both lists are read at the same entry as the chart's own, so the lines match in time
            // only while the lists are filled in step. The size checks keep e - 1 within both.
            if (!streaming && lv.Entries() > e && ns.Entries() > e) {
                const int a = std::uint8_t(lv.Samples[e - 1]) & 0x7F, b = std::uint8_t(ns.Samples[e - 1]) & 0x7F;
                if (a != 127) {
                    p.setPen(Bgr(0xFF0000));
                    p.drawLine(x + 1, h - yOf(a) + 7, xEnd, h - yOf(a) + 7);
                    p.setPen(Bgr(0xFFFF00));
                    p.drawLine(x + 1, h - yOf(b) + 6, xEnd, h - yOf(b) + 6);
                }
            }
            // Stepped only after the sample is drawn, so the mark itself carries the current label
            // and the older ones the earlier times.
            if (mark) label = PreviousTimeLabel(label);
        }
        if (!streaming) {
            // Tenths of a second to milliseconds: 600 samples at an interval of 120 span 600 *
            // 12000 / 1000 = 7200 s, shown as 2 hours, 0 minutes and 0 seconds.
            const int interval = l.Head.Interval * 100;
            const int span = int(qint64(visited) * interval / 1000);
            status = DateTimeFrom(l.Head.Time).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
                     QStringLiteral(", ") + L(lNaWykresie) + QStringLiteral(": ") + QString::number(span / 3600) +
                     Tekst(txt::dnHours) + QLatin1Char(' ') + QString::number(span % 3600 / 60) + Tekst(txt::dnMin) +
                     QLatin1Char(' ') + QString::number(span % 60) + Tekst(txt::dnSec);
        }
    }
    StatusBar1->setText(status);
    PB->update();
}

// The first sample creates the head; later ones touch it only when refresh is set. RenderChart
// dates the newest sample by the head's time, so a list grown without refresh keeps its older
// time. An index outside the lists is ignored.
void TFormLVLST::AddSample(int list, std::uint8_t level, bool refresh, bool mark)
{
    if (list < 0 || list >= LevelListCount) return;
    TLevelList &l = LevelLists[std::size_t(list)];
    const int interval = (FormRbz ? FormRbz->Timer2->Interval() : 12000) / 100;
    if (!l.HasHead) {
        l.HasHead = true;
        l.Head = TLevelHead();
        l.Head.Index = std::uint8_t(list);
        l.Head.Count = 1;
        l.Head.Time = DateTimeValue(RbzClock());
        l.Head.Interval = std::uint16_t(interval);
    } else if (refresh) {
        l.Head.Index = std::uint8_t(list);
        l.Head.Count = l.Entries();
        l.Head.Time = DateTimeValue(RbzClock());
        l.Head.Interval = std::uint16_t(interval);
    }
    l.Samples.append(char((level & 0x7F) | (mark ? 0x80 : 0)));
    // The oldest samples go first, which keeps a list within the length LoadLevelLog accepts.
    if (l.Entries() > MaxLevelSamples) l.Samples.remove(0, l.Entries() - MaxLevelSamples);
}

// Moves the live picture n columns left and draws the newest samples of list 50 at the right, one
// per column. They must already be in the list when this is called.
void TFormLVLST::ScrollLive(int n)
{
    if (Picture.isNull()) RenderChart();
    const int W = Picture.width(), H = Picture.height(), h = H - 32;
    n = std::clamp(n, 0, W);
    QImage moved(W, H, QImage::Format_RGB32);
    moved.fill(Qt::black);
    QPainter p(&moved);
    p.drawImage(0, 0, Picture, n, 0, W - n, H);
    for (int i = 0; i < n; ++i) {
        const int x = W - 1 - i;
        // The counter lives on between calls, so the grid keeps its ten-column spacing however
        // many columns each call adds.
        LiveColumnCounter = (LiveColumnCounter + 1) % 10;
        p.fillRect(x, 0, 1, H - 22, Qt::black);
        if (LiveColumnCounter == 0) DrawGridTick(p, x, false, h);
    }
    const TLevelList &l = LevelLists[50];
    if (l.Entries() > 49) {
        const bool streaming = FormRbz && FormRbz->LevelStreaming;
        // The extra samples redraw the line over the seam; with only n of them the first new
        // column would not be joined to the old curve.
        const int count = std::min<int>(n + 3, int(l.Samples.size()));
        int prevY = -1, x = W - 1;
        for (int k = 0; k < count; ++k, --x) {
            const std::uint8_t s = std::uint8_t(l.Samples[l.Samples.size() - 1 - k]);
            const int v = s & 0x7F;
            if (v == 127) {
                prevY = -1;
                continue;
            }
            const int y = h - int(std::min(v, 100) * h / 100) + 5;
            p.setPen(Bgr((s & 0x80) ? 0x0000FF : LevelColor(s, streaming)));
            if (prevY >= 0) p.drawLine(x + 1, prevY, x, y);
            prevY = y;
        }
    }
    p.end();
    Picture = moved;
    StatusBar1->setText(L(lPoziomBiezacy));
    PB->update();
}

// The heads go with the samples, so the next AddSample starts each list with a fresh head and
// time.
void TFormLVLST::ClearSamples()
{
    for (TLevelList &l : LevelLists) l = TLevelList();
}

void TFormLVLST::BitBtn1Click(QObject *sender)
{
    const QString name = LevelLogName(RbzClock());
    if (!SaveLevelLog(name)) {
        T10Dlg::Message(Tekst(txt::lvBladZapisu), T10Dlg::Error, false);
        return;
    }
    // A call without a sender saves quietly; a failure is reported either way.
    if (sender) T10Dlg::Message(Tekst(txt::lvZapisanoDoPliku) + QFileInfo(name).fileName(), T10Dlg::Information, false);
}

QString LevelLogStamp(const QDateTime &now)
{
    QString t = now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    for (QChar &c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) c = QLatin1Char('.');
    // Drops the seconds with their separator: 14:07:59 ends as 14.07. Two saves within one minute
    // thus share a name, and the later replaces the earlier.
    t.chop(3);
    return t;
}

QString TFormLVLST::LevelLogName(const QDateTime &now) const
{
    return DataDir + FileNameNoExt(DataFileName) + QLatin1Char('_') + LevelLogStamp(now) + QStringLiteral(".log");
}

bool TFormLVLST::SaveLevelLog(const QString &fileName) const
{
    // The target file is replaced only by commit, so any early return leaves an existing log as it
    // was.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Lists with samples first, in index order, heads without samples after them: a reader that
    // stops at a count-0 head still finds every sample.
    for (const bool withSamples : {true, false})
        for (const TLevelList &l : LevelLists) {
            if (!l.HasHead || l.Samples.isEmpty() == withSamples) continue;
            TLevelHead h = l.Head;
            // The file holds the number of sample bytes that follow, not the head's running count.
            // The head is written as it lies in memory, so its layout is the file format.
            h.Count = std::int32_t(l.Samples.size());
            if (f.write(reinterpret_cast<const char *>(&h), sizeof h) != qint64(sizeof h)) return false;
            if (f.write(l.Samples) != l.Samples.size()) return false;
        }
    return f.commit();
}

bool TFormLVLST::LoadLevelLog(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Read whole before the lists are replaced: a file that cannot be read keeps the samples.
    const QByteArray data = f.readAll();
    std::array<TLevelList, LevelListCount> lists{};
    int interval = -1;
    qsizetype pos = 0;
    while (data.size() - pos >= qsizetype(sizeof(TLevelHead))) {
        TLevelHead h;
        std::memcpy(&h, data.constData() + pos, sizeof h);
        pos += sizeof h;
        // A count out of range or a second head for one list ends the load; a count-0 head does
        // not (logs written before hold lists after one).
        if (h.Index >= LevelListCount || h.Count < 0 || h.Count > MaxLevelSamples) break;
        TLevelList &l = lists[h.Index];
        if (l.HasHead) break;
        l.HasHead = true;
        l.Head = h;
        // The live list's head does not count here; of the others, the last one read decides.
        if (h.Index != 50) interval = std::clamp<int>(h.Interval, 1, 360);
        const qsizetype n = std::min<qsizetype>(h.Count, data.size() - pos);
        l.Samples = data.mid(pos, n);
        pos += n;
        // A list cut off by the end of the file keeps the samples that are there, and the load
        // ends.
        if (n < h.Count) break;
    }
    // True means the file could be read, not that it was complete: the lists are replaced by
    // whatever was parsed, and an empty file leaves them empty.
    LevelLists = lists;
    // A head's interval (tenths, clamped to 1-360) becomes the controller's sampling interval.
    if (interval > 0) {
        const QSignalBlocker b(SpinEdit2);
        SpinEdit2->SetValue(interval);  // the interval box shows it too
        if (FormRbz) FormRbz->Timer2->SetInterval(interval * 100);
    }
    return true;
}

void TFormLVLST::BitBtn2Click()
{
    T10Dlg::TFileQuery q;
    q.Filter = QStringLiteral("log|*.log");
    q.Folder = DataDir;
    const QString name = T10Dlg::AskFileName(q);
    if (name.isEmpty()) return;
    CheckBox1->SetChecked(true);  // the sampling stops adding, "Zapisz" goes off
    ChartFromFile = true;
    if (!LoadLevelLog(name)) {
        T10Dlg::Message(Tekst(txt::wrNieOdczytano), T10Dlg::Error, false);
    } else if (TabControl1->currentIndex() == 0 && TabControl1->count() > 1) {
        // Staying on the live tab would make TabChange empty list 50 and start the stream instead
        // of showing the loaded data.
        TabControl1->setCurrentIndex(1);  // runs the tab change
        return;
    }
    TabChange();
}

// Takes a raw sample byte and ignores its mark. Outside the stream, 0 is red, 1 to 19 orange, 20
// to 29 yellow, 30 to 49 yellow-green and the rest green; 127 is black like the background.
std::uint32_t LevelColor(std::uint8_t value, bool streaming)
{
    if (streaming) return 0xFFFF00;
    const int v = value & 0x7F;
    if (v == 127) return 0;
    if (v == 0) return 0x0000FF;
    if (v < 20) return 0x0080FF;
    if (v < 30) return 0x00FFFF;
    if (v < 50) return 0x00FF80;
    return 0x00FF00;
}

int MinutesOfDay(const QDateTime &t) { return t.time().hour() * 60 + t.time().minute(); }

int TenMinuteFloor(const QDateTime &t) { return MinutesOfDay(t) / 10 * 10; }

// Fed with minutes of the day it gives hours and minutes: 870 becomes 14:30 and 5 becomes 0:05.
QString FormatMinSec(int n)
{
    return QString::number(n / 60) + QLatin1Char(':') + QString::number(n % 60).rightJustified(2, QLatin1Char('0'));
}

// Wraps over midnight: 0 goes back to 1430, which is 23:50.
int PreviousTimeLabel(int minutes) { return minutes < 10 ? 1430 : minutes - 10; }

void TFormLVLST::FormShow()
{
    const QStringList args = QCoreApplication::arguments();
    const bool service = args.size() > 1 && args.at(1) == QLatin1String("/serw");
    SpinEdit2->setVisible(service);
    for (QLabel *l : RawLabels) l->setVisible(service);
    if (FormRbz) {
        const QSignalBlocker b(SpinEdit2);
        SpinEdit2->SetValue(FormRbz->Timer2->Interval() / 100);
    }
    RadioGroup1->SetItemIndex(ChartType);
    // RebuildTabs emits no tab change, so TabChange has to follow it; with the live tab current
    // this also starts the stream.
    RebuildTabs();
    TabChange();
}
