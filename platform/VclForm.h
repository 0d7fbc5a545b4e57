// The form base: a window with Caption, Hint, Tag, bounds, modal showing and
// the handlers of the class library's forms. A form whose PosKey is set
// restores its position when first shown and saves it when it closes.
#pragma once
#include <utility>
#include <QEventLoop>
#include <QPointer>
#include "platform/VclControls.h"

class TStringGrid;

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TForm : public TControlT<QWidget> {
public:
    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    // Qt sends a title change for every empty title set: a caption already
    // shown is not set again.
    void SetCaption(const QString &c)
    {
        if (c != windowTitle()) setWindowTitle(c);
    }
    // The form's Hint names its stored position; it is no tooltip.
    QString Hint() const { return m_hint; }
    void SetHint(const QString &h) { m_hint = h; }

    // Bounds of the window as a whole (the MDI frame for an MDI child).
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int l, int t, int w, int h);
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    // The size alone (a window of a fixed border keeps that size fixed).
    void SetSize(int w, int h);

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle b);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState s);
    TDefaultMonitor DefaultMonitor = dmActiveForm;

    void Show();
    void Close();
    int ShowModal();  // returns ModalResult
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int r);  // a result other than mrNone ends ShowModal

    bool ShownOnce() const { return m_shownOnce; }

    bool KeyPreview = false;  // the form's OnKeyDown/OnKeyPress see keys first

    // Position kept under this settings key ("...\pos"); with PosGrid the
    // form-and-grid value is used.
    QString PosKey;
    TStringGrid *PosGrid = nullptr;

    TNotifyEvent OnShow, OnActivate, OnHide;
    std::function<void(TObject *Sender, TCloseAction &Action)> OnClose;
    std::function<void(TObject *Sender, bool &CanClose)> OnCloseQuery;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *Frame() const;
    bool FixedBorder() const;
    QString m_hint;
    TBorderStyle m_borderStyle = bsSizeable;
    int m_modalResult = 0;
    QPointer<QEventLoop> m_loop;
    bool m_shownOnce = false;
    bool m_sizeFixed = false;  // a fixed border's size while shown, as the window manager is told
    std::pair<QSize, QSize> m_freeSize;  // the smallest and largest sizes when hidden
    bool m_inPreview = false;
    QPointer<QWidget> m_mdiFrame;  // the MDI frame whose activation runs OnActivate
};
