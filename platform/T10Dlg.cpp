#include "platform/T10Dlg.h"
#include <memory>
#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include "platform/TApplication.h"

// ---------------------------------------------------------------------------
// message boxes

namespace T10Dlg {
namespace {
std::function<int(const QString &, Kind)> g_answerer;
QPointer<QWidget> g_lastActive;  // the window that was active last
QWidget *MainWindow() { return DlgHost().Owner ? DlgHost().Owner() : nullptr; }
QString Title() { return DlgHost().Title ? DlgHost().Title() : QString(); }

// A window that can own a dialog: shown, a real window, and not owned (through its own
// owners) by the dialog, which would make a loop.
bool CanOwn(QWidget *owner, const QWidget *dialog)
{
    if (!owner || owner == dialog || !owner->isVisible() || !owner->windowHandle()) return false;
    // Whatever a window was made for (the start-up splash shown again as the about box
    // included), shown it owns; only menus and tips do not.
    const Qt::WindowType t = owner->windowType();
    if (t == Qt::Popup || t == Qt::ToolTip || t == Qt::Desktop) return false;
    const QWindow *mine = dialog ? dialog->windowHandle() : nullptr;
    for (const QWindow *h = owner->windowHandle(); h; h = h->transientParent())
        if (mine && h == mine) return false;
    return true;
}

bool Modal(const QWidget *w);

// The windows the rule applies to: dialogs, tool windows and windows shown modally.
bool DialogLike(const QWidget *w)
{
    if (!w->isWindow()) return false;
    const Qt::WindowType t = w->windowType();
    if (t == Qt::Popup || t == Qt::ToolTip || t == Qt::Desktop) return false;
    return qobject_cast<const QDialog *>(w) || t == Qt::Dialog || t == Qt::Sheet || t == Qt::Tool ||
           Modal(w);
}

bool Modal(const QWidget *w) { return w->windowModality() != Qt::NonModal || w->testAttribute(Qt::WA_ShowModal); }

// When each window was last shown or activated, which is when it came to the top of its layer.
quint64 g_raises = 0;
const char *const RaisedAtName = "t10RaisedAt";
void NoteRaised(QWidget *w) { w->setProperty(RaisedAtName, ++g_raises); }
quint64 RaisedAt(const QWidget *w) { return w->property(RaisedAtName).toULongLong(); }

// Stays above ordinary windows: the window stays on top, or one it belongs to does.
bool StaysOnTop(const QWidget *w)
{
    if (w->windowFlags() & Qt::WindowStaysOnTopHint) return true;
    for (const QWindow *h = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr; h; h = h->transientParent())
        if (h->flags() & Qt::WindowStaysOnTopHint) return true;
    return false;
}

// The topmost of our shown stay-on-top windows that stands above base (any of them when base
// is an ordinary window, those raised after it when base stays on top too), else base.
QWidget *TopmostOver(QWidget *base, const QWidget *dialog)
{
    QWidget *top = base;
    const bool baseOnTop = StaysOnTop(base);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == base || !(w->windowFlags() & Qt::WindowStaysOnTopHint) || w->isMinimized() || !CanOwn(w, dialog))
            continue;
        if (baseOnTop && RaisedAt(w) <= RaisedAt(base)) continue;
        if (top == base || RaisedAt(w) > RaisedAt(top)) top = w;
    }
    return top;
}

// A dialog with a parent that was given to another owner: centred over that owner once shown.
QPointer<QWidget> g_centreOver;
}
TDlgHost &DlgHost()
{
    static TDlgHost h;
    return h;
}

QWidget *OwnerFor(const QWidget *dialog)
{
    QWidget *base = nullptr;
    if (QWidget *m = QApplication::activeModalWidget(); CanOwn(m, dialog)) base = m->window();
    for (QWidget *w : {QApplication::activeWindow(), g_lastActive.data(), MainWindow()})
        if (!base && CanOwn(w, dialog)) base = w->window();
    // A modal window is not to be hidden by a window of ours that stays on top.
    if (base && (!dialog || Modal(dialog))) return TopmostOver(base, dialog);
    return base;
}

const char *const ShownName = "t10Shown";

