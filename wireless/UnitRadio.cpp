/*
 * Runs the receiver editor window over the shared record table: records 1 to RemoteLastRecord hold
 * remotes, record 0 the channel times and modes. The buttons start passes in the TRadioSession,
 * which reports back through the TRadioHost callbacks set up in the constructor, and these redraw
 * the grids from the table. Grid rows are sorted and so differ from record numbers; RowToRecord
 * translates them through DisplayList, which ShowRemoteList rebuilds. Edits change the table at
 * once and clear the InSync flag where the receiver's data is affected, and the write button
 * starts from those flags. Showing the window switches the serial line settings, and an accepted
 * close detaches the session, switches them back and saves the names.
 */
#include "wireless/UnitRadio.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QMdiSubWindow>
#include <QHBoxLayout>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>
#include "comm/LineWatch.h"
#include "comm/SerialLink.h"
#include "core/Teksty.h"
#include "core/MyTools.h"
#include "core/UnitConst.h"
#include "core/EditorInfo.h"
#include "platform/MaskEdit.h"
#include "comm/CommHost.h"
#include "platform/T10Dlg.h"
#include "core/WindowHost.h"
#include "wireless/WirelessHost.h"
#include "wireless/UnitNewPlt.h"
#include "platform/WindowHelpers.h"
#include "platform/T10Settings.h"
#include <QCursor>

TFormRadio *FormRadio = nullptr;
QString TFormRadio::NameListDir;

namespace {

QString PadLeft(const QString &s, int n) { return s.rightJustified(n, QLatin1Char(' ')); }

// Each value is the line number of a caption inside the wrTexts text block, so the order here must
// match the order of the lines there.
enum { rNazwa, rKanaly, rNrSeryjny, rUwagi, rNr, rCzas, rTryb, rPilotNr, rKanalWord, rKanalyWord, r3i4, r1i2 };
QString R(int n) { return TekstLine(txt::wrTexts, n); }
}  // namespace

