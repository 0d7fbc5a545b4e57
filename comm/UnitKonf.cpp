#include "comm/UnitKonf.h"

TFormKonf *FormKonf = nullptr;

TFormKonf::TFormKonf(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormKonf"));
    setWindowTitle(QStringLiteral("FormKonf"));
}

QString PortRecordName(const TPortRecord &r)
{
    const int n = r.PortName[0] > 4 ? 4 : r.PortName[0];
    return QString::fromLatin1(reinterpret_cast<const char *>(r.PortName + 1), n);
}

void SetPortRecordName(TPortRecord &r, const QString &name)
{
    const QByteArray b = name.left(4).toLatin1();
    r.PortName[0] = std::uint8_t(b.size());
    for (int i = 0; i < 4; ++i) r.PortName[1 + i] = i < b.size() ? std::uint8_t(b[i]) : 0;
}