void AttachToOwner(QWidget *w)
{
    if (!w->isWindow()) return;
    NoteRaised(w);
    if (!DialogLike(w)) return;
    QWindow *h = w->windowHandle();
    if (!h) return;
    QWidget *owner = nullptr;
    if (QWidget *p = w->parentWidget()) {
        // Qt has made it transient for its parent's window; a modal window above that, or
        // for a modal one a stay-on-top window above it, wins.
        QWidget *m = QApplication::activeModalWidget();
        owner = CanOwn(m, w) ? m->window() : p->window();
        if (Modal(w)) owner = TopmostOver(owner, w);
        if (owner == p->window()) return;
        if (!w->testAttribute(Qt::WA_Moved)) g_centreOver = w;
    } else {
        owner = OwnerFor(w);
    }
    if (owner && h->transientParent() != owner->windowHandle()) h->setTransientParent(owner->windowHandle());
}

void AfterShow(QWidget *w, bool spontaneous)
{
    // A window shown again keeps the place among the display's windows it was made at, beneath
    // those made after it; a window manager raises it as it maps, the display alone does not.
    const Qt::WindowType t = w->windowType();
    if (!spontaneous && w->isWindow() && t != Qt::Popup && t != Qt::ToolTip && t != Qt::Desktop) {
        if (w->property(ShownName).toBool()) {
            if (QWindow *h = w->windowHandle()) h->raise();
        } else {
            w->setProperty(ShownName, true);
        }
    }
    if (w != g_centreOver) return;
    g_centreOver = nullptr;
    // Qt's dialog centred itself over its parent: over its owner instead.
    const QWindow *over = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
    if (!over || w->testAttribute(Qt::WA_Moved)) return;
    QPoint p = over->frameGeometry().center() - QPoint(w->width() / 2, w->height() / 2);
    if (const QScreen *sc = over->screen()) {
        const QRect a = sc->availableGeometry();
        p.setX(std::clamp(p.x(), a.left(), std::max(a.left(), a.right() - w->frameGeometry().width())));
        p.setY(std::clamp(p.y(), a.top(), std::max(a.top(), a.bottom() - w->frameGeometry().height())));
    }
    w->move(p);
    w->setAttribute(Qt::WA_Moved, false);  // not a place of its own
}

void NoteActiveWindow(QWidget *w)
{
    if (w && w->isWindow()) {
        g_lastActive = w;
        NoteRaised(w);
    }
}

namespace {
int g_boxes = 0;  // boxes under way, one inside another counted each
struct TBoxUnderWay {
    TBoxUnderWay() { ++g_boxes; }
    ~TBoxUnderWay() { --g_boxes; }
    TBoxUnderWay(const TBoxUnderWay &) = delete;
    TBoxUnderWay &operator=(const TBoxUnderWay &) = delete;
};
}  // namespace

bool BoxShowing() { return g_boxes > 0; }

void SetAnswerer(std::function<int(const QString &, Kind)> answerer) { g_answerer = std::move(answerer); }

// While the program ends nobody is asked: every question gets its Cancel or No.
int Message(const QString &text, Kind kind, bool yesNo)
{
    if (TApplication::Ending()) return yesNo ? No : Ok;
    const TBoxUnderWay underWay;
    if (g_answerer) return g_answerer(text, kind);
    QMessageBox box;
    box.setText(QString(text).replace('\r', '\n'));
    box.setWindowTitle(Title());
    box.setIcon(kind == Error ? QMessageBox::Critical
                : kind == Warning ? QMessageBox::Warning
                : kind == Confirmation ? QMessageBox::Question
                                       : QMessageBox::Information);
    if (yesNo)
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else
        box.setStandardButtons(QMessageBox::Ok);
    const int r = box.exec();
    if (!yesNo) return Ok;
    return r == QMessageBox::Yes ? Yes : No;
}