// Builds the controls first, then resets the table and loads the names, and attaches the session
// last, because the host callbacks use the grids, labels, buttons and T1.
TFormRadio::TFormRadio(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormRadio"));
    setWindowTitle(QString());
    // Qt deletes the window after an accepted close, so pointers to it must not be kept past that
    // point.
    setAttribute(Qt::WA_DeleteOnClose);
    m_session = new TRadioSession(this);

    SG_PLT = new TStringGrid(this, 5, 2);
    SG_PLT->setObjectName(QStringLiteral("SG_PLT"));
    SG_PLT->SetColWidths(0, 50);
    SG_PLT->SetColWidths(1, 260);
    SG_PLT->SetColWidths(2, 150);
    SG_PLT->SetColWidths(3, 100);
    SG_PLT->SetColWidths(4, 200);
    SG_PLT->SetCells(1, 0, R(rNazwa));
    SG_PLT->SetCells(2, 0, R(rKanaly));
    SG_PLT->SetCells(3, 0, R(rNrSeryjny));
    SG_PLT->SetCells(4, 0, R(rUwagi));

    GroupBox1 = new TGroupBox(this, Tekst(txt::wrKanalySterownika));
    SG_kan = new TStringGrid(GroupBox1, 3, 5);
    SG_kan->setObjectName(QStringLiteral("SG_kan"));
    SG_kan->SetCells(0, 0, R(rNr));
    SG_kan->SetCells(1, 0, R(rCzas));
    SG_kan->SetCells(2, 0, R(rTryb));
    SG_kan->setMinimumHeight(5 * (SG_kan->DefaultRowHeight() + 1) + 4);
    BitBtnOdsw = new TBitBtn(GroupBox1, Tekst(txt::wrOdczytCzasow));
    BitBtnTzap = new TBitBtn(GroupBox1, Tekst(txt::wrZapisCzasow));
    auto *gl = new QVBoxLayout(GroupBox1);
    gl->addWidget(SG_kan);
    auto *gb = new QHBoxLayout;
    gb->addWidget(BitBtnOdsw);
    gb->addWidget(BitBtnTzap);
    gl->addLayout(gb);

    BitBtnOdczyt = new TBitBtn(this, Tekst(txt::wrOdczytPilotow));
    BitBtnZapis = new TBitBtn(this, Tekst(txt::wrZapisPilotow));
    BitBtnCancel = new TBitBtn(this, Tekst(txt::wrPrzerwij));
    BitBtnNowy = new TBitBtn(this, Tekst(txt::wrNowyPilot));
    BitBtnUsun = new TBitBtn(this, Tekst(txt::wrUsunPilot));
    Label1 = new TLabel(this);
    Label2 = new TLabel(this);
    Label3 = new TLabel(this, Tekst(txt::wrUruchomienie));
    Label4 = new TLabel(this, Tekst(txt::wrKrok1));
    Label5 = new TLabel(this, Tekst(txt::wrKrok2));
    Label4->setWordWrap(true);
    Label5->setWordWrap(true);
    ZS1 = new TShape(this);
    ZS1->SetShape(stCircle);
    ZS1->setFixedSize(20, 20);
    ZS1->Brush().SetColor(clRed);

    auto *right = new QVBoxLayout;
    right->addWidget(GroupBox1);
    for (TBitBtn *b : {BitBtnOdczyt, BitBtnZapis, BitBtnCancel, BitBtnNowy, BitBtnUsun}) right->addWidget(b);
    right->addWidget(Label1);
    right->addWidget(Label2);
    right->addWidget(Label3);
    right->addWidget(Label4);
    right->addWidget(Label5);
    right->addWidget(ZS1, 0, Qt::AlignHCenter);
    right->addStretch(1);
    auto *top = new QHBoxLayout(this);
    top->addWidget(SG_PLT, 1);
    auto *rw = new QWidget(this);
    rw->setLayout(right);
    rw->setFixedWidth(300);
    top->addWidget(rw);

    // The list is a child of the grid's viewport, so ShowOptionList can place it with the
    // coordinates of CellRect unchanged.
    LB1 = new TListBox(SG_PLT->viewport());
    LB1->setObjectName(QStringLiteral("LB1"));
    LB1->hide();
    LB1->OnDblClick = [this](QObject *) { ChooseOption(); };
    LB1->OnKeyDown = [this](QObject *, int &key, TShiftState) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) ChooseOption();
        else if (key == Qt::Key_Escape) LB1->hide();
    };
    LB1->OnExit = [this](QObject *) { LB1->hide(); };

    SG_PLT->SetOptions(SG_PLT->Options() | goEditing);
    SG_PLT->OnSelectCell = [this](TObject *, int col, int row, bool &) {
        // Only the name and the channel option of a listed remote are edited.
        const bool editable = (col == 1 || col == 2) && row >= 1 && row <= DisplayList.size();
        // goEditing applies to the whole grid, so it is switched again on each cell selection to
        // act as a per-cell permission.
        SG_PLT->SetOptions(editable ? SG_PLT->Options() | goEditing : SG_PLT->Options() & ~goEditing);
    };
    SG_PLT->OnGetEditText = [this](TObject *, int col, int row, QString &value) {
        // The editor gets the bare option digit instead of the descriptive cell text. The option
        // sits in bits 4-5 of byte 0: 0x25 gives 2.
        if (col == 2) value = QString::number(RemoteRec(RowToRecord(row))[0] >> 4 & 3);
    };
    SG_PLT->OnSetEditText = [this](TObject *, int col, int row, const QString &value) {
        if (row < 1 || row > DisplayList.size()) return;
        // A cell emptied while typing is passed over; otherwise the blank text would convert to 0
        // and store option 0.
        if (col == 1) SetRemoteNameAt(row, value);
        else if (col == 2 && !value.trimmed().isEmpty()) SetOptionAt(row, StrToIntDef0(value), true);
    };
    SG_PLT->OnMouseUp = [this](QObject *, TMouseButton b, TShiftState, int x, int y) {
        int col = 0, row = 0;
        // FocusCell has to succeed before the option list opens, because ChooseOption later takes
        // the target from the grid's current row.
        if (!SG_PLT->MouseToCell(x, y, col, row)) return;
        if (row == 0 && b == mbLeft) SortByColumn(col);
        else if (b == mbRight && col == 2 && row >= 1 && row <= DisplayList.size() && SG_PLT->FocusCell(col, row))
            ShowOptionList(row);
    };
    SG_PLT->OnDblClick = [this](QObject *) {
        // The double-click handler receives no coordinates, so the cell is found from the cursor
        // position. Only the header row reacts, and the column ends up no narrower than its
        // caption plus 20 pixels.
        const QPoint p = SG_PLT->viewport()->mapFromGlobal(QCursor::pos());
        int col = 0, row = 0;
        if (!SG_PLT->MouseToCell(p.x(), p.y(), col, row) || row != 0) return;
        AutoSizeColumn(SG_PLT, col);
        const int w = SG_PLT->Canvas()->TextWidth(SG_PLT->Cells(col, 0)) + 20;
        if (SG_PLT->ColWidths(col) < w) SG_PLT->SetColWidths(col, w);
    };
    SG_PLT->OnKeyDown = [this](QObject *, int &key, TShiftState shift) {
        // While a cell is being edited, Delete and the arrow keys belong to the text editor.
        // Outside editing, setting key to 0 marks the key as used up here.
        if (SG_PLT->EditorMode()) return;
        if (key == Qt::Key_Delete) {
            key = 0;
            BitBtnUsunClick();
        } else if ((key == Qt::Key_Menu || (key == Qt::Key_Down && (shift & ssAlt))) && SG_PLT->Col() == 2 &&
                   SG_PLT->Row() <= DisplayList.size()) {
            key = 0;
            ShowOptionList(SG_PLT->Row());
        }
    };
    SG_PLT->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) { SG_PLTDrawCell(col, row, r); };
    SG_kan->SetOptions(SG_kan->Options() | goEditing);
    SG_kan->OnSelectCell = [this](TObject *, int col, int row, bool &) {
        // Channels 3 and 4 exist only on a four-channel receiver; their times stay locked until
        // the session reports one.
        const bool editable = col == 1 && (row <= 2 || m_session->FourChannel);
        SG_kan->SetOptions(editable ? SG_kan->Options() | goEditing : SG_kan->Options() & ~goEditing);
    };
    SG_kan->OnGetEditMask = [](TObject *, int col, int, QString &mask) {
        if (col == 1) mask = QStringLiteral("990 ") + MaskLiteral(Tekst(txt::dnSec)) + QStringLiteral(";1;_");
    };
    SG_kan->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState) { SG_kanDrawCell(col, row, r); };
    // A typed time is kept as the grid shows it: 1-255 seconds (the painter changes no cell).
    SG_kan->OnSetEditText = [this](TObject *, int col, int row, const QString &v) {
        if (col != 1 || row < 1) return;
        // Out-of-range input is pulled to the nearest limit: 0 or unreadable text becomes 1, and
        // 999 becomes 255.
        const int t = std::clamp(StrToIntDef0(v.trimmed().left(3)), 1, 255);
        SG_kan->SetCells(1, row, QString::number(t) + QStringLiteral(" sek."));
    };

    BitBtnUsun->OnClick = [this](QObject *) { BitBtnUsunClick(); };
    BitBtnNowy->OnClick = [this](QObject *) { BitBtnNowyClick(); };
    BitBtnOdczyt->OnClick = [this](QObject *) { BitBtnOdczytClick(); };
    BitBtnZapis->OnClick = [this](QObject *) { BitBtnZapisClick(); };
    BitBtnOdsw->OnClick = [this](QObject *) { BitBtnOdswClick(); };
    BitBtnTzap->OnClick = [this](QObject *) { BitBtnTzapClick(); };
    BitBtnCancel->OnClick = [this](QObject *) { BitBtnCancelClick(); };

    T1 = new TTimer(this, 2000);
    T1->SetPrecise(true);  // the record requests
    T1->OnTimer = [this](QObject *) { T1Timer(); };
    // The lamp starts red at step 0, so the first tick shows lime, the next silver, then red
    // again: one round takes three ticks of 700 ms.
    Timer1 = new TTimer(this, 700);
    Timer1->OnTimer = [this](QObject *) {
        static const TColor steps[3] = {clRed, clLime, clSilver};
        m_ledStep = (m_ledStep + 1) % 3;
        ZS1->Brush().SetColor(steps[m_ledStep]);
    };

    // Opening the window empties the shared table. The empty records are marked as in sync, so
    // UnsyncedCount starts at 0 and nothing looks changed.
    for (auto &r : RemoteTable) r.fill(0);
    for (int n = 0; n <= RemoteLastRecord; ++n) RemoteRec(n)[rr::InSync] = 1;

    ScrollPageContent(this);
    LoadNameList();
    // The session reaches this window only through these callbacks. They capture this, so the
    // session must not call them once the window is gone; closeEvent detaches it beforehand.
    TRadioHost host;
    // Turns false as soon as closeEvent clears the global, although the object itself lives on
    // until Qt deletes it.
    host.Active = [this] { return FormRadio == this && isVisible(); };
    host.Caption = [this](int label, const QString &t) { (label == 1 ? Label1 : Label2)->SetCaption(t); };
    host.ShowRemoteList = [this] { ShowRemoteList(); };
    host.ShowChannels = [this] { ShowChannels(); };
    host.ShowChannelModes = [this] { ShowChannelModes(); };
    // Only notes that the list is out of date. The redraw follows from the Written handler below,
    // which keeps it out of the time-critical part of a pass.
    host.ListLater = [this] { m_listDirty = true; };
    host.ReadEnabled = [this](bool on) { BitBtnOdczyt->SetEnabled(on); };
    host.WriteEnabled = [this](bool on) { BitBtnZapis->SetEnabled(on); };
    host.RestPoll = [this](bool on) { T1->SetEnabled(on); };
    host.LearnerShowing = [] { return FormShowing(FormNewPlt); };
    host.RemoteName = [this](const TRemoteRecord &r) { return RemoteName(r); };
    m_session->SetHost(host);
    if (SerialPort) {
        m_session->Attach();
        // The list left for later is shown once the next request has gone out (after the
        // write's own work).
        connect(SerialPort, &TSerialPort::Written, this, [this](const QByteArray &) {
            // A refresh needs a stale list, none already queued, and ListRefreshMs since the last
            // one; a timer not yet started counts as long ago. With 1000 ms, a write 400 ms after
            // a redraw is skipped, but the dirty flag stays set, so a later write brings the
            // redraw.
            if (!m_listDirty || m_listQueued || (m_listShown.isValid() && m_listShown.elapsed() < ListRefreshMs)) return;
            m_listQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_listQueued = false;
                // Checked again because ShowRemoteList may have run directly between the queueing
                // and this call, which already cleared the flag.
                if (m_listDirty) ShowRemoteList();
            });
        });
    }
}

