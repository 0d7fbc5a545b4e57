/*
 * Opens the help window at the topic that belongs to the focused control when F1 is pressed. An
 * event filter on the application catches the key, HelpContextFor climbs from the control through
 * its parents to the first topic number, and ShowHelp has ShowTopic jump to the anchor of that
 * number in ApplicationHelpFile. A number without an anchor leads to the contents topic. One
 * window is reused, but it is rebuilt when the active modal dialog is no longer its parent.
 */
#include "shell/UnitHelp.h"
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>
#include "cmx/UnitCID.h"
#include "comm/ModemProc.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitIdList.h"
#include "comm/UnitKPD.h"
#include "comm/UnitKeypad5.h"
#include "comm/UnitKeypad6.h"
#include "comm/UnitKonf.h"
#include "comm/UnitModem.h"
#include "comm/UnitNewPswd.h"
#include "comm/UnitOnLnOff.h"
#include "comm/UnitRsCon.h"
#include "comm/UnitZegar.h"
#include "core/Teksty.h"
#include "kv10/UnitPager.h"
#include "platform/HelpContext.h"
#include "core/DrukSG3.h"
#include "shell/Drukuj.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "shell/UnitEventSort.h"
#include "shell/UnitHaslo.h"
#include "core/UnitPrn.h"
#include "shell/UnitProgUser.h"
#include "shell/UnitTbl.h"
#include "shell/UnitTesty.h"
#include "wireless/UnitLVLST.h"
#include "wireless/UnitNewPlt.h"
#include "wireless/UnitNowaCz.h"
#include "wireless/UnitRadio.h"
#include "wireless/UnitZuruvurad.h"

QString ApplicationHelpFile;
QPointer<TFormHelp> FormHelp;

namespace {
// Looks through the text fragments of the loaded document, so the file must be loaded first. Names
// are compared whole: "30" does not match "300".
bool HasAnchor(const QTextDocument *doc, const QString &name)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name)) return true;
    return false;
}

// Topics of the windows whose controls carry no help context of their own.
template <class T>
bool Is(const QWidget *w) { return dynamic_cast<const T *>(w) != nullptr; }

// Gives the topic by window class, or 0 for a class not in the table. The first match wins and
// dynamic_cast also accepts derived classes, so a class derived from a listed one needs its entry
// before that one.
int WindowHelpContext(const QWidget *w)
{
    struct Entry { bool (*is)(const QWidget *); int context; };
    static const Entry table[] = {
        {Is<TFormHaslo>, 20},    {Is<TFormProgUser>, 21}, {Is<TFormEV>, 30},       {Is<TFormEventSort>, 31},
        {Is<TFormDrukuj>, 32},   {Is<TFormPrn>, 40},      {Is<TFormDrukSG>, 41},   {Is<TFormTesty>, 50},
        {Is<TFormTbl>, 51},      {Is<TFormKonf>, 60},     {Is<TFormRsCon>, 61},    {Is<TFormModem>, 62},
        {Is<TFormModProc>, 63},  {Is<TFormNewPswd>, 64},  {Is<TFormIdList>, 65},   {Is<TFormKeypad>, 70},
        {Is<TFormkeypad6>, 71},  {Is<TFormKeypad5>, 72},  {Is<TFormZegar>, 73},    {Is<TFormAwarie>, 74},
        {Is<TFormOnLnOff>, 75},  {Is<TFormPager>, 80},    {Is<TFormCID>, 81},      {Is<TFormRbz>, 3000},
        {Is<TFormNewPlt>, 3010}, {Is<TFormNowaCz>, 3011}, {Is<TFormLVLST>, 3012},  {Is<TFormRadio>, 3100},
    };
    for (const Entry &e : table)
        if (e.is(w)) return e.context;
    return 0;
}

// F1 on any window of the program.
class THelpKey : public QObject {
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The filter sees the events of every object in the application; the widget test makes the
        // cast to QWidget below valid.
        if (e->type() != QEvent::KeyPress || !o->isWidgetType()) return false;
        auto *k = static_cast<QKeyEvent *>(e);
        // F1 with Shift, Ctrl or Alt is left to others; the keypad flag alone does not count as a
        // modifier.
        if (k->key() != Qt::Key_F1 || (k->modifiers() & ~Qt::KeypadModifier)) return false;
        // The receiver of a key press is the focused control.
        ShowHelp(HelpContextFor(static_cast<QWidget *>(o)));
        return true;
    }
};
}

