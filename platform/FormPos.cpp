#include "platform/FormPos.h"
#include <QGuiApplication>
#include <QScreen>
#include <QtEndian>
#include "platform/T10Settings.h"
#include "platform/VclForm.h"
#include "platform/VclGrid.h"

namespace {
int g_deskW = 0, g_deskH = 0;

QSize DesktopSize()
{
    if (g_deskW > 0 && g_deskH > 0) return QSize(g_deskW, g_deskH);
    if (QScreen *s = QGuiApplication::primaryScreen()) return s->availableVirtualGeometry().size();
    return QSize(1024, 768);
}

void PutI32(QByteArray &b, int ofs, qint32 v) { qToLittleEndian<qint32>(v, b.data() + ofs); }
qint32 GetI32(const QByteArray &b, int ofs) { return qFromLittleEndian<qint32>(b.constData() + ofs); }

bool FixedBorder(const TForm *f) { return f->BorderStyle() == bsSingle || f->BorderStyle() == bsToolWindow; }
}

void SetDesktopSizeOverride(int width, int height)
{
    g_deskW = width;
    g_deskH = height;
}

QString FormPosName(const TForm *form)
{
    const QString hint = form->Hint();
    if (!hint.isEmpty() && form->Caption().toUpper().contains(hint.toUpper())) return hint;
    return form->Caption();
}

void SaveFormPos(TForm *form, const QString &key)
{
    if (form->WindowState() == wsMaximized) return;
    QByteArray v(16, '\0');
    PutI32(v, 0, form->Left());
    PutI32(v, 4, form->Top());
    PutI32(v, 8, form->Width());
    PutI32(v, 12, form->Height());
    TRegistry reg(key);
    reg.WriteBinary(FormPosName(form), v);
}

void RestoreFormPos(TForm *form, const QString &key)
{
    TRegistry reg(key);
    const QByteArray v = reg.ReadBinary(FormPosName(form));
    form->DefaultMonitor = dmDesktop;
    if (v.size() != 16) return;  // absent or of another size: the design-time place stays
    int left = GetI32(v, 0), top = GetI32(v, 4), width = GetI32(v, 8), height = GetI32(v, 12);
    if (static_cast<long long>(left) + top + width + height == 0) return;
    const QSize d = DesktopSize();
    if (d.height() < static_cast<long long>(top) + 25) top = height >= d.height() ? 0 : (d.height() - height) / 2;
    if (d.width() < static_cast<long long>(left) + 25) left = width >= d.width() ? 0 : (d.width() - width) / 2;
    if (FixedBorder(form))
        form->SetBounds(left, top, form->Width(), form->Height());
    else
        form->SetBounds(left, top, width, height);
}

void SaveFormGridPos(TForm *form, TStringGrid *grid, const QString &key)
{
    QByteArray v(80, '\0');
    PutI32(v, 0, form->Left());
    PutI32(v, 4, form->Top());
    PutI32(v, 8, form->Width());
    PutI32(v, 12, form->Height());
    const int nSlots = std::min(grid->ColCount() - 1, 32);
    const int shift = grid->FixedCols() > 0 ? 0 : 1;  // slot s is column s, or s - 1 without a fixed column
    for (int s = 1; s <= nSlots; ++s) {
        const int w = std::abs(grid->ColWidths(s - shift));
        qToLittleEndian<quint16>(static_cast<quint16>(std::min(w, 0xFFFF)), v.data() + 16 + 2 * (s - 1));
    }
    TRegistry reg(key);
    reg.WriteBinary(form->Caption(), v);
}

void RestoreFormGridPos(TForm *form, TStringGrid *grid, const QString &key)
{
    TRegistry reg(key);
    const QByteArray v = reg.ReadBinary(form->Caption());
    if (v.size() != 80) return;  // none (or of another size): nothing changes
    if (form->WindowState() != wsMaximized) {
        form->DefaultMonitor = dmDesktop;
        int left = GetI32(v, 0), top = GetI32(v, 4), width = GetI32(v, 8), height = GetI32(v, 12);
        if (static_cast<long long>(left) + top + width + height != 0) {
            if (FixedBorder(form))
                form->SetBounds(left, top, form->Width(), form->Height());
            else
                form->SetBounds(left, top, width, height);
        }
        const QSize d = DesktopSize();
        if (form->Top() + form->Height() > d.height())
            form->SetTop(form->Height() >= d.height() ? 0 : (d.height() - form->Height()) / 2);
        if (form->Left() + form->Width() > d.width())
            form->SetLeft(form->Width() >= d.width() ? 0 : (d.width() - form->Width()) / 2);
    }
    const int nSlots = std::min(grid->ColCount() - 1, 32);
    const int shift = grid->FixedCols() > 0 ? 0 : 1;
    std::vector<int> widths;
    for (int s = 1; s <= nSlots; ++s) {
        const int w = qFromLittleEndian<quint16>(v.constData() + 16 + 2 * (s - 1));
        if (w >= 751) return;  // one implausible width discards them all
        widths.push_back(w);
    }
    for (int s = 1; s <= nSlots; ++s) {
        const int w = widths[static_cast<size_t>(s - 1)];
        if (w > 0) grid->SetColWidths(s - shift, w);  // a stored 0 would hide the column: not applied
    }
}
