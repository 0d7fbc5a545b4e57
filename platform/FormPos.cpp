#include "platform/FormPos.h"
#include <algorithm>
#include <functional>
#include <QRect>
#include <vector>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtEndian>
#include "platform/T10Settings.h"
#include "platform/VclForm.h"
#include "platform/VclGrid.h"

namespace {
std::vector<QRect> g_screens;  // a test's screens, the primary one first

// The screens' available areas, the primary one first.
std::vector<QRect> AvailableScreens()
{
    if (!g_screens.empty()) return g_screens;
    std::vector<QRect> r;
    if (QScreen *p = QGuiApplication::primaryScreen()) r.push_back(p->availableGeometry());
    for (QScreen *s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen()) r.push_back(s->availableGeometry());
    if (r.empty()) r.push_back(QRect(0, 0, 1024, 768));
    return r;
}

void PutI32(QByteArray &b, int ofs, qint32 v) { qToLittleEndian<qint32>(v, b.data() + ofs); }
qint32 GetI32(const QByteArray &b, int ofs) { return qFromLittleEndian<qint32>(b.constData() + ofs); }

bool FixedBorder(const TForm *f) { return f->BorderStyle() == bsSingle || f->BorderStyle() == bsToolWindow; }
}

void SetDesktopSizeOverride(int width, int height)
{
    g_screens.clear();
    if (width > 0 && height > 0) g_screens.push_back(QRect(0, 0, width, height));
}

void SetScreensOverride(const std::vector<QRect> &screens) { g_screens = screens; }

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

// The overlap of [a, a + n) with [lo, hi).
long long Overlap(long long a, long long n, long long lo, long long hi)
{
    return std::max(0LL, std::min(a + n, hi) - std::max(a, lo));
}

// One axis of a place on a screen [lo, hi): a window of which less than three quarters lie
// on the screen is centred; one as large as the screen begins at its start. On the vertical
// axis the title bar must be on the screen: not above its top, not within 25 pixels of its
// bottom.
int AxisOnScreen(int at, int size, int lo, int hi, bool vertical)
{
    const long long extent = static_cast<long long>(hi) - lo;
    if (size >= extent) return lo;
    bool off = 4 * Overlap(at, size, lo, hi) < 3LL * size;
    if (vertical && (at < lo || static_cast<long long>(at) + 25 > hi)) off = true;
    return off ? static_cast<int>(lo + (extent - size) / 2) : at;
}

// Across screens side by side: three quarters of the window on them, and the middle of its
// title bar on one of them.
bool WellPlacedAcross(const TBounds &b, const std::vector<QRect> &screens)
{
    if (screens.size() < 2) return false;
    double area = 0;
    for (const QRect &s : screens)
        area += double(Overlap(b.left, b.width, s.left(), s.left() + s.width())) *
                double(Overlap(b.top, b.height, s.top(), s.top() + s.height()));
    if (4 * area < 3 * double(b.width) * double(b.height)) return false;
    const long long mid = static_cast<long long>(b.left) + b.width / 2;
    for (const QRect &s : screens)
        if (mid >= s.left() && mid < static_cast<long long>(s.left()) + s.width() && b.top >= s.top() &&
            static_cast<long long>(b.top) + 25 <= static_cast<long long>(s.top()) + s.height())
            return true;
    return false;
}

// A window's place brought onto a screen: onto the one holding the most of it, or onto the
// primary one when it is on none (a screen no longer there).
void KeepOnScreen(TBounds &b)
{
    const std::vector<QRect> screens = AvailableScreens();
    if (WellPlacedAcross(b, screens)) return;
    const QRect *best = &screens.front();
    long long bestArea = 0;
    for (const QRect &s : screens) {
        const long long area = Overlap(b.left, b.width, s.left(), s.left() + s.width()) *
                               Overlap(b.top, b.height, s.top(), s.top() + s.height());
        if (area > bestArea) {
            bestArea = area;
            best = &s;
        }
    }
    b.left = AxisOnScreen(b.left, b.width, best->left(), best->left() + best->width(), false);
    b.top = AxisOnScreen(b.top, b.height, best->top(), best->top() + best->height(), true);
}

// The stored bounds; stored sizes of 0 or less give way to the current ones. False when
// there is nothing to apply.
bool ReadBounds(const QString &name, const QString &key, const TBounds &current, TBounds &b)
{
    TRegistry reg(key);
    const QByteArray v = reg.ReadBinary(name);
    if (v.size() != 16) return false;  // absent or of another size: the design-time place stays
    b = {GetI32(v, 0), GetI32(v, 4), GetI32(v, 8), GetI32(v, 12)};
    if (static_cast<long long>(b.left) + b.top + b.width + b.height == 0) return false;
    if (b.width <= 0) b.width = current.width;
    if (b.height <= 0) b.height = current.height;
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
    if (FixedBorder(form)) {
        b.width = form->Width();
        b.height = form->Height();
    }
    KeepOnScreen(b);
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
    const bool fixed = window->minimumSize() == window->maximumSize();
    if (fixed) {
        b.width = window->width();
        b.height = window->height();
    }
    KeepOnScreen(b);
    window->move(b.left, b.top);
    if (!fixed) window->resize(b.width, b.height);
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
        // Brought onto a screen before the window gets it (a far-off value must never reach it).
        KeepOnScreen(b);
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
