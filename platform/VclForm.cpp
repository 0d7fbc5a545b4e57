/*
 * Runs a window either as its own top-level widget or as the content of an MDI subwindow;
 * geometry, window state and closing go through Frame(), which picks whichever of the two the user
 * sees. ShowModal spins a local event loop that SetModalResult, closeEvent or the destructor can
 * end through m_loop. Close handlers decide first, then the position is saved, then the window
 * hides, minimizes or is deleted. An event filter on the application lets the form handle its
 * children's keys before they do.
 */
#include "platform/VclForm.h"
#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWindow>
#include "platform/FormPos.h"
#include "platform/TApplication.h"

TForm::TForm(QWidget *parent) : TControlT<QWidget>(parent)
{
    InitColor(clBtnFace, QPalette::Window, true);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(9);
    setFont(f);
    // Installed on the whole application, so eventFilter sees the events of every widget and must
    // sort out those of this form.
    qApp->installEventFilter(this);
}

TForm::~TForm()
{
    if (m_loop) m_loop->quit();
}

QWidget *TForm::Frame() const
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) return sub;
    return const_cast<TForm *>(this);
}

int TForm::Left() const { return Frame()->x(); }
int TForm::Top() const { return Frame()->y(); }
int TForm::Width() const { return Frame()->width(); }
int TForm::Height() const { return Frame()->height(); }

void TForm::SetBounds(int l, int t, int w, int h)
{
    QWidget *f = Frame();
    f->move(l, t);
    SetSize(w, h);
}

void TForm::SetSize(int w, int h)
{
    const QSize s(std::max(w, 1), std::max(h, 1));
    // While the size is pinned, minimum and maximum equal the current size and a plain resize
    // would be held to it; setFixedSize moves both limits along.
    if (Frame() == this && m_sizeFixed)
        setFixedSize(s);
    else
        Frame()->resize(s);
}

bool TForm::FixedBorder() const
{
    return m_borderStyle == bsSingle || m_borderStyle == bsDialog || m_borderStyle == bsToolWindow;
}

void TForm::SetBorderStyle(TBorderStyle b)
{
    m_borderStyle = b;
    // Inside an MDI frame the style is only remembered.
    if (Frame() != this) return;
    // setWindowFlags hides a window that is showing, so the style belongs before Show.
    Qt::WindowFlags fl = windowFlags();
    if (b == bsToolWindow || b == bsSizeToolWin) fl |= Qt::Tool;
    if (b == bsSingle || b == bsDialog || b == bsToolWindow) fl |= Qt::MSWindowsFixedSizeDialogHint;
    if (b == bsNone) fl |= Qt::FramelessWindowHint;
    setWindowFlags(fl);
}

TWindowState TForm::WindowState() const
{
    const Qt::WindowStates s = Frame()->windowState();
    if (s & Qt::WindowMaximized) return wsMaximized;
    if (s & Qt::WindowMinimized) return wsMinimized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState s)
{
    QWidget *f = Frame();
    // Only the size state changes: an MDI frame's active flag stays, and a
    // state the window already has is not set again.
    const Qt::WindowStates size = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    // Example: active and maximized, asked for wsNormal, leaves just active.
    Qt::WindowStates want = f->windowState() & ~size;
    if (s == wsMaximized) want |= Qt::WindowMaximized;
    if (s == wsMinimized) want |= Qt::WindowMinimized;
    if (want != f->windowState()) f->setWindowState(want);
}

void TForm::Show()
{
    Frame()->show();
    // Showing an MDI frame does not bring back content that was hidden explicitly, as ShowModal
    // does at its end.
    show();
    raise();
    activateWindow();
}

// An MDI frame passes the close on to its content, so closeEvent decides in both cases.
void TForm::Close() { Frame()->close(); }

int TForm::ShowModal()
{
    m_modalResult = mrNone;
    // Nothing is shown once the program ends.
    if (TApplication::Ending()) return m_modalResult = mrCancel;
    // The display marks only dialogs (and tool windows) as belonging to another window: a
    // form shown modally is one from then on.
    if (isWindow() && windowType() == Qt::Window) setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    // Modality takes effect when a window is shown, so it is set before Show.
    setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    m_loop = &loop;
    // OnShow has already run inside Show, when m_loop was still null. A result set there could not
    // quit the loop, so the loop is not entered.
    if (m_modalResult == mrNone) loop.exec();
    m_loop = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    return m_modalResult;
}

void TForm::SetModalResult(int r)
{
    m_modalResult = r;
    // The form is then hidden by ShowModal, not closed: OnCloseQuery, OnClose and the position
    // saving do not run.
    if (r != mrNone && m_loop) m_loop->quit();
}

