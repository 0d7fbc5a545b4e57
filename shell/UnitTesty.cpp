/*
 * Runs a test window that shows the program's log and the variable table dump and offers tools for
 * block choice, listings and binary images. The constructor installs a log sink and a dump sink
 * that hold this object, and the destructor has to remove them. The log memo is only a view:
 * showEvent fills it, the sink extends it while the window is visible, and hideEvent empties it.
 * Several buttons work directly on the shared PanelImage and PanelImageRef, so their effect
 * reaches beyond this window.
 */
#include "shell/UnitTesty.h"
#include "comm/ModemProc.h"
#include "core/MyTools.h"
#include "comm/UnitRd5.h"
#include "comm/UnitRdModem.h"
#include "comm/UnitWrModem.h"
#include <functional>
#include <QFile>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QWindow>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QSaveFile>
#include "core/CommLog.h"
#include "core/DfcScramble.h"
#include "core/EventDecode.h"
#include "core/UnitVAR.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "platform/FormPos.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "wireless/UnitRadio.h"

TFormTesty *FormTesty = nullptr;

namespace {

// A file chosen through the program's open dialog, starting in the current folder.
QString ChooseFile()
{
    T10Dlg::TFileQuery q;
    q.Folder = QDir::currentPath();
    return T10Dlg::AskFileName(q);
}

// A whole new file or none: the old one stays when writing fails.
void WriteFile(const QString &name, const QByteArray &bytes)
{
    QSaveFile f(name);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) f.commit();
}
}