int MessageYesNoCancel(const QString &text, Kind kind)
{
    if (TApplication::Ending()) return Cancel;
    const TBoxUnderWay underWay;
    if (g_answerer) return g_answerer(text, kind);
    const auto b = QMessageBox::warning(nullptr, Title(), QString(text).replace('\r', '\n'),
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return b == QMessageBox::Yes ? Yes : b == QMessageBox::No ? No : Cancel;
}

int MessageOkCancel(const QString &text, Kind kind)
{
    if (TApplication::Ending()) return Cancel;
    const TBoxUnderWay underWay;
    if (g_answerer) return g_answerer(text, kind);
    const auto b = QMessageBox::question(nullptr, Title(), QString(text).replace('\r', '\n'),
                                         QMessageBox::Ok | QMessageBox::Cancel);
    return b == QMessageBox::Ok ? Ok : Cancel;
}
}

// ---------------------------------------------------------------------------
// file-name dialogs

namespace T10Dlg {
namespace {
std::function<QString(const TFileQuery &)> g_fileAnswerer;

// "text|a;b|text2|c" as the dialog's filters "text (a b A B)".
QStringList QtFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList pats;
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            for (const QString &v : {p, p.toLower(), p.toUpper()})
                if (!pats.contains(v)) pats << v;
        }
        out << parts.at(i) + QStringLiteral(" (") + pats.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

// A file dialog's completion list closes with its dialog, and one opened while the dialog is
// hidden (its folder read in after it closed) closes at once: left open, it stays above the
// window below as the active popup and takes the next click.
class TCompletionCloser : public QObject {
public:
    explicit TCompletionCloser(QFileDialog *d) : QObject(d), m_dialog(d) { d->installEventFilter(this); }
    void Watch()
    {
        for (QCompleter *c : m_dialog->findChildren<QCompleter *>())
            if (QWidget *popup = c->popup(); popup && !m_popups.contains(popup)) {
                m_popups.append(popup);
                popup->installEventFilter(this);
            }
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_dialog && e->type() == QEvent::Hide) {
            for (QWidget *popup : std::as_const(m_popups))
                if (popup) popup->hide();
        } else if (o != m_dialog && e->type() == QEvent::ShowToParent && !m_dialog->isVisible()) {
            static_cast<QWidget *>(o)->hide();  // the show is complete: the hide is not undone
        }
        return false;
    }

private:
    QFileDialog *m_dialog;
    QList<QPointer<QWidget>> m_popups;
};

void CloseCompletionWithDialog(QFileDialog *d)
{
    TCompletionCloser *closer = nullptr;
    for (QObject *o : d->children())
        if (auto *c = dynamic_cast<TCompletionCloser *>(o)) closer = c;
    if (!closer) closer = new TCompletionCloser(d);
    closer->Watch();
}

QString ShowFileDialog(const TFileQuery &q)
{
    QFileDialog *d = DlgHost().FileDialog ? DlgHost().FileDialog(q.Save) : nullptr;
    std::unique_ptr<QFileDialog> own;
    if (!d) {
        own = std::make_unique<QFileDialog>();
        d = own.get();
    }
    d->setAcceptMode(q.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(q.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setWindowTitle(q.Title);
    d->setNameFilters(QtFilters(q.Filter));
    d->setDirectory(q.Folder);
    d->setDefaultSuffix(q.DefaultExt);
    if (!q.Name.isEmpty()) d->selectFile(q.Name);
    CloseCompletionWithDialog(d);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return QString();
    return d->selectedFiles().first();
}
}

void SetFileAnswerer(std::function<QString(const TFileQuery &)> answerer) { g_fileAnswerer = std::move(answerer); }

QString AskFileName(const TFileQuery &q)
{
    if (TApplication::Ending()) return QString();
    QString name = g_fileAnswerer ? g_fileAnswerer(q) : ShowFileDialog(q);
    if (!name.isEmpty() && !q.DefaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + q.DefaultExt;
    return name;
}

}

// ---------------------------------------------------------------------------
// input box

namespace {
std::function<bool(const QString &, const QString &, QString &)> g_inputAnswerer;
}

namespace T10Dlg {
void SetInputAnswerer(std::function<bool(const QString &, const QString &, QString &)> answerer)
{
    g_inputAnswerer = std::move(answerer);
}

bool InputQuery(const QString &title, const QString &prompt, QString &value)
{
    if (TApplication::Ending()) return false;
    if (g_inputAnswerer) return g_inputAnswerer(title, prompt, value);
    bool ok = false;
    const QString t = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = t;
    return ok;
}
}  // namespace T10Dlg