TFormRadio::~TFormRadio()
{
    // closeEvent normally clears the pointer earlier. The comparison protects a newer window that
    // may have been opened between this one's close and its deletion.
    if (FormRadio == this) FormRadio = nullptr;
}

// Runs each time the window is shown, not just the first time. The line setting and the editor
// items changed here are the ones closeEvent puts back.
void TFormRadio::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    CallHost(SessionHost().Line1200None);
    CallHost(WindowHost().StatusText, 1, QStringLiteral("WR/WQ"));
    CallHost(WirelessHost().RadioEditorItems, false);
    m_session->PassDone = true;
}

// Each activation maximises the window inside the main window.
void TFormRadio::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // The MDI frame becomes the parent only after construction, so it is picked up at the parent
    // change. m_mdiFrame remembers it, so that a repeated event for the same frame does not
    // connect a second handler.
    if (e->type() != QEvent::ParentChange) return;
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub || sub == m_mdiFrame) return;
    m_mdiFrame = sub;
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [sub](Qt::WindowStates was, Qt::WindowStates now) {
        // Acts only on the step from inactive to active; other state changes, such as the user
        // restoring an already active window, are left alone. The remaining state bits are kept.
        if (!(was & Qt::WindowActive) && (now & Qt::WindowActive) && !(now & Qt::WindowMaximized))
            sub->setWindowState(now | Qt::WindowMaximized);
    });
}

