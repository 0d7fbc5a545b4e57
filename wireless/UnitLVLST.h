// Signal-level chart and its 51 level lists (0-47 device positions, 48 the
// controller's level, 49 its noise, 50 the live stream).
#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>
#include <functional>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <vector>
#include "platform/VclControls.h"

class QTabBar;
class QScrollBar;
class QLabel;
class QPainter;

#pragma pack(push, 1)
struct TLevelHead {
    std::uint8_t Index = 0;
    std::uint8_t Unused1[3] = {0, 0, 0};
    std::int32_t Count = 0;
    double Time = 0;
    std::uint16_t Interval = 0;  // tenths of a second
    std::uint8_t Unused2[6] = {0, 0, 0, 0, 0, 0};
};
#pragma pack(pop)
static_assert(sizeof(TLevelHead) == 24);

struct TLevelList {
    bool HasHead = false;
    TLevelHead Head;
    QByteArray Samples;  // oldest first
    int Entries() const { return HasHead ? 1 + int(Samples.size()) : 0; }
};

constexpr int LevelListCount = 51;
constexpr int MaxLevelSamples = 7200;  // entries of a list, head included

class TFormLVLST : public QDialog {
    Q_OBJECT
public:
    explicit TFormLVLST(QWidget *owner = nullptr);
    ~TFormLVLST() override;  // keeps the window's place

    std::array<TLevelList, LevelListCount> LevelLists;
    double LastDailySave = 0;
    bool ChartFromFile = false;  // "wykres z pliku"

    void AddSample(int list, std::uint8_t level, bool refresh, bool mark);
    void ScrollLive(int n);
    void ClearSamples();
    // The daily save (no sender); the chart window's own save comes with it.
    void BitBtn1Click(QObject *sender = nullptr);
    void FormShow();

    // Level logs: each list with entries as its head and its sample bytes.
    bool SaveLevelLog(const QString &fileName) const;
    bool LoadLevelLog(const QString &fileName);
    // DataDir + data file name + "_" + time stamp + ".log".
    QString LevelLogName(const QDateTime &now) const;
    // "Otwórz": a level log chosen in the data folder.
    void BitBtn2Click();

    // ---- the chart
    int ChartType = 0;            // 0 line, 1 bar
    std::vector<int> TabLists;    // the list of each tab; tab 0 = list 50
    void RebuildTabs();
    void TabChange();
    void RenderChart();           // the whole chart into the backing image
    int ChartList() const;
    QImage Picture;               // what the paint box shows
    QTabBar *TabControl1;
    QWidget *PB;
    QScrollBar *SC1;
    TRadioGroup *RadioGroup1;
    TCheckBox *CheckBox1;
    TBitBtn *BitBtn1, *BitBtn2, *BitBtnOK;
    QLabel *StatusBar1;
    TSpinEdit *SpinEdit2;        // sampling interval, tenths of a second (with "/serw")
    QList<QLabel *> RawLabels;   // "(28)" .. "(60)" beside the scale (with "/serw")
    int LiveColumnCounter = 0;

protected:
    void showEvent(QShowEvent *e) override;  // runs FormShow
    void closeEvent(QCloseEvent *e) override;

private:
    void DrawGridTick(QPainter &p, int x, bool marked, int h);
    void DrawTimeLabel(QPainter &p, const QString &text, int x, bool &first);
};

std::uint32_t LevelColor(std::uint8_t value, bool streaming);  // 0: a gap
int MinutesOfDay(const QDateTime &t);
int TenMinuteFloor(const QDateTime &t);
QString FormatMinSec(int n);
// The time label before a marked sample: 10 minutes back, below 10 to 23:50.
int PreviousTimeLabel(int minutes);
// Time stamp of a level log name: the fixed Polish form, non-digits to ".", the seconds cut.
QString LevelLogStamp(const QDateTime &now);

extern TFormLVLST *FormLVLST;
