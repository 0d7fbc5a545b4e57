// Signal-level chart and its 51 level lists (0-47 device positions, 48 the
// controller's level, 49 its noise, 50 the live stream).
#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QDialog>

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

    std::array<TLevelList, LevelListCount> LevelLists;
    double LastDailySave = 0;
    bool ChartFromFile = false;  // "wykres z pliku"

    void AddSample(int list, std::uint8_t level, bool refresh, bool mark);
    void ScrollLive(int n);
    void ClearSamples();
    // The daily save (no sender); the chart window's own save comes with it.
    void BitBtn1Click(QObject *sender = nullptr);
    void FormShow();
};

extern TFormLVLST *FormLVLST;
