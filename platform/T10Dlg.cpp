#include "platform/T10Dlg.h"
#include <memory>
#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QMutex>
#include <QPushButton>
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
                popup->setAttribute(Qt::WA_NoMouseReplay);  // the press outside is passed on here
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
        } else if (o != m_dialog && e->type() == QEvent::MouseButtonPress) {
            return PressOutside(static_cast<QWidget *>(o), static_cast<QMouseEvent *>(e));
        }
        return false;
    }

private:
    // A press on the dialog outside its open list closes the list and reaches the control under
    // it, so that one click on "Otwórz" opens the file.
    bool PressOutside(QWidget *popup, QMouseEvent *e)
    {
        const QPoint global = e->globalPosition().toPoint();
        if (popup->rect().contains(popup->mapFromGlobal(global)) || !m_dialog->isVisible()) return false;
        QWindow *window = m_dialog->windowHandle();
        if (!window || !m_dialog->rect().contains(m_dialog->mapFromGlobal(global))) return false;
        popup->hide();
        QMouseEvent press(QEvent::MouseButtonPress, window->mapFromGlobal(e->globalPosition()), e->globalPosition(),
                          e->button(), e->buttons(), e->modifiers());
        QCoreApplication::sendEvent(window, &press);
        return true;
    }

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

// Icons and types from the file's name alone: the system's own lookup reads every file whose
// extension it does not know (the data files), on the interface thread as the folder comes in.
class TNameIcons : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        if (!info.isFile()) return QFileIconProvider::icon(info.isDir() ? Folder : File);
        return OfSuffix(info.suffix()).Icon;
    }
    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile()) return QFileIconProvider::type(info);  // a folder, a drive: no file read
        return OfSuffix(info.suffix()).Type;
    }

private:
    struct TKind {
        QIcon Icon;
        QString Type;
    };
    // Looked up once per extension: a folder of thousands holds a handful of them. The model
    // asks from the interface thread and from its reading thread.
    TKind OfSuffix(const QString &suffix) const
    {
        const QString key = suffix.toLower();
        const QMutexLocker lock(&m_mutex);
        if (const auto it = m_kinds.constFind(key); it != m_kinds.constEnd()) return *it;
        TKind k;
        k.Icon = QFileIconProvider::icon(File);
        const QString file = QCoreApplication::translate("QAbstractFileIconProvider", "File");
        k.Type = suffix.isEmpty() ? file : suffix.toUpper() + QLatin1Char(' ') + file;
        if (!suffix.isEmpty()) {
            const QMimeType m = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + key, QMimeDatabase::MatchExtension);
            if (!m.isDefault()) {
                k.Icon = QIcon::fromTheme(m.iconName(), QIcon::fromTheme(m.genericIconName(), k.Icon));
                if (!m.comment().isEmpty()) k.Type = m.comment();
            }
        }
        m_kinds.insert(key, k);
        return k;
    }
    mutable QMutex m_mutex;
    mutable QHash<QString, TKind> m_kinds;
};

QAbstractFileIconProvider *NameIcons()
{
    static TNameIcons *const icons = new TNameIcons;  // kept to the end: dialogs made anywhere use it
    return icons;
}