TFormTesty::TFormTesty(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormTesty"));
    setWindowTitle(QStringLiteral("FormTesty"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *lay = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    lay->addWidget(PageControl1);

    auto *p1 = new QWidget(PageControl1);
    auto *l1 = new QVBoxLayout(p1);
    Memo1 = new QPlainTextEdit(p1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Memo1->setUndoRedoEnabled(false);  // no second copy in an undo history
    Memo1->installEventFilter(this);
    l1->addWidget(Memo1, 1);
    StaticText1 = new QLabel(p1);
    StaticText2 = new QLabel(p1);
    StaticText3 = new QLabel(p1);
    StaticText4 = new QLabel(p1);
    for (QLabel *l : {StaticText1, StaticText2, StaticText3, StaticText4}) l1->addWidget(l);
    BitBtn5 = new QPushButton(Tekst(txt::tsKasujKv5), p1);
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    l1->addWidget(BitBtn5);
    PageControl1->addTab(p1, QStringLiteral("Log"));

    MM = new QPlainTextEdit(PageControl1);
    PageControl1->addTab(MM, QStringLiteral("MM"));
    M2 = new QPlainTextEdit(PageControl1);
    M2->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    M2->setLineWrapMode(QPlainTextEdit::NoWrap);
    M2->installEventFilter(this);
    PageControl1->addTab(M2, QStringLiteral("M2"));

    auto *p4 = new QWidget(PageControl1);
    auto *l4 = new QGridLayout(p4);
    SG1 = new QTableWidget(8, 8, p4);
    // The tools use item() without a null check, so all 64 items must exist from the start.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) SG1->setItem(r, c, new QTableWidgetItem(QStringLiteral(" ")));
    l4->addWidget(SG1, 0, 0, 1, 4);
    ST1 = new QLabel(p4);
    l4->addWidget(ST1, 1, 0, 1, 2);
    Edit1 = new QLineEdit(p4);
    l4->addWidget(Edit1, 1, 2, 1, 2);
    struct Tool { const char *caption; std::function<void()> handler; };
    const Tool tools[] = {{"New random", [this] { BitBtn1Click(); }}, {"Next", [this] { BitBtn2Click(); }},
                          {"Test clear ", [this] { BitBtn3Click(); }}, {"Show WRtbl", [this] { BitBtn4Click(); }},
                          {"Read KV5 lst", [this] { Button2Click(); }}, {"Read KV6 lst", [this] { Button1Click(); }},
                          {"Read KV5 kl", [this] { Button3Click(); }}, {"dfd->dfc", [this] { Button4Click(); }},
                          {"Button9", [this] { Button9Click(); }}, {"Get bpp", [this] { Button5Click(); }},
                          {"SaveBin", [this] { BitBtn6Click(); }}, {"pc->ca", [this] { Button7Click(); }},
                          {"read kv6 bin", [this] { BitBtn7Click(); }}, {"read ev", [this] { Button8Click(); }}};
    int i = 0;
    for (const Tool &t : tools) {
        auto *b = new QPushButton(QString::fromLatin1(t.caption), p4);
        connect(b, &QPushButton::clicked, this, t.handler);
        // Four buttons to a row below the grid and the result line: number 5 goes to row 3, column
        // 1.
        l4->addWidget(b, 2 + i / 4, i % 4);
        ++i;
    }
    PageControl1->addTab(p4, QStringLiteral("Tools"));

    // The log is kept once, in the program's log; the memo shows it while the window shows.
    SetLogSink([this](const QString &line) {
        // Lines that arrive while the window is hidden are not lost; showEvent takes the whole log
        // again.
        if (!isVisible()) return;
        Memo1->appendPlainText(line);
        // Once the log has begun to drop old lines, the memo has to drop them too or it would grow
        // without limit.
        if (LogDroppedLines() > 0) TrimMemoTop();
    });
    VarTableHooks().dumpSink = [this](const QStringList &) {
        // Only the fact of a new dump is noted, not the lines passed in; ShowVarTableDump fetches
        // them. A hidden window shows the dump at its next showing.
        m_dumpPending = true;
        if (isVisible()) ShowVarTableDump();
    };
    resize(520, 420);
    RestoreFormPos(this, RegistryKey + QStringLiteral("\\pos"));
}

TFormTesty::~TFormTesty()
{
    // Both sinks captured this. Left in place, the next log line or dump would call into a
    // destroyed object.
    SetLogSink(nullptr);
    VarTableHooks().dumpSink = nullptr;
    SaveFormPos(this, RegistryKey + QStringLiteral("\\pos"));
    if (FormTesty == this) FormTesty = nullptr;
}

void TFormTesty::SetStateLine(const QString &s)
{
    // Setting the label only on a real change spares needless repaints when the same state is
    // reported repeatedly.
    if (StaticText1->text() != s) StaticText1->setText(s);
}

void TFormTesty::SetTimerLine(const QString &s)
{
    if (StaticText2->text() != s) StaticText2->setText(s);
}

void TFormTesty::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Memo1->setPlainText(LogLines().join(QLatin1Char('\n')));
    Memo1->moveCursor(QTextCursor::End);
    if (m_dumpPending) ShowVarTableDump();
    FormShow();
}

void TFormTesty::ShowVarTableDump()
{
    m_dumpPending = false;
    M2->setPlainText(VarTableDumpLines().join(QLatin1Char('\n')));
}

void TFormTesty::hideEvent(QHideEvent *e)
{
    Memo1->clear();
    QDialog::hideEvent(e);
}

void TFormTesty::TrimMemoTop()
{
    // The memo follows the log: its oldest lines go, the notice stays on top.
    QTextDocument *doc = Memo1->document();
    const QStringList &lines = LogLines();
    // Block 0 is the notice, so the oldest log line is block 1. With 1001 blocks against 1000 log
    // lines, one block goes. The lower limit of 2 ends the loop when only the notice and one line
    // remain.
    while (doc->blockCount() > lines.size() && doc->blockCount() > 2) {
        QTextCursor c(doc->findBlockByNumber(1));
        // Selecting up to the next block takes in the line break, so the block itself disappears
        // and leaves no empty line.
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    // The text of the notice can change as more lines are dropped, so it is replaced whenever it
    // differs from the log's first line.
    if (!lines.isEmpty() && doc->firstBlock().text() != lines.first()) {
        QTextCursor c(doc->firstBlock());
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(lines.first());
    }
}

void TFormTesty::FormShow()
{
    // Only the length of the identifier is shown, as that many asterisks.
    StaticText4->setText(QStringLiteral("Default PC's ID: ") + QString(DefaultComputerPassword.size(), QLatin1Char('*')));
}

// Memo1 sees the key first as a key code and then as a character. Delete is consumed there, while
// other keys go on to the memo so that moving and copying still work. In M2 the backquote is a
// command and is swallowed, so it is not typed into the text.
bool TFormTesty::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (o == Memo1) {
            Memo1KeyDown(k->key());
            if (!k->text().isEmpty()) Memo1KeyPress(k->text().at(0));
            if (k->key() == Qt::Key_Delete) return true;
        } else if (o == M2 && !k->text().isEmpty() && k->text().at(0) == QLatin1Char('`')) {
            M2KeyPress(k->text().at(0));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFormTesty::Memo1KeyDown(int key)
{
    // The memo is a copy, so log and memo are both cleared; otherwise the lines would come back at
    // the next showing.
    if (key == Qt::Key_Delete) {
        LogClear();
        Memo1->clear();
    }
}

void TFormTesty::Memo1KeyPress(QChar c)
{
    if (c != QLatin1Char('~') || !FormRadio) return;
    // The names go out through LogLine, so they land in the program's log and reach the memo by
    // way of the sink.
    for (auto it = FormRadio->NameList.cbegin(); it != FormRadio->NameList.cend(); ++it)
        LogLine(*it + QStringLiteral("  :  ") + (it.key().isEmpty() ? QStringLiteral("?????????") : it.key()));
}

void TFormTesty::M2KeyPress(QChar c)
{
    if (c != QLatin1Char('`')) return;
    DumpVarTable();
    // In a visible window the sink has already shown the dump and reset the flag; this call serves
    // the case where it is still pending.
    if (m_dumpPending) ShowVarTableDump();
}

void TFormTesty::BitBtn5Click()
{
    // Erasing a panel's event memory writes to the panel (the write right) and cannot be undone: ask first.
    if (IsKv5(DeviceType) && InModemStates(CommState)) {
        if (!CurrentUserHas(urWriteData)) {
            T10Dlg::Message(Tekst(txt::mtBrakPrawaZapisu), T10Dlg::Error, false);
            return;
        }
        if (T10Dlg::Message(Tekst(txt::hxEraseEventsAsk), T10Dlg::Confirmation, true) != T10Dlg::Yes) return;
    }
    if (Form1) Form1->RestartTimeout();
    // The conditions are tested again because the question above runs an event loop, during which
    // the connection may have ended or the device type changed.
    if (!IsKv5(DeviceType) || !InModemStates(CommState)) return;
    if (FormModProc) FormModProc->Memo1->Clear();
    CommState = modem_zapis_;
    modemxfer::MemoAppend(Tekst(txt::tsKasujePamiec));
    SendKv5Write(32);
}

void TFormTesty::BitBtn1Click()
{
    for (int r = 0; r < 8; ++r) {
        const int b = int(QRandomGenerator::global()->bounded(255));
        // One random number fills each row, with bit c deciding column c: 5 marks columns 0 and 2.
        for (int c = 0; c < 8; ++c) SG1->item(r, c)->setText((b >> c) & 1 ? QStringLiteral("X") : QStringLiteral(" "));
    }
}

// The modem write's block choice for the marks from the first "X" on.
void TFormTesty::BitBtn2Click()
{
    auto cell = [this](int i) { return SG1->item(i / 8, i % 8); };
    int first = -1;
    for (int i = 0; i < 64 && first < 0; ++i)
        if (cell(i)->text() == QLatin1String("X")) first = i;
    if (first < 0) return;
    std::uint8_t mask = 0;
    // Bit j stands for the cell j places after the first mark, so bit 0 is always set. Marks at
    // cells 10 and 12 give first = 10 and a mask of 5.
    for (int j = 0; j < 8 && first + j < 64; ++j)
        if (cell(first + j)->text() == QLatin1String("X")) mask = std::uint8_t(mask | (1 << j));
    ST1->setText(RunFiguresText(RunFigures(mask)));
    const int wb = ChooseWriteBlockSize(mask);
    // wb is an exponent: 2 covers four cells. The added '!' turns "X" into "X!", which the search
    // above no longer matches, so the next click carries on with the first mark not yet covered.
    for (int i = first; i < first + (1 << wb) && i < 64; ++i) cell(i)->setText(cell(i)->text() + QLatin1Char('!'));
}

void TFormTesty::ShowWriteRun(const TWriteRun &run)
{
    // Repainting from ChangedBlocks first removes the '!' marks of the previous run.
    BitBtn4Click();
    ST1->setText(RunFiguresText(RunFigures(run.mask)));
    // The run starts at block nb and has 1 << wb blocks: nb 8 with wb 1 marks 8 and 9. It stops at
    // the last image block, and within the 48 cells used for blocks.
    for (int b = run.nb; b < run.nb + (1 << run.wb) && b < 48 && b <= LastImageBlock; ++b) {
        QTableWidgetItem *it = SG1->item(b / 8, b % 8);
        it->setText(it->text() + QLatin1Char('!'));
    }
}

// Only a bare "X" stays. Cells that BitBtn2Click has covered read "X!" and are cleared, which
// leaves the marks still to be handled.
void TFormTesty::BitBtn3Click()
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (SG1->item(r, c)->text() != QLatin1String("X")) SG1->item(r, c)->setText(QStringLiteral(" "));
}

// The blocks the modem write has still to write.
void TFormTesty::BitBtn4Click()
{
    // Six rows of eight hold blocks 0 to 47. The test r < 6 comes before the index, so rows 6 and
    // 7 are blanked without reading ChangedBlocks.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            SG1->item(r, c)->setText(r < 6 && ChangedBlocks[r * 8 + c] ? QStringLiteral("X") : QStringLiteral(" "));
}

void TFormTesty::Button2Click()
{
    if (ListingToSource(QStringLiteral("kv5.lst"))) Edit1->setText(QStringLiteral("KV5v0 ok!"));
}

void TFormTesty::Button1Click()
{
    if (ListingToSource(QStringLiteral("kv62.dfd"))) Edit1->setText(QStringLiteral("KV6v2 ok!"));
}

void TFormTesty::Button3Click()
{
    QFile in(QStringLiteral("kl5.bin"));
    if (!in.open(QIODevice::ReadOnly)) return;
    const QByteArray b = in.readAll();
    QByteArray text;
    // Each byte becomes a '$', its two hex digits and a comma: 31 gives "$1F,".
    for (char c : b) text += "$" + Hex2(quint8(c)).toLatin1() + ",";
    WriteFile(QStringLiteral("kl5.txt"), text);
}

void TFormTesty::Button4Click()
{
    const QString name = Edit1->text();
    QFile in(name);
    if (name.isEmpty() || !in.open(QIODevice::ReadOnly)) return;
    QByteArray out;
    QString error;
    if (!DfcScrambleListing(in.readAll(), DfcScrambleByte(), out, error)) {
        LogLine(name + QStringLiteral(":") + error);
        return;
    }
    const QFileInfo fi(name);
    // The result goes beside the source, with only the last suffix replaced: "a.b.dfd" becomes
    // "a.b.dfc".
    QSaveFile f(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".dfc"));
    // commit() is reached only after a complete write, so on failure an older output file stays
    // and Edit1 keeps the name instead of "OK".
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) return;
    Edit1->setText(QStringLiteral("OK"));
}

void TFormTesty::Button9Click()
{
    const QString name = ChooseFile();
    if (name.isEmpty()) return;
    if (!ListingToConstants(name)) T10Dlg::Message(Tekst(txt::tsNieOtwarto) + name, T10Dlg::Error, false);
}

void TFormTesty::Button5Click()
{
    // windowHandle() is null until the window has a native handle; the primary screen serves then.
    QScreen *s = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    Edit1->setText(QString::number(s ? s->depth() : 0));
}

void TFormTesty::BitBtn6Click()
{
    // The image goes out unprotected (identifiers and passwords in the clear).
    if (T10Dlg::Message(Tekst(txt::hxSaveBinAsk), T10Dlg::Confirmation, true) != T10Dlg::Yes) return;
    WriteFile(QStringLiteral("Data.BIN"), QByteArray(reinterpret_cast<const char *>(PanelImage.data()), 1024));
    QByteArray text;
    for (int i = 0; i < 1024; ++i) {
        text += "$" + Hex2(PanelImage[i]).toLatin1() + ",";
        // Sixteen values to a line, which makes 64 lines for the 1024 bytes.
        if (i % 16 == 15) text += "\r\n";
    }
    WriteFile(QStringLiteral("BinData.BIN"), text);
}

// Makes the current image the reference, after which no byte counts as changed. Edits made before
// this can no longer be told apart.
void TFormTesty::Button7Click() { PanelImageRef = PanelImage; }

void TFormTesty::BitBtn7Click()
{
    const QString name = ChooseFile();
    if (name.isEmpty()) return;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray b = f.read(1024);
    // Both images take the byte, so the loaded data does not count as changed. A file shorter than
    // 1024 bytes replaces only the beginning and leaves the rest of both images as it was.
    for (int i = 0; i < b.size(); ++i) PanelImage[i] = PanelImageRef[i] = std::uint8_t(b[i]);
}

void TFormTesty::Button8Click()
{
    TFormEV *ev = EnsureFormEV();
    ev->show();
    const QString name = ChooseFile();
    if (name.isEmpty()) return;
    QFile f(name);
    // The events are taken from the second 1024 bytes of the file; a file that cannot be
    // positioned there ends the command.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(1024)) return;
    const QByteArray b = f.read(1024);
    // Starts zeroed, so a short file leaves zeros after its last byte.
    TEventReadBuffer ring{};
    for (int i = 0; i < b.size(); ++i) ring[i] = std::uint8_t(b[i]);
    for (int p = 0; p < 1024; ++p) {
        // After the 1024 event bytes comes a two-byte entry for each, holding its own position,
        // low byte first: entry 258 is 2, 1.
        ring[1024 + 2 * p] = std::uint8_t(p & 0xFF);
        ring[1024 + 2 * p + 1] = std::uint8_t(p >> 8);
    }
    // Without a mark of the newest event the order cannot be established. The method then stops
    // before StoreEvents, so the event file is not touched.
    if (!UnrollEventRing(ring, EventReadBuffer)) {
        LogLine(QStringLiteral("ZDARZENIA: brak znacznika najnowszego zdarzenia - nie zapisano"));
        return;
    }
    ev->StoreEvents(EventFileName, EventReadBuffer);
    // The list is loaded from the file just stored, so StoreEvents has to come first; the last
    // call then refreshes the visible rows.
    ev->LoadEventFile(EventFileName);
    ev->SGEVTopLeftChanged();
}
