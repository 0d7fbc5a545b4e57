#include "platform/FormPos.h"
#include <functional>
#include <vector>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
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

namespace {
struct TBounds {
    int left, top, width, height;
};

void WriteBounds(const QString &name, const QString &key, const TBounds &b)
{
    QByteArray v(16, '\0');
    PutI32(v, 0, b.left);
    PutI32(v, 4, b.top);
    PutI32(v, 8, b.width);
    PutI32(v, 12, b.height);
    TRegistry reg(key);
    reg.WriteBinary(name, v);
}

// The stored bounds kept on the desktop; stored sizes of 0 or less give way to
// the current ones. False when there is nothing to apply.
bool ReadBounds(const QString &name, const QString &key, const TBounds &current, TBounds &b)
{
    TRegistry reg(key);
    const QByteArray v = reg.ReadBinary(name);
    if (v.size() != 16) return false;  // absent or of another size: the design-time place stays
    b = {GetI32(v, 0), GetI32(v, 4), GetI32(v, 8), GetI32(v, 12)};
    if (static_cast<long long>(b.left) + b.top + b.width + b.height == 0) return false;
    if (b.width <= 0) b.width = current.width;
    if (b.height <= 0) b.height = current.height;
    const QSize d = DesktopSize();
    if (d.height() < static_cast<long long>(b.top) + 25) b.top = b.height >= d.height() ? 0 : (d.height() - b.height) / 2;
    if (d.width() < static_cast<long long>(b.left) + 25) b.left = b.width >= d.width() ? 0 : (d.width() - b.width) / 2;
    return true;
}
}

void SaveFormPos(TForm *form, const QString &key)
{
    // A form never shown nor placed has no place of its own: keeping its 0,0 would open it
    // in the screen's corner next time.
    if (!form->ShownOnce() && !form->testAttribute(Qt::WA_Moved)) return;
    if (form->WindowState() == wsMaximized) return;
    WriteBounds(FormPosName(form), key, {form->Left(), form->Top(), form->Width(), form->Height()});
}

void RestoreFormPos(TForm *form, const QString &key)
{
    form->DefaultMonitor = dmDesktop;
    TBounds b{};
    if (!ReadBounds(FormPosName(form), key, {form->Left(), form->Top(), form->Width(), form->Height()}, b)) return;
    if (FixedBorder(form))
        form->SetBounds(b.left, b.top, form->Width(), form->Height());
    else
        form->SetBounds(b.left, b.top, b.width, b.height);
}

void SaveFormPos(QWidget *window, const QString &key)
{
    if (window) SaveFormPos(window, key, window->windowTitle());
}

void SaveFormPos(QWidget *window, const QString &key, const QString &name)
{
    if (!window || window->isMaximized()) return;
    if (!window->windowHandle() && !window->testAttribute(Qt::WA_Moved)) return;  // never shown nor placed
    WriteBounds(name, key, {window->x(), window->y(), window->width(), window->height()});
}

void RestoreFormPos(QWidget *window, const QString &key)
{
    if (!window) return;
    TBounds b{};
    if (!ReadBounds(window->windowTitle(), key, {window->x(), window->y(), window->width(), window->height()}, b))
        return;
    window->move(b.left, b.top);
    if (window->minimumSize() != window->maximumSize()) window->resize(b.width, b.height);
}