// The global goes with the close, not with the deletion that follows later.
void TFormRadio::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    // A refused close leaves the window working, so nothing below may run before this test.
    if (!e->isAccepted()) return;
    T1->SetEnabled(false);
    // The poll timer is stopped and the session detached before the line settings change, so that
    // the session is no longer using the port in its old mode.
    m_session->Detach();
    CallHost(SessionHost().Line4800Even);
    CallHost(WirelessHost().RadioEditorItems, true);
    // Names changed in the window go to Plt.lst here; until then they are held only in memory.
    SaveNameList();
    CommState = stop_;
    if (FormRadio == this) FormRadio = nullptr;
}

// ---------------------------------------------------------------------------
// passes: the session's, started by the buttons

void TFormRadio::T1Timer()
{
    m_session->RestTick();
}

void TFormRadio::BitBtnOdczytClick()
{
    m_session->StartRead();
}

void TFormRadio::BitBtnZapisClick()
{
    // Compacting comes first because the records it moves are marked as changed and must be
    // included in the count.
    CompactTable();
    if (UnsyncedCount() == 0) {
        const QString q = RemoteCount() > 0
                              ? Tekst(txt::wrNieMaZmian) + QLatin1Char('\r') + Tekst(txt::wrZapisacCala)
                              : Tekst(txt::wrListaPusta) + QLatin1Char('\r') + Tekst(txt::wrSkasowacWszystkie);
        if (T10Dlg::Message(q, T10Dlg::Confirmation, true) != T10Dlg::Yes) return;
        // With no changes pending, the user may still ask for a full write. Marking each remote
        // record as read and out of sync makes the whole table count as changed; for an empty list
        // the same step is offered as erasing all remotes. Record 0 is left out, as the channel
        // times have their own buttons.
        for (int n = 1; n <= RemoteLastRecord; ++n) {
            RemoteRec(n)[rr::Read] = 1;
            RemoteRec(n)[rr::InSync] = 0;
        }
    }
    m_session->StartWrite();
}

void TFormRadio::BitBtnOdswClick()
{
    m_session->StartTimesRead();
}

void TFormRadio::BitBtnTzapClick()
{
    // Each time as the grid shows it.
    int times[4];
    // times[0] is channel 1, the reverse of the byte order in record 0 (see ShowChannels). The
    // cells hold the number followed by its unit, so the conversion must cope with the trailing
    // text.
    for (int c = 1; c <= 4; ++c) times[c - 1] = StrToIntDef0(SG_kan->Cells(1, c));
    m_session->StartTimesWrite(times);
}

void TFormRadio::BitBtnCancelClick()
{
    m_session->Cancel();
}

// ---------------------------------------------------------------------------
// table and views

QString TFormRadio::DefaultRemoteName(std::uint32_t serial)
{
    // ShowRemoteList compares against this exact text to blank the option and serial cells, so
    // both places must change together.
    if (serial == 0) return QStringLiteral(" - - -");
    return R(rPilotNr) + PadLeft(QString::number(serial), 5);
}