TFormHelp::TFormHelp(QWidget *parent) : TForm(parent)
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("FormHelp"));
    SetCaption(TForm1::ProgramName() + QStringLiteral(" - ") + Tekst(txt::hlCaption));
    auto *v = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout();
    BtnContents = new TButton(this, Tekst(txt::hlContents));
    BtnBack = new TButton(this, Tekst(txt::hlBack));
    BtnForward = new TButton(this, Tekst(txt::hlForward));
    for (TButton *b : {BtnContents, BtnBack, BtnForward}) {
        // A click on a button leaves the keyboard focus where it was, so the keys go on scrolling
        // the text.
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    v->addLayout(bar);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenExternalLinks(false);
    Browser->setOpenLinks(true);
    v->addWidget(Browser, 1);
    // There is no history yet; from here on the browser's signals switch the two buttons.
    BtnBack->setEnabled(false);
    BtnForward->setEnabled(false);
    BtnContents->OnClick = [this](TObject *) { ShowTopic(m_file, HelpContentsContext); };
    BtnBack->OnClick = [this](TObject *) { Browser->backward(); };
    BtnForward->OnClick = [this](TObject *) { Browser->forward(); };
    QObject::connect(Browser, &QTextBrowser::backwardAvailable, BtnBack, &QWidget::setEnabled);
    QObject::connect(Browser, &QTextBrowser::forwardAvailable, BtnForward, &QWidget::setEnabled);
    resize(680, 560);
}

bool TFormHelp::ShowTopic(const QString &file, int context)
{
    const QFileInfo fi(file);
    if (!fi.isFile() || !fi.isReadable()) return false;
    // The file is read again only when its absolute path changes; otherwise just the anchor moves
    // and the history is kept.
    const bool load = m_file != fi.absoluteFilePath();
    if (load) {
        m_file = fi.absoluteFilePath();
        Browser->setSource(QUrl::fromLocalFile(m_file));
    }
    // Needs the document loaded above, since the anchors are looked up in it.
    m_context = HasAnchor(Browser->document(), QString::number(context)) ? context : HelpContentsContext;
    // Through the link, so that the back button returns to the topic before.
    Browser->setSource(QUrl::fromLocalFile(m_file).resolved(QUrl(QLatin1Char('#') + QString::number(m_context))));
    // Loading put the file without an anchor into the history, and the back button would lead
    // there.
    if (load) Browser->clearHistory();
    return true;
}

void ShowHelp(int context)
{
    // A window opened over a modal dialog must be its child, or the dialog blocks it.
    QWidget *modal = QApplication::activeModalWidget();
    // If the help window itself is the active modal one, its parent is taken, or it would be given
    // itself as parent.
    if (FormHelp && modal == FormHelp) modal = FormHelp->parentWidget();
    // FormHelp is a QPointer and turns null when the window is deleted, here or together with its
    // parent dialog, so the next line creates a new one. The history of the old window is lost
    // with it.
    if (FormHelp && FormHelp->parentWidget() != modal) delete FormHelp;
    if (!FormHelp) FormHelp = new TFormHelp(modal);
    if (!FormHelp->ShowTopic(ApplicationHelpFile, context)) {
        T10Dlg::Message(Tekst(txt::hlNoFile) + QLatin1Char('\n') + ApplicationHelpFile, T10Dlg::Error, false);
        return;
    }
    FormHelp->show();
    FormHelp->raise();
    FormHelp->activateWindow();
}

// The nearest number wins, and at each level a widget's own number goes before that of its class.
// A password field without a number gives 0 twice, then its parent TFormHaslo gives 20 unless it
// has a number of its own. The climb does not stop at a window, so a dialog without a topic takes
// that of its owner.
int HelpContextFor(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (const int c = HelpContextOf(w)) return c;
        if (const int c = WindowHelpContext(w)) return c;
    }
    return 0;
}

// Needs the QApplication to exist. Further calls do nothing, and the one filter stays for the rest
// of the run.
void InstallHelpKey()
{
    static THelpKey *filter = nullptr;
    if (filter) return;
    filter = new THelpKey();
    qApp->installEventFilter(filter);
}
