/*
 * Keeps a panel's event history in a file and shows it in a grid. StoreEvents merges a freshly
 * read buffer, newest entry first, into the file, which runs from oldest to newest. When the
 * window is shown, LoadEventFile turns that order round into AllEvents, so grid row r shows
 * AllEvents[r - 1] and row 0 holds the headings. Cells are filled only for the rows in view, each
 * time the grid scrolls or changes size; drawing then takes text and colour from those cells.
 */
#include "shell/UnitEV.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QVBoxLayout>
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "platform/FormPos.h"
#include "platform/T10Settings.h"
#include "platform/WindowHelpers.h"
#include "shell/Drukuj.h"
#include "shell/UnitEventSort.h"

TFormEV *FormEV = nullptr;

// Creates the window on first use. The destructor sets FormEV back to null, so a call after that
// makes a new one.
TFormEV *EnsureFormEV()
{
    if (!FormEV) FormEV = new TFormEV();
    return FormEV;
}

// ---- event file ---------------------------------------------------------------
QString EventFileFolder() { return FileDir.isEmpty() ? DataDir : FileDir; }

QString EventFilePath(const QString &name) { return QDir(EventFileFolder()).filePath(name); }

namespace {
// The buffer holds four event bytes per entry from offset 0, and from offset 1024 an eight-byte
// slot per entry whose first two bytes are the address, low byte first. Entry 2 has its event at 8
// to 11 and its address at 1040 and 1041; bytes 34 12 there give 0x1234.
TEventFileRecord BufferEntry(const TEventReadBuffer &buf, int i)
{
    TEventFileRecord r;
    for (int k = 0; k < 4; ++k) r.Event[k] = buf[i * 4 + k];
    r.Address = static_cast<std::uint16_t>(buf[1024 + i * 8] | (buf[1024 + i * 8 + 1] << 8));
    return r;
}

// Four bytes that are all 00 or all FF mark the end of the used entries. A mixture such as 00 00
// 00 FF is still an event.
bool EntryEnds(const TEventReadBuffer &buf, int i)
{
    bool zero = true, ff = true;
    for (int k = 0; k < 4; ++k) {
        zero = zero && buf[i * 4 + k] == 0;
        ff = ff && buf[i * 4 + k] == 0xFF;
    }
    return zero || ff;
}

// Pads with zeros up to the width but never cuts: 0xA with width 2 gives "0A".
QString Hex(unsigned v, int width = 1) { return QString::number(v, 16).toUpper().rightJustified(width, '0'); }
}  // namespace

// On failure the list is left empty, since it is cleared first and filled only after the whole
// file has been read.
bool ReadEventFile(const QString &path, TEventList &oldestFirst)
{
    oldestFirst.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) return false;
    // Whole records only: leftover bytes at the end of the file are ignored.
    const int n = static_cast<int>(data.size() / EventFileRecordSize);
    oldestFirst.reserve(n);
    for (int i = 0; i < n; ++i) {
        const auto *b = reinterpret_cast<const std::uint8_t *>(data.constData()) + i * EventFileRecordSize;
        TEventFileRecord r;
        for (int k = 0; k < 4; ++k) r.Event[k] = b[k];
        r.Address = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
        oldestFirst.append(r);
    }
    return true;
}

// Joins the buffer to the file by finding the buffer's oldest event among the last records. From
// that record on, the file is cut and the buffer's entries are put in its place, so events present
// in both are not doubled.
TStoreResult MergeEventBuffer(const QString &path, const TEventReadBuffer &buf, int *newCount, QString *error)
{
    if (EntryEnds(buf, 0)) return TStoreResult::NoEvents;
    // p is the index of the last used entry. If entries 0 to 2 are used and 3 is an end mark, p is
    // 2 and newCount becomes 3. With no end mark, entries 0 to 254 are taken.
    int p = 254;
    for (int i = 1; i <= 254; ++i)
        if (EntryEnds(buf, i)) {
            p = i - 1;
            break;
        }
    if (newCount) *newCount = p + 1;

    TEventList recs;
    // A missing file simply starts an empty history. One that exists but cannot be read stops the
    // merge, because writing on would replace the old history with the buffer alone.
    if (QFileInfo::exists(path) && !ReadEventFile(path, recs)) {
        if (error) *error = QFile(path).errorString();
        return TStoreResult::Failed;
    }
    const TEventFileRecord oldest = BufferEntry(buf, p);
    const int n = static_cast<int>(recs.size());
    // Looks back over at most p + 2 records and never at record 0, which in a file begun here is
    // the gap record. With n = 100 and p = 9, records 99 down to 89 are compared.
    const int lowest = std::max(1, n - (p + 2));
    int k = -1;
    for (int i = n - 1; i >= lowest; --i)
        if (recs[i] == oldest) {
            k = i;
            break;
        }
    if (k >= 0)
        recs.resize(k);
    else
        recs.append(TEventFileRecord());  // gap: events may be missing here
    // From the highest index down, which turns the buffer's order into the file's.
    for (int i = p; i >= 0; --i) recs.append(BufferEntry(buf, i));

    QByteArray out;
    out.reserve(recs.size() * EventFileRecordSize);
    for (const auto &r : recs) {
        out.append(reinterpret_cast<const char *>(r.Event), 4);
        // Low byte first, as ReadEventFile expects it.
        out.append(static_cast<char>(r.Address & 0xFF));
        out.append(static_cast<char>(r.Address >> 8));
    }
    // QSaveFile replaces the old file only on a successful commit, so a failed write leaves the
    // earlier history in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return TStoreResult::Failed;
    }
    return TStoreResult::Stored;
}