QString TFormRadio::RemoteName(const TRemoteRecord &r) const
{
    // Looks the serial number up as decimal text without adding an entry. A stored empty name
    // counts as found and is returned as it is.
    const auto it = NameList.constFind(QString::number(RemoteSerial(r)));
    if (it != NameList.constEnd()) return *it;
    return DefaultRemoteName(RemoteSerial(r));
}

// Files the record's name under its serial number and replaces an earlier one. Callers check for
// serial 0 first, or the empty slots would share the key "0".
void TFormRadio::UpdateNameList(int record)
{
    const TRemoteRecord &r = RemoteRec(record);
    NameList[QString::number(RemoteSerial(r))] = RemoteRecordName(r);
}

int TFormRadio::UnsyncedCount() const
{
    // Record 0 is not counted, so changed channel times alone do not make the remote list count as
    // changed.
    int c = 0;
    for (int n = 1; n <= RemoteLastRecord; ++n) c += RemoteRec(n)[rr::InSync] == 0;
    return c;
}

int TFormRadio::RemoteCount() const
{
    int c = 0;
    for (int n = 1; n <= RemoteLastRecord; ++n) c += RemoteSerial(RemoteRec(n)) != 0;
    return c;
}

int TFormRadio::RowToRecord(int row) const
{
    // The record number stands after the 50-character sort key in each DisplayList entry. A row
    // outside the list, or a bad number, gives RemoteSpare, which can still be read for display;
    // callers that change a record must test for it first.
    if (row < 1 || row > DisplayList.size()) return RemoteSpare;
    const int n = StrToIntDef0(DisplayList[row - 1].mid(50));
    return n >= 1 && n <= RemoteLastRecord ? n : RemoteSpare;
}