QString ShowFileDialog(const TFileQuery &q)
{
    QFileDialog *d = DlgHost().FileDialog ? DlgHost().FileDialog(q.Save) : nullptr;
    std::unique_ptr<QFileDialog> own;
    if (!d) {
        own.reset(NewFileDialog(nullptr));
        d = own.get();
    }
    NameOnlyIcons(d);
    d->setAcceptMode(q.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(q.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setWindowTitle(q.Title);
    d->setNameFilters(QtFilters(q.Filter));
    d->setDirectory(q.Folder);
    d->setDefaultSuffix(q.DefaultExt);
    d->setOption(QFileDialog::DontConfirmOverwrite, !(q.Save && q.AskReplace));
    if (!q.Name.isEmpty()) d->selectFile(q.Name);
    CloseCompletionWithDialog(d);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return QString();
    return d->selectedFiles().first();
}
}

void NameOnlyIcons(QFileDialog *d)
{
    if (d->iconProvider() != NameIcons()) d->setIconProvider(NameIcons());
}

namespace {
// The open dialog takes a name typed without its extension as the one file of the chosen
// filter that has it (the extension's letter case aside), as the save dialog adds its default
// extension.
class TFileDialog : public QFileDialog {
public:
    TFileDialog(QWidget *parent, const QString &title, const QString &folder) : QFileDialog(parent, title, folder)
    {
        // The dialog's own button goes off for a name that is no file; it stays on for one that
        // is a file with the filter's extension. The buttons are made anew with each mode.
        if (auto *box = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))) {
            box->installEventFilter(this);
            for (QPushButton *b : box->findChildren<QPushButton *>()) b->installEventFilter(this);
        }
        // After the dialog's own check of the name (connected before).
        if (QLineEdit *edit = NameEdit()) connect(edit, &QLineEdit::textChanged, this, &TFileDialog::UpdateOpenButton);
        connect(this, &QFileDialog::filterSelected, this, &TFileDialog::UpdateOpenButton);
    }
    void accept() override
    {
        const QString found = TypedWithExtension();
        QLineEdit *edit = NameEdit();
        if (!found.isEmpty() && edit) {
            const QFileInfo f(found);
            edit->setText(f.absolutePath() == directory().absolutePath() ? f.fileName() : found);
        }
        QFileDialog::accept();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::ChildAdded && qobject_cast<QDialogButtonBox *>(o)) {
            static_cast<QChildEvent *>(e)->child()->installEventFilter(this);
        } else if (e->type() == QEvent::EnabledChange && qobject_cast<QPushButton *>(o) == OpenButton()) {
            UpdateOpenButton();
        }
        return QFileDialog::eventFilter(o, e);
    }

private:
    QLineEdit *NameEdit() const { return findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }
    QPushButton *OpenButton() const
    {
        auto *box = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        return box ? box->button(QDialogButtonBox::Open) : nullptr;
    }
    void UpdateOpenButton()
    {
        QPushButton *b = OpenButton();
        if (b && b->testAttribute(Qt::WA_Disabled) && !TypedWithExtension().isEmpty()) b->setEnabled(true);
    }
    // The file the open dialog's typed name stands for with the filter's extension; empty when none.
    QString TypedWithExtension() const
    {
        if (acceptMode() != AcceptOpen || fileMode() != ExistingFile) return QString();
        const QStringList chosen = selectedFiles();
        return chosen.size() == 1 ? WithFilterExtension(chosen.first()) : QString();
    }
    QString WithFilterExtension(const QString &path) const
    {
        const QFileInfo typed(path);
        if (typed.fileName().isEmpty() || typed.fileName().contains(QLatin1Char('.')) || typed.exists()) return QString();
        const QString filter = selectedNameFilter();
        const qsizetype open = filter.lastIndexOf(QLatin1Char('(')), close = filter.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < open) return QString();
        const QDir folder = typed.absoluteDir();
        QStringList seen;
        for (const QString &pattern : filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!pattern.startsWith(QStringLiteral("*.")) || seen.contains(pattern, Qt::CaseInsensitive)) continue;
            seen << pattern;
            // The extension whatever its case, the name as typed; one file or none is an answer, more are not.
            QStringList files = folder.entryList({typed.fileName() + pattern.mid(1)}, QDir::Files | QDir::Hidden);
            files.removeIf([&](const QString &f) { return !f.startsWith(typed.fileName() + QLatin1Char('.')); });
            if (files.size() == 1) return folder.filePath(files.first());
            if (files.size() > 1) return QString();
        }
        return QString();
    }
};
}

QFileDialog *NewFileDialog(QWidget *parent, const QString &title, const QString &folder)
{
    // The folder's entries reach the model through the event loop, so none of them is typed
    // before the provider is in place.
    auto *d = new TFileDialog(parent, title, folder);
    NameOnlyIcons(d);
    return d;
}

QString AskFolder(QWidget *owner, const QString &title, const QString &start)
{
    // The folders' own files come in as well (then hidden): they too are typed by name only.
    if (TApplication::Ending()) return QString();
    const std::unique_ptr<QFileDialog> d(NewFileDialog(owner, title, start));
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly);
    CloseCompletionWithDialog(d.get());
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return QString();
    return d->selectedFiles().first();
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
