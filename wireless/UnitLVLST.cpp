#include "wireless/UnitLVLST.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "shell/Unit1.h"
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

void TFormLVLST::BitBtn1Click(QObject *sender)
{
    const QString name = LevelLogName(RbzClock());
    if (!SaveLevelLog(name)) {
        T10Dlg::Message(Tekst(txt::lvBladZapisu), T10Dlg::Error, false);
        return;
    }
    if (sender) T10Dlg::Message(Tekst(txt::lvZapisanoDoPliku) + QFileInfo(name).fileName(), T10Dlg::Information, false);
}

QString LevelLogStamp(const QDateTime &now)
{
    QString t = now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    for (QChar &c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) c = QLatin1Char('.');
    t.chop(3);
    return t;
}

QString TFormLVLST::LevelLogName(const QDateTime &now) const
{
    return DataDir + FileNameNoExt(DataFileName) + QLatin1Char('_') + LevelLogStamp(now) + QStringLiteral(".log");
}

bool TFormLVLST::SaveLevelLog(const QString &fileName) const
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (const TLevelList &l : LevelLists) {
        if (!l.HasHead) continue;
        TLevelHead h = l.Head;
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
        // A count out of range or a second head for one list ends the load.
        if (h.Index >= LevelListCount || h.Count < 0 || h.Count > MaxLevelSamples) break;
        TLevelList &l = lists[h.Index];
        if (l.HasHead) break;
        l.HasHead = true;
        l.Head = h;
        if (h.Index != 50) interval = std::clamp<int>(h.Interval, 1, 360);
        const qsizetype n = std::min<qsizetype>(h.Count, data.size() - pos);
        l.Samples = data.mid(pos, n);
        pos += n;
        if (n < h.Count || h.Count == 0) break;
    }
    LevelLists = lists;
    // A head's interval (tenths, clamped to 1-360) becomes the controller's sampling interval.
    if (interval > 0 && FormRbz) FormRbz->Timer2->SetInterval(interval * 100);
    return true;
}

void TFormLVLST::BitBtn2Click()
{
    T10Dlg::TFileQuery q;
    q.Filter = QStringLiteral("log|*.log");
    q.Folder = DataDir;
    const QString name = T10Dlg::AskFileName(q);
    if (name.isEmpty()) return;
    ChartFromFile = true;
    if (!LoadLevelLog(name)) T10Dlg::Message(Tekst(txt::wrNieOdczytano), T10Dlg::Error, false);
    update();
}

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

QString FormatMinSec(int n)
{
    return QString::number(n / 60) + QLatin1Char(':') + QString::number(n % 60).rightJustified(2, QLatin1Char('0'));
}

int PreviousTimeLabel(int minutes) { return minutes < 10 ? 1430 : minutes - 10; }

void TFormLVLST::FormShow() {}