void TFormRadio::ShowRemoteList()
{
    m_listDirty = false;
    m_listShown.start();
    DisplayList.clear();
    for (int n = 1; n <= RemoteLastRecord; ++n) {
        const TRemoteRecord &r = RemoteRec(n);
        // A deleted remote has serial 0 but stays listed through its Deleted flag, so the user can
        // see that the deletion has still to be written.
        if (RemoteSerial(r) == 0 && r[rr::Deleted] == 0) continue;
        QString key;
        // Serial keys are padded to 10 digits so that numbers sort by value.
        if (SortByNumber) key = PadLeft(QString::number(n), 5);
        else if (SortByName) key = RemoteRecordName(r);
        else key = PadLeft(QString::number(RemoteSerial(r)), 10);
        // The key is padded or cut to exactly 50 characters, so the record number starts at index
        // 50, where RowToRecord reads it. Sorted by number, record 7 gives "    7", 45 more spaces
        // and then "7". Equal keys are ordered by the number as text, so record 10 comes before
        // record 2.
        DisplayList << key.leftJustified(50, QLatin1Char(' '), true) + QString::number(n);
    }
    std::sort(DisplayList.begin(), DisplayList.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // At least one data row remains under the header even when the list is empty; that row maps to
    // RemoteSpare.
    SG_PLT->SetRowCount(std::max<int>(2, int(DisplayList.size()) + 1));
    for (int row = 1; row < SG_PLT->RowCount(); ++row) {
        SG_PLT->SetCells(0, row, QString::number(row));
        ShowRemoteRow(row, RowToRecord(row));
        const QString name = SG_PLT->Cells(1, row);
        if (name.isEmpty() || name == QStringLiteral(" - - -")) {
            SG_PLT->SetCells(2, row, QString());
            SG_PLT->SetCells(3, row, QString());
        }
    }
}

void TFormRadio::ShowRemoteRow(int row, int record)
{
    const TRemoteRecord &r = RemoteRec(record);
    SG_PLT->SetCells(1, row, RemoteRecordName(r));
    SG_PLT->SetCells(2, row, OptionText(r[0] >> 4, m_session->FourChannel));
    SG_PLT->SetCells(3, row, PadLeft(QString::number(RemoteSerial(r)), 5));
    // Until a record has been read, its option and serial number mean nothing and are not shown.
    if (r[rr::Read] == 0) {
        SG_PLT->SetCells(2, row, QString());
        SG_PLT->SetCells(3, row, QString());
    }
    SG_PLT->SetCells(4, row, Remark(r));
}

QString TFormRadio::Remark(const TRemoteRecord &r)
{
    // Tested by priority: unread or synchronised records have no remark, then a low battery hides
    // the other reasons, and a new remote goes before a deleted or changed one. SG_PLTDrawCell
    // also colours the row by whether this text is empty.
    if (r[rr::Read] == 0 || r[rr::InSync] == 1) return QString();
    if (r[rr::LowBattery]) return Tekst(txt::wrSlabaBateria);
    return r[rr::New]       ? Tekst(txt::wrNowyDoZapisania)
           : r[rr::Deleted] ? Tekst(txt::wrSkasowanyDoZapisania)
                            : Tekst(txt::wrZmienioneDoZapisania);
}

void TFormRadio::ShowChannels()
{
    // The times lie in reverse order in bytes 0-3 of record 0: channel 1 is byte 3 and channel 4
    // is byte 0.
    const TRemoteRecord &r = RemoteRec(0);
    for (int c = 1; c <= 4; ++c) {
        SG_kan->SetCells(0, c, QString::number(c));
        // A stored 0 shows as 1 second: the receiver's times run 1-255.
        const int t = std::clamp<int>(r[std::size_t(4 - c)], 1, 255);
        SG_kan->SetCells(1, c, QString::number(t) + QLatin1Char(' ') + Tekst(txt::dnSec));
    }
    ShowChannelModes();
}

void TFormRadio::ShowChannelModes()
{
    const std::uint8_t m = RemoteRec(0)[4];
    for (int c = 1; c <= 4; ++c) {
        // Each channel has two bits in byte 4, channel 1 the lowest pair, and the lower bit of a
        // pair wins. A value of 0x09 gives BI for channel 1, MONO for channel 2 and PULS for
        // channels 3 and 4.
        const int b = 2 * (c - 1);
        SG_kan->SetCells(2, c, (m >> b) & 1         ? QStringLiteral("BI")
                               : (m >> (b + 1)) & 1 ? QStringLiteral("MONO")
                                                    : QStringLiteral("PULS"));
    }
}

void TFormRadio::CompactTable()
{
    // Closes gaps by moving the last used record into the first empty one until no used record
    // follows an empty one. With 1, 2 and 5 in use, record 5 moves to 3; next the first gap is 4
    // and the last used is 3, so the loop ends. The order of the remotes may therefore change.
    for (;;) {
        int j = -1;
        for (int n = 1; n <= RemoteLastRecord && j < 0; ++n)
            if (IsEmptyCode(RemoteRec(n))) j = n;
        if (j < 0 || j >= RemoteLastRecord) return;
        int i = 1;
        for (int n = RemoteLastRecord; n >= 2; --n)
            if (!IsEmptyCode(RemoteRec(n))) {
                i = n;
                break;
            }
        // i stays 1 when no record from 2 on is used, so an empty table ends here as well.
        if (j >= i) return;
        TRemoteRecord &a = RemoteRec(j), &b = RemoteRec(i);
        std::copy(b.begin(), b.begin() + 6, a.begin());
        std::fill(b.begin(), b.begin() + 6, 0);
        // UpdateSerial follows each change of the code bytes 0-5 to bring the record's serial
        // number in line with them.
        UpdateSerial(a);
        UpdateSerial(b);
        SetRemoteRecordName(a, RemoteRecordName(b));
        SetRemoteRecordName(b, QString());
        // Both slots now differ from the receiver: one gained a remote and the other lost it.
        a[rr::InSync] = b[rr::InSync] = 0;
        a[rr::New] = b[rr::New];
        b[rr::New] = 0;
        a[rr::Deleted] = 0;  // a remote stands here now
    }
}

// ---------------------------------------------------------------------------
// files

bool TFormRadio::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    QByteArray data;
    // Reads no more than one full table, so extra bytes at the end of a longer file are ignored.
    if (f.open(QIODevice::ReadOnly)) data = f.read(qint64(RemoteLastRecord + 1) * RemoteRecordSize);
    // A file too short for the table leaves the table as it was.
    if (data.size() < (RemoteLastRecord + 1) * RemoteRecordSize) {
        T10Dlg::Message(Tekst(txt::wrNieOdczytano), T10Dlg::Error, false);
        return false;
    }
    for (int n = 0; n <= RemoteLastRecord; ++n) {
        TRemoteRecord &r = RemoteRec(n);
        std::copy_n(reinterpret_cast<const std::uint8_t *>(data.constData()) + n * RemoteRecordSize, RemoteRecordSize,
                    r.begin());
        // The state flags in the file belong to an earlier session and are set anew. The loaded
        // records count as in sync, so BitBtnZapisClick asks before writing the whole table. The
        // grids are not redrawn here; that is left to the caller.
        r[rr::LowBattery] = 0;
        r[rr::Read] = 1;
        r[rr::InSync] = 1;
        r[rr::New] = 0;
        // Names from the file replace the listed names for the same serial numbers.
        if (RemoteSerial(r) != 0) UpdateNameList(n);
    }
    T10Dlg::Message(Tekst(txt::wrOdczytanoPlik), T10Dlg::Information, false);
    return true;
}

void TFormRadio::SaveToFile(const QString &fileName)
{
    // QSaveFile puts the new content in place only on commit, so a failed write leaves an existing
    // file as it was.
    QSaveFile f(fileName);
    bool ok = f.open(QIODevice::WriteOnly);
    for (int n = 0; ok && n <= RemoteLastRecord; ++n)
        ok = f.write(reinterpret_cast<const char *>(RemoteRec(n).data()), RemoteRecordSize) == RemoteRecordSize;
    ok = ok && f.commit();
    T10Dlg::Message(Tekst(ok ? txt::txZapisanoDane : txt::rbNieZapisano), ok ? T10Dlg::Information : T10Dlg::Error,
                    false);
}

