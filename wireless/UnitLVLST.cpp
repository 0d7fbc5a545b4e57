#include "wireless/UnitLVLST.h"
#include "wireless/RbzImage.h"
#include "wireless/UnitZuruvurad.h"

TFormLVLST *FormLVLST = nullptr;

TFormLVLST::TFormLVLST(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormLVLST"));
    setWindowTitle(QStringLiteral("TRU-100"));
}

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
    if (l.Entries() > MaxLevelSamples) l.Samples.remove(0, l.Entries() - MaxLevelSamples);
}

void TFormLVLST::ScrollLive(int)
{
    // The live chart is drawn by the chart window; here the window repaints.
    if (isVisible()) update();
}

void TFormLVLST::ClearSamples()
{
    for (TLevelList &l : LevelLists) l = TLevelList();
}

void TFormLVLST::BitBtn1Click(QObject *) {}

void TFormLVLST::FormShow() {}