namespace {
const int kWidths[7] = {45, 48, 46, 608, 64, 64, 64};

// TColor has red in the lowest byte and blue in the third: yellow (255, 255, 0) becomes 0x00FFFF.
TColor ToTColor(const QColor &c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }
}  // namespace

// ---- window -------------------------------------------------------------------
TFormEV::TFormEV(QWidget *parent) : QWidget(parent)
{
    setObjectName("FormEV");
    const QStringList args = QCoreApplication::arguments();
    m_serviceColumns = args.size() > 1 && args.at(1) == "/serw";
    SGEV = new TStringGrid(this, 7, 55);
    SGEV->SetFixedCols(1);
    SGEV->SetFixedRows(1);
    SGEV->SetDefaultRowHeight(19);
    SGEV->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goRowSelect);
    SGEV->SetColor(clBlack);
    SGEV->SetFontName("Liberation Mono");
    SGEV->SetFontSize(9);
    SGEV->SetFontColor(clSilver);
    SGEV->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SGEV->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int c = 0; c < 7; ++c) SGEV->SetColWidths(c, kWidths[c]);
    // Without "/serw" only columns 0 to 3 show; all seven are filled.
    if (!m_serviceColumns)
        for (int c = 4; c < 7; ++c) SGEV->SetColWidths(c, -1);
    SGEV->OnDrawCell = [this](TObject *, int col, int row, const TRect &r, TGridDrawState st) { SGEVDrawCell(col, row, r, st); };
    SGEV->OnTopLeftChanged = [this](TObject *) { SGEVTopLeftChanged(); };
    // Mouse events of the cells arrive at the viewport and not at the grid, so the filter has to
    // sit there.
    SGEV->viewport()->installEventFilter(this);

    BitBtn1 = new QPushButton(this);
    BitBtn2 = new QPushButton(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(SGEV, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    lay->addLayout(row);

    // The position is restored under this title, and the destructor sets the same one before
    // saving. Keep the two alike; the title the user sees is set afterwards.
    setWindowTitle(Tekst(txt::EvCaptionPos));
    resize(900, 600);
    RestoreFormGridPos(this, SGEV, RegistryKey + "\\pos", PosColumns());
    setWindowTitle(Tekst(txt::EvAllEventsCaption));
    BitBtn1->setText(Tekst(txt::EvBtnSelect));
    BitBtn2->setText(Tekst(txt::EvBtnPrint));
}

TFormEV::~TFormEV()
{
    setWindowTitle(Tekst(txt::EvCaptionPos));
    SaveFormGridPos(this, SGEV, RegistryKey + "\\pos", PosColumns());
    // Cleared only if the global points to this very window.
    if (FormEV == this) FormEV = nullptr;
}

QString TFormEV::Cell(int col, int row) const
{
    if (col < 0 || col >= SGEV->ColCount() || row < 0 || row >= SGEV->RowCount()) return QString();
    return SGEV->Cells(col, row);
}

void TFormEV::SetCell(int col, int row, const QString &text)
{
    SGEV->SetCells(col, row, text);
}

// Never fewer than two rows: the headings and one row below them.
void TFormEV::SetRowCount(int rows) { SGEV->SetRowCount(std::max(2, rows)); }

// Only an empty buffer or a failure fills in message; after a successful store it is left
// untouched.
TStoreResult TFormEV::StoreEvents(const QString &name, const TEventReadBuffer &buf, QString *message)
{
    const QString folder = EventFileFolder();
    const QString path = EventFilePath(name);
    int count = 0;
    QString err;
    LogLine("ZDARZENIA: zapis do <" + path + ">");
    const TStoreResult r = MergeEventBuffer(path, buf, &count, &err);
    switch (r) {
    case TStoreResult::Stored:
        LogLine("ZDARZENIA: zapis OK. (" + QString::number(count - 1) + ")");
        break;
    case TStoreResult::NoEvents:
        LogLine("ZDARZENIA: brak zdarzeń w buforze - nie zapisano");
        if (message) *message = Tekst(txt::EvRingEmpty);
        break;
    case TStoreResult::Failed:
        LogLine("ZDARZENIA: błąd zapisu: " + err);
        if (message) *message = Tekst(txt::EvStoreFailed) + path + " (" + err + ")";
        break;
    }
    return r;
}

void TFormEV::LoadEventFile(const QString &name)
{
    const QString path = EventFilePath(name);
    AllEvents.clear();
    setWindowTitle(Tekst(txt::EvAllEventsCaption));
    // Rows left over from the previous file would otherwise stay visible, because FillRow skips
    // most columns of a row without an event.
    for (int r = 1; r < RowCount(); ++r)
        for (int c = 0; c < 7; ++c)  // column 0 too: no stale numbers on empty rows
            SGEV->SetCells(c, r, QString());
    // Skips a name that ends in "tmp.e" and one more character, so "xtmp.e5" leaves the list
    // empty.
    if (name.size() >= 6 && name.mid(name.size() - 6, 5) == "tmp.e") return;
    if (!QFileInfo::exists(path)) return;
    LogLine("ZDARZENIA: odczyt z <" + path + ">");
    TEventList recs;
    if (!ReadEventFile(path, recs)) return;
    LogLine("ZDARZENIA: " + QString::number(recs.size()) + " zdarzeń z pliku");
    AllEvents.reserve(recs.size());
    for (auto it = recs.crbegin(); it != recs.crend(); ++it) AllEvents.append(*it);
    // One row per event plus the headings, but at least 55: 54 events need 55 rows, 60 need 61.
    SetRowCount(AllEvents.size() >= 54 ? static_cast<int>(AllEvents.size()) + 1 : 55);
    LogLine("ZDARZENIA: odczyt OK, zdarzeń: " + QString::number(AllEvents.size()));
}

void TFormEV::FillRow(int r)
{
    const int n = static_cast<int>(AllEvents.size());
    // Column 4 comes from the read buffer and not from the file, so it is filled also for rows
    // past the end of the list. Row 1 reads the address at offset 1024; row 255 is the last one.
    if (r <= 255) {
        const unsigned a = EventReadBuffer[1024 + (r - 1) * 8] | (EventReadBuffer[1024 + (r - 1) * 8 + 1] << 8);
        QString s = Hex(a);
        if (s.size() < 4) s = "00" + s;
        SetCell(4, r, s);
    }
    if (r > n) return;
    const TEventFileRecord &rec = AllEvents[r - 1];
    QString s = Hex(rec.Address);
    if (s.size() == 2) s = "00" + s;
    s += ' ';
    for (int k = 0; k < 4; ++k) s += Hex(rec.Event[k], 2) + ' ';
    SetCell(5, r, s);
    const QString line = DecodeEventLine(rec);
    // The decoded line has fixed positions: date at 0, time at 6, the class letter at 12 and the
    // text from 13. A line of 14 characters or fewer leaves these columns as they are. Column 6
    // must be filled even when hidden, as SGEVTextColor takes the class from it.
    if (line.size() > 14) {
        SetCell(1, r, line.mid(0, 5));
        SetCell(2, r, line.mid(6, 5));
        SetCell(3, r, line.mid(13, 120));
        SetCell(6, r, line.mid(12, 1));
        SetCell(0, r, QString::number(r));
    }
}

void TFormEV::SGEVTopLeftChanged()
{
    const int n = static_cast<int>(AllEvents.size());
    SetRowCount(n >= 54 ? n + 1 : 55);
    const int top = SGEV->TopRow();
    const int visible = SGEV->VisibleRowCount() + 1;  // one partly visible row more
    // Only the rows in view are decoded, which keeps long histories quick to open. With the top
    // row 1 and 20 visible rows, rows 1 to 22 are filled.
    for (int r = top; r <= top + visible && r < RowCount(); ++r) FillRow(r);
    SetCell(1, 0, Tekst(txt::EvHdrDate));
    SetCell(2, 0, Tekst(txt::EvHdrTime));
    SetCell(3, 0, Tekst(txt::EvHdrEvents));
    SGEV->viewport()->update();
}

int TFormEV::NewestEventAddress()
{
    // AllEvents runs from the newest event, so the first one counts; -1 stands for an empty list
    // and cannot be mistaken for a 16-bit address.
    const int a = AllEvents.isEmpty() ? -1 : AllEvents.first().Address;
    LogLine("ZDARZENIA: adres z pliku: " + (a < 0 ? QString("-1") : Hex(static_cast<unsigned>(a))));
    return a;
}

double TFormEV::StoredEventValue(int n) const
{
    if (n < 0 || n >= AllEvents.size()) return 0;
    const auto &e = AllEvents[n].Event;
    // Low byte first, then taken as a signed number: FF FF FF FF gives -1. An index outside the
    // list gives 0.
    const std::uint32_t u = e[0] | (e[1] << 8) | (e[2] << 16) | (std::uint32_t(e[3]) << 24);
    return static_cast<double>(static_cast<std::int32_t>(u));
}

QColor TFormEV::ClassColor(const QString &classCell)
{
    if (classCell.isEmpty()) return QColor(Qt::lightGray);  // silver (the grid's text)
    switch (classCell.at(0).unicode()) {
    case 'A': return QColor(255, 0, 0);
    case 'C': return QColor(0, 255, 0);
    case 'F': return QColor(255, 255, 255);
    case 'O': return QColor(0, 255, 255);
    case 'T': return QColor(255, 255, 0);
    default: return QColor(192, 192, 192);
    }
}

QColor TFormEV::SGEVTextColor(int col, int row) const
{
    if (row == 0 || col == 0) return QColor(0, 0, 0);
    if (col == 3) return ClassColor(Cell(6, row));
    return QColor(192, 192, 192);
}

// A gap is recognised by its text in column 3, so the row must have been filled before.
bool TFormEV::SGEVIsGapRow(int row) const { return row > 0 && Cell(3, row) == Tekst(txt::EvGapLineText); }

void TFormEV::SGEVDrawCell(int col, int row, const TRect &rect, TGridDrawState state)
{
    TCanvas *cv = SGEV->Canvas();
    if (row == 0 || col == 0) {
        cv->Brush().SetColor(clBtnFace);
        cv->FillRect(rect);
        cv->Font().SetColor(clBlack);
        cv->TextOut(rect.Left + 2, rect.Top + 2, Cell(col, row));
        return;
    }
    if (SGEVIsGapRow(row)) {
        cv->Brush().SetColor(clBtnFace);
        // The lowest pixel line of a gap row is painted in every column and so runs across the
        // whole width. Column 3 stops its own background one pixel short to keep it.
        cv->FillRect(TRect{rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom});
    }
    if (col == 3) {
        cv->Brush().SetColor((state & gdSelected) ? clHighlight : clBlack);
        cv->FillRect(TRect{rect.Left, rect.Top, rect.Right, SGEVIsGapRow(row) ? rect.Bottom - 1 : rect.Bottom});
        cv->Font().SetColor(ToTColor(SGEVTextColor(col, row)));
        cv->TextOut(rect.Left + 2, rect.Top + 2, Cell(col, row));
    }
}

// Grid rows count from 1 and list entries from 0, hence the minus one. SelectRows, by contrast,
// takes grid rows.
int TFormEV::SelFirst() const { return SGEV->Selection().Top - 1; }

int TFormEV::SelLast() const { return SGEV->Selection().Bottom - 1; }

void TFormEV::SelectRows(int firstRow, int lastRow)
{
    SGEV->SetSelection(TGridRect{1, firstRow, SGEV->ColCount() - 1, lastRow});
}

bool TFormEV::eventFilter(QObject *o, QEvent *e)
{
    if (o == SGEV->viewport()) {
        if (e->type() == QEvent::MouseButtonPress)
            m_lastMouseDown = static_cast<QMouseEvent *>(e)->position().toPoint();
        if (e->type() == QEvent::MouseButtonDblClick) {
            int col = 0, row = 0;
            // Uses the position of the last press, and only the heading row reacts. The event
            // still goes on to the base class afterwards.
            if (SGEV->MouseToCell(m_lastMouseDown.x(), m_lastMouseDown.y(), col, row) && row == 0) SGEVDblClick(col);
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFormEV::SGEVDblClick(int col) { AutoSizeColumn(SGEV, col); }

void TFormEV::BitBtn1Click() { EnsureFormEventSort()->exec(); }

void TFormEV::BitBtn2Click()
{
    TFormDrukuj *d = EnsureFormDrukuj();
    // The selection is passed as indexes into AllEvents, so the list must be the one the grid was
    // filled from.
    d->SetList(AllEvents, SelFirst(), SelLast(), FileNameNoExt(DataFileName), windowTitle());
    d->exec();
}

void TFormEV::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Read again at every show, so events stored while the window was hidden appear. Loading
    // empties the cells, so the rows in view have to be filled right after it.
    LoadEventFile(EventFileName);
    SGEVTopLeftChanged();
}

void TFormEV::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A taller grid brings rows into view that have not been filled yet.
    SGEVTopLeftChanged();
}