// ---------------------------------------------------------------------------
// Plt.lst: the names of remotes, one 52-byte record per serial number

QString TFormRadio::NameListPath()
{
    const QString dir = NameListDir.isEmpty() ? QCoreApplication::applicationDirPath() : NameListDir;
    return QDir(dir).filePath(QStringLiteral("Plt.lst"));
}

void TFormRadio::LoadNameList()
{
    NameList.clear();
    T10Settings::WaitIdle();  // a list still being written is read whole
    QFile f(NameListPath());
    if (!f.open(QIODevice::ReadOnly)) return;
    for (;;) {
        const QByteArray b = f.read(RemoteRecordSize);
        // Ends the loop at the end of the file and also drops an incomplete last record.
        if (b.size() < RemoteRecordSize) return;
        TRemoteRecord r{};
        std::copy(b.begin(), b.end(), reinterpret_cast<char *>(r.data()));
        NameList[QString::number(RemoteSerial(r))] = RemoteRecordName(r);
    }
}

// Written off the user-interface thread, as the settings are.
void TFormRadio::SaveNameList()
{
    QByteArray f;
    for (auto it = NameList.cbegin(); it != NameList.cend(); ++it) {
        TRemoteRecord r{};
        r.fill(0);
        const std::uint32_t serial = std::uint32_t(StrToIntDef0(it.key()));
        // The serial number is stored lowest byte first: 300 (0x12C) becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i) r[rr::Serial + i] = std::uint8_t(serial >> (8 * i));
        // Only a null name is replaced by the default one; a name the user has emptied but that is
        // not null is saved empty.
        SetRemoteRecordName(r, it->isNull() ? DefaultRemoteName(serial) : *it);
        f.append(reinterpret_cast<const char *>(r.data()), RemoteRecordSize);
    }
    T10Settings::WriteFileLater(NameListPath(), f);
}

// ---------------------------------------------------------------------------
// remote grid

QString TFormRadio::OptionText(int option, bool four)
{
    const QString head = QString::number(option) + QStringLiteral(": ");
    if (option < 0 || option > (four ? 3 : 1)) return head + QStringLiteral("??????");
    const QString ranges4[] = {QStringLiteral(" 1..4"), QStringLiteral(" 2..4"), R(r3i4), QStringLiteral(" 4")};
    const QString ranges2[] = {R(r1i2), QStringLiteral(" 2")};
    // The last option covers a single channel and so takes the singular word. With four channels,
    // option 1 gives the plural with " 2..4" and option 3 the singular with " 4"; with two
    // channels, option 1 gives the singular with " 2".
    const bool one = option == (four ? 3 : 1);
    return head + R(one ? rKanalWord : rKanalyWord) + (four ? ranges4[option] : ranges2[option]);
}

void TFormRadio::SetRemoteNameAt(int row, const QString &name)
{
    const int n = RowToRecord(row);
    if (n == RemoteSpare) return;
    // InSync is left alone: the name is kept on the computer, so renaming a remote does not mark
    // it for writing.
    SetRemoteRecordName(RemoteRec(n), name);
    if (RemoteSerial(RemoteRec(n)) != 0) UpdateNameList(n);  // a deleted slot files no name
}

void TFormRadio::SetOptionAt(int row, int option, bool reduce)
{
    const int n = RowToRecord(row);
    if (n == RemoteSpare) return;
    TRemoteRecord &r = RemoteRec(n);
    // Values are cut to two bits, and to one on a two-channel receiver when reduce is set: a typed
    // 3 then becomes 1, and a typed 2 becomes 0.
    option &= 3;
    if (reduce && !m_session->FourChannel) option &= 1;
    // Replaces the upper half of byte 0 and keeps the lower: 0x05 with option 2 becomes 0x25. The
    // record is marked as changed only if the byte differs, so retyping the same option causes no
    // write.
    const std::uint8_t b = std::uint8_t((r[0] & 0x0F) | option << 4);
    if (b != r[0]) {
        r[0] = b;
        r[rr::InSync] = 0;
    }
    SG_PLT->SetCells(4, row, Remark(r));
}

void TFormRadio::SortByColumn(int col)
{
    if (col == 0) {
        // SortByName may stay set here; it has no effect because SortByNumber is tested first
        // wherever the order is used.
        SortByNumber = true;
    } else if (col == 1) {
        SortByNumber = false;
        SortByName = true;
    } else if (col == 3) {
        SortByNumber = SortByName = false;
    } else {
        return;
    }
    ShowRemoteList();
    SG_PLT->viewport()->update();
}