void TForm::showEvent(QShowEvent *e)
{
    TControlT<QWidget>::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (!PosKey.isEmpty()) {
            if (PosGrid)
                RestoreFormGridPos(this, PosGrid, PosKey);
            else
                RestoreFormPos(this, PosKey);
        }
        // A window without a place of its own opens centred over the window it belongs to.
        if (!testAttribute(Qt::WA_Moved) && isWindow() && windowHandle() && windowHandle()->transientParent()) {
            const QRect over = windowHandle()->transientParent()->frameGeometry();
            QPoint p = over.center() - QPoint(width() / 2, height() / 2);
            if (const QScreen *sc = windowHandle()->transientParent()->screen()) {
                const QRect a = sc->availableGeometry();
                // The inner max keeps the upper bound from falling below the lower one, which
                // std::clamp requires. On a screen spanning 0 to 1919, a frame 2000 wide gives
                // max(0, -81) = 0, so it opens at the left edge.
                p.setX(std::clamp(p.x(), a.left(), std::max(a.left(), a.right() - frameGeometry().width())));
                p.setY(std::clamp(p.y(), a.top(), std::max(a.top(), a.bottom() - frameGeometry().height())));
            }
            move(p);
        }
    }
    if (OnShow) OnShow(this);
    // A window of a fixed border has no frame to resize by: while it shows, the window manager
    // is told its smallest and largest size are the one it has.
    if (!e->spontaneous() && FixedBorder() && isWindow() && !m_sizeFixed) {
        // Done after OnShow, so a size the handler sets is the one pinned. The former limits are
        // kept for hideEvent to put back.
        m_freeSize = {minimumSize(), maximumSize()};
        setFixedSize(size());
        m_sizeFixed = true;
    }
}

void TForm::hideEvent(QHideEvent *e)
{
    TControlT<QWidget>::hideEvent(e);
    // A hide coming from the window system keeps the pin; a hide by the program releases it, so
    // the form can be resized freely until the next show.
    if (!e->spontaneous() && m_sizeFixed) {
        m_sizeFixed = false;
        setMinimumSize(m_freeSize.first);
        setMaximumSize(m_freeSize.second);
    }
    if (OnHide) OnHide(this);
}

void TForm::closeEvent(QCloseEvent *e)
{
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    if (!can) {
        e->ignore();
        return;
    }
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) {
        e->ignore();
        return;
    }
    // Reached only when both handlers let the close go on, and before minimizing, so the place
    // saved is the one the window had until then.
    if (!PosKey.isEmpty()) {
        if (PosGrid)
            SaveFormGridPos(this, PosGrid, PosKey);
        else
            SaveFormPos(this, PosKey);
    }
    if (action == caMinimize) {
        e->ignore();
        SetWindowState(wsMinimized);
        return;
    }
    e->accept();
    if (m_loop) {
        // A result that a handler has already set is kept; closing without one counts as cancel.
        if (m_modalResult == mrNone) m_modalResult = mrCancel;
        m_loop->quit();
    }
    if (action == caFree) {
        // Deletion is deferred because this handler is still running on the form.
        if (Frame() != this) Frame()->deleteLater();
        deleteLater();
    }
}

void TForm::changeEvent(QEvent *e)
{
    TControlT<QWidget>::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && OnActivate) OnActivate(this);
    // An MDI child is activated inside an active main window: no activation change reaches it.
    if (e->type() == QEvent::ParentChange) {
        auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
        // Remembering the frame avoids a second connection, and so a double OnActivate, when the
        // same frame is reported again.
        if (sub && sub != m_mdiFrame) {
            m_mdiFrame = sub;
            connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
                if (!(was & Qt::WindowActive) && (now & Qt::WindowActive) && OnActivate) OnActivate(this);
            });
        }
    }
}

void TForm::keyPressEvent(QKeyEvent *e)
{
    // Arrives here when the focused control left Esc unhandled.
    if (e->key() == Qt::Key_Escape) {
        for (TButton *b : findChildren<TButton *>())
            if (b->Cancel && b->isVisible() && b->isEnabled()) {
                b->Click();
                return;
            }
    }
    TControlT<QWidget>::keyPressEvent(e);
}

bool TForm::eventFilter(QObject *o, QEvent *e)
{
    // The form's own keys are left to keyPressEvent, which runs the same handlers.
    if (!KeyPreview || m_inPreview || e->type() != QEvent::KeyPress || o == this) return false;
    auto *w = qobject_cast<QWidget *>(o);
    if (!w || w->window() != window() || !isAncestorOf(w)) return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    std::unique_ptr<QKeyEvent> repl;
    if (!vcl::FilterKey(this, ke, OnKeyDown, OnKeyPress, &repl)) return true;
    if (repl) {
        // The replacement goes out in place of the original, which is dropped so that the
        // character is not typed twice. The flag lets it pass this filter without running the
        // handlers again.
        m_inPreview = true;
        QCoreApplication::sendEvent(o, repl.get());
        m_inPreview = false;
        return true;
    }
    return false;
}