namespace {
// A window as the form-and-grid value sees it: a form or a plain Qt window.
struct TGridPosWindow {
    std::function<TBounds()> bounds;
    std::function<void(const TBounds &)> setBounds;
    bool maximized = false;
    bool fixedBorder = false;
};

int GridPosSlots(TStringGrid *grid, int columns)
{
    return std::min((columns < 0 ? grid->ColCount() : std::min(columns, grid->ColCount())) - 1, 32);
}

QByteArray GridPosValue(const TBounds &b, TStringGrid *grid, int columns)
{
    QByteArray v(80, '\0');
    PutI32(v, 0, b.left);
    PutI32(v, 4, b.top);
    PutI32(v, 8, b.width);
    PutI32(v, 12, b.height);
    const int nSlots = GridPosSlots(grid, columns);
    const int shift = grid->FixedCols() > 0 ? 0 : 1;  // slot s is column s, or s - 1 without a fixed column
    for (int s = 1; s <= nSlots; ++s) {
        const int w = std::abs(grid->ColWidths(s - shift));
        qToLittleEndian<quint16>(static_cast<quint16>(std::min(w, 0xFFFF)), v.data() + 16 + 2 * (s - 1));
    }
    return v;
}

void ApplyGridPosValue(const QByteArray &v, const TGridPosWindow &win, TStringGrid *grid, int columns)
{
    if (!win.maximized) {
        const int left = GetI32(v, 0), top = GetI32(v, 4), width = GetI32(v, 8), height = GetI32(v, 12);
        const TBounds now = win.bounds();
        TBounds b = now;
        if (static_cast<long long>(left) + top + width + height != 0) {
            b.left = left;
            b.top = top;
            if (!win.fixedBorder) {
                if (width > 0) b.width = width;
                if (height > 0) b.height = height;
            }
        }
        // Brought onto the desktop before the window gets it (a far-off value must never reach it).
        const QSize d = DesktopSize();
        if (static_cast<long long>(b.top) + b.height > d.height())
            b.top = b.height >= d.height() ? 0 : (d.height() - b.height) / 2;
        if (static_cast<long long>(b.left) + b.width > d.width())
            b.left = b.width >= d.width() ? 0 : (d.width() - b.width) / 2;
        if (b.left != now.left || b.top != now.top || b.width != now.width || b.height != now.height)
            win.setBounds(b);
    }
    const int nSlots = GridPosSlots(grid, columns);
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

TGridPosWindow FormWindow(TForm *form)
{
    TGridPosWindow w;
    w.bounds = [form] { return TBounds{form->Left(), form->Top(), form->Width(), form->Height()}; };
    w.setBounds = [form](const TBounds &b) { form->SetBounds(b.left, b.top, b.width, b.height); };
    w.maximized = form->WindowState() == wsMaximized;
    w.fixedBorder = FixedBorder(form);
    return w;
}

TGridPosWindow PlainWindow(QWidget *window)
{
    TGridPosWindow w;
    w.bounds = [window] { return TBounds{window->x(), window->y(), window->width(), window->height()}; };
    w.setBounds = [window](const TBounds &b) {
        window->move(b.left, b.top);
        window->resize(b.width, b.height);
    };
    w.maximized = window->isMaximized();
    w.fixedBorder = window->minimumSize() == window->maximumSize();
    return w;
}
}

void SaveFormGridPos(TForm *form, TStringGrid *grid, const QString &key)
{
    TRegistry reg(key);
    reg.WriteBinary(form->Caption(), GridPosValue(FormWindow(form).bounds(), grid, -1));
}

void RestoreFormGridPos(TForm *form, TStringGrid *grid, const QString &key)
{
    TRegistry reg(key);
    const QByteArray v = reg.ReadBinary(form->Caption());
    if (v.size() != 80) return;  // none (or of another size): nothing changes
    if (form->WindowState() != wsMaximized) form->DefaultMonitor = dmDesktop;
    ApplyGridPosValue(v, FormWindow(form), grid, -1);
}

void SaveFormGridPos(QWidget *window, TStringGrid *grid, const QString &key, int columns)
{
    if (!window) return;
    TRegistry reg(key);
    reg.WriteBinary(window->windowTitle(), GridPosValue(PlainWindow(window).bounds(), grid, columns));
}

void RestoreFormGridPos(QWidget *window, TStringGrid *grid, const QString &key, int columns)
{
    if (!window) return;
    TRegistry reg(key);
    const QByteArray v = reg.ReadBinary(window->windowTitle());
    if (v.size() != 80) return;
    ApplyGridPosValue(v, PlainWindow(window), grid, columns);
}