void TFormRadio::ShowOptionList(int row)
{
    const int n = RowToRecord(row);
    if (n == RemoteSpare) return;
    LB1->Items().Clear();
    const int count = m_session->FourChannel ? 4 : 2;
    for (int i = 0; i < count; ++i) LB1->Items().Add(OptionText(i, m_session->FourChannel));
    int cur = RemoteRec(n)[0] >> 4 & 3;
    // A stored option the present receiver does not have, such as 3 with two channels, preselects
    // the first entry.
    if (cur >= count) cur = 0;
    LB1->SetItemIndex(cur);
    const TRect r = SG_PLT->CellRect(2, row);
    LB1->setGeometry(r.Left, r.Bottom, std::max(r.Right - r.Left, 140), LB1->ItemHeight() * count + 6);
    LB1->show();
    LB1->raise();
    LB1->setFocus();
}

void TFormRadio::ChooseOption()
{
    const int row = SG_PLT->Row();
    const int i = LB1->ItemIndex();
    LB1->hide();
    if (i < 0 || row < 1 || row > DisplayList.size()) return;
    // No reduction is needed, since the list offered only the options valid for this receiver.
    SetOptionAt(row, i, false);
    SG_PLT->SetCells(2, row, OptionText(i, m_session->FourChannel));
    ShowRemoteList();
}

void TFormRadio::BitBtnUsunClick()
{
    const int row = SG_PLT->Row();
    const int n = RowToRecord(row);
    if (n == RemoteSpare) return;
    TRemoteRecord &r = RemoteRec(n);
    const QString q = Tekst(txt::wrSkasowacPilot) + RemoteRecordName(r) + QStringLiteral("\"?");
    if (T10Dlg::MessageOkCancel(q, T10Dlg::Confirmation) != T10Dlg::Ok) return;
    // The slot is emptied but marked deleted and out of sync, so it stays listed and is counted
    // for the next write. The name remains in NameList under the old serial number, ready should
    // that remote be registered again.
    std::fill(r.begin(), r.begin() + 6, 0);
    UpdateSerial(r);
    SetRemoteRecordName(r, QString());
    r[rr::InSync] = 0;
    r[rr::Deleted] = 1;
    ShowRemoteList();
}

void TFormRadio::BitBtnNowyClick()
{
    if (FormNewPlt) FormNewPlt->exec();
}

void TFormRadio::SG_PLTDrawCell(int col, int row, const TRect &rect)
{
    if (SG_PLT->EditorMode()) return;
    TCanvas *c = SG_PLT->Canvas();
    if (row == 0) {
        // Tests the flags in the same order as ShowRemoteList, so the arrow marks the column that
        // really sets the order.
        const int sortCol = SortByNumber ? 0 : SortByName ? 1 : 3;
        if (col != sortCol) return;
        c->Brush().SetColor(clBtnFace);
        c->Font().SetBold(true);
        c->Font().SetColor(clBlue);
        c->TextRect(rect, rect.Left + 2, rect.Top + 2, SG_PLT->Cells(col, row));
        // The clear brush keeps the arrow from painting a box over the caption; the solid style
        // and normal weight are put back for the cells drawn next.
        c->Brush().SetStyle(bsClear);
        c->TextOut(rect.Right - 10 - c->TextWidth(QStringLiteral("↓")) / 2, rect.Top + 2, QStringLiteral("↓"));
        c->Brush().SetStyle(bsSolid);
        c->Font().SetBold(false);
        return;
    }
    if (col == 0) return;
    c->Brush().SetColor(clBlack);
    c->Font().SetName(QStringLiteral("Liberation Mono"));
    // A row with any remark is drawn in yellow, the others in aqua.
    c->Font().SetColor(SG_PLT->Cells(4, row).isEmpty() ? clAqua : clYellow);
    c->TextRect(rect, rect.Left + 2, rect.Top + 2, SG_PLT->Cells(col, row));
}

void TFormRadio::SG_kanDrawCell(int col, int row, const TRect &rect)
{
    if (row == 0 || col == 0) return;
    TCanvas *c = SG_kan->Canvas();
    // On a two-channel receiver, rows 3 and 4 are painted as blank button-coloured cells, though
    // their values stay in the grid.
    const bool hidden = !m_session->FourChannel && row >= 3;
    QString text = SG_kan->Cells(col, row);
    c->Brush().SetColor(col == 2 || hidden ? clBtnFace : clWindow);
    c->Font().SetColor(clWindowText);
    if (col == 1 && !hidden) {
        const int v = StrToIntDef0(text.trimmed());
        if (SG_kan->EditorMode() && SG_kan->Row() == row) return;
        // The background marks a time that differs from record 0. A stored 0 is marked too,
        // because ShowChannels displays it as 1.
        if (v != RemoteRec(0)[std::size_t(4 - row)]) c->Brush().SetColor(clChanged);
        // The time is greyed for channels in a mode other than MONO.
        if (SG_kan->Cells(2, row) != QStringLiteral("MONO")) c->Font().SetColor(clBtnShadow);
    }
    c->TextRect(rect, rect.Left + 2, rect.Top + 2, hidden ? QString() : text);
}
