/*
 * Keeps the table of program users, moves it to and from one packed block in the settings, and
 * runs the dialog that edits it. LoadProgUsers starts from default users and replaces them only
 * when the stored block unpacks; SaveProgUsers packs and writes the table. Two flags carry the
 * result of a failed load over to saving and to the damage message. The dialog's handlers write
 * each edit straight into ProgUsers, so there is nothing to cancel, and done() saves on the way
 * out.
 */
#include "shell/UnitProgUser.h"
#include <cstring>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <QVBoxLayout>
#include "core/Teksty.h"
#include "core/Codepages.h"
#include "core/crcpack.h"
#include "core/Encodings.h"
#include "core/UnitConst.h"
#include "platform/T10Settings.h"
#include "platform/FormPos.h"
#include "platform/VclControls.h"
#include "shell/Unit1.h"

TFormProgUser *FormProgUser = nullptr;

namespace {
constexpr int PasswordMax = 16;
constexpr int NameMax = 24;
// Sets all 16 bits, including those for which UserRightText has no text.
constexpr std::uint16_t AllRights = 0xFFFF;
// Shown in place of a stored password: the widget never holds the real one.
const QString PasswordMask = QStringLiteral("********");

// Byte 0 is the length and the text starts at byte 1. The length is limited to maxLen, so a wrong
// length byte cannot read past the field: 200 in a password field still reads 16 bytes.
QString FromShort(const std::uint8_t *s, int maxLen)
{
    const int n = std::min<int>(s[0], maxLen);
    return Win1250ToQString(QByteArray(reinterpret_cast<const char *>(s + 1), n));
}

// The cut comes after the conversion because the limit counts Windows-1250 bytes. The field must
// have maxLen + 1 bytes; all are zeroed first so that a shorter text leaves no tail of the old
// one. "ab" in a 17-byte field gives 2, 'a', 'b' and 14 zeros.
void ToShort(std::uint8_t *s, int maxLen, const QString &text)
{
    const QByteArray b = QStringToWin1250(text).left(maxLen);
    std::memset(s, 0, size_t(maxLen + 1));
    s[0] = std::uint8_t(b.size());
    std::memcpy(s + 1, b.constData(), size_t(b.size()));
}

// Days since 30 December 1899 with the time of day as the fraction; noon on 31 December 1899 would
// be 1.5. Both times are labelled UTC so that the subtraction brings in no zone or daylight-saving
// shift.
double NowAsDays()
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime local(now.date(), now.time(), Qt::UTC);  // local wall clock, as the block keeps it
    return double(epoch.msecsTo(local)) / 86400000.0;
}

// The table is used from index 1. Slot 17 is cleared as well, although the stored block holds only
// users 1 to 16. User 1 is left with an empty name and password but all rights.
void ResetUsers()
{
    for (int n = 1; n <= 17; ++n) {
        std::memset(&ProgUsers[n], 0, sizeof(TProgUser));
    }
    ProgUsers[1].Rights = AllRights;
}
}

QString ProgUserPassword(int n) { return FromShort(ProgUsers[n].Password, PasswordMax); }
QString ProgUserName(int n) { return FromShort(ProgUsers[n].Name, NameMax); }
void SetProgUserPassword(int n, const QString &p) { ToShort(ProgUsers[n].Password, PasswordMax, p); }
void SetProgUserName(int n, const QString &s) { ToShort(ProgUsers[n].Name, NameMax, s); }

QString UserRightText(int bit)
{
    switch (bit) {
    case urCommPasswords: return Tekst(txt::urTxtCommPasswords);
    case urReadData: return Tekst(txt::urTxtRead);
    case urWriteData: return Tekst(txt::urTxtWrite);
    case urReadEvents: return Tekst(txt::urTxtEvents);
    case urTelephone: return Tekst(txt::urTxtTelephone);
    case urSaveFiles: return Tekst(txt::urTxtSave);
    case urPrint: return Tekst(txt::txWydruki).toLower();
    case urPortConfig: return Tekst(txt::urTxtConfig);
    default: return QStringLiteral(" ");
    }
}

// Users start at offset 4 with 44 bytes each: 17 for the password, 25 for the name, 2 for the
// rights. User 16 thus takes 664 to 707, and the time of saving takes 712 to 719. The step is
// sizeof(TProgUser), so changing that struct moves the users in the block and makes stored blocks
// unreadable.
QByteArray PackProgUsersBlock(double savedAt)
{
    QByteArray b(ProgUsersBlockSize, 0);
    for (int n = 1; n <= 16; ++n) {
        const TProgUser &u = ProgUsers[n];
        char *p = b.data() + 4 + (n - 1) * int(sizeof(TProgUser));
        std::memcpy(p, u.Password, 17);
        std::memcpy(p + 17, u.Name, 25);
        p[42] = char(u.Rights & 0xFF);
        p[43] = char(u.Rights >> 8);
    }
    // The double is taken as an integer and written lowest byte first, so the layout does not
    // depend on the machine's byte order.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &savedAt, 8);
    for (int i = 0; i < 8; ++i) b[712 + i] = char((bits >> (8 * i)) & 0xFF);
    // Packing comes last because it works in place on the finished block; bytes 0 to 3 and 708 to
    // 711 are still zero when it starts.
    PackRecord(reinterpret_cast<std::uint8_t *>(b.data()), ProgUsersBlockSize, UsersBlockKey());
    return b;
}

// The size check and UnpackRecord both come before ProgUsers is touched, so a refused block leaves
// the table as it was. Unpacking runs on a copy because it changes the bytes in place. The saved
// time is not read back.
bool UnpackProgUsersBlock(const QByteArray &block)
{
    if (block.size() != ProgUsersBlockSize) return false;
    QByteArray b = block;
    if (!UnpackRecord(reinterpret_cast<std::uint8_t *>(b.data()), ProgUsersBlockSize, UsersBlockKey()))
        return false;
    for (int n = 1; n <= 16; ++n) {
        TProgUser &u = ProgUsers[n];
        const char *p = b.constData() + 4 + (n - 1) * int(sizeof(TProgUser));
        std::memcpy(u.Password, p, 17);
        std::memcpy(u.Name, p + 17, 25);
        // A length byte above the field's capacity is cut to it, so a password length of 20
        // becomes 16.
        if (u.Password[0] > PasswordMax) u.Password[0] = PasswordMax;
        if (u.Name[0] > NameMax) u.Name[0] = NameMax;
        // The casts to an unsigned byte keep a low byte of 0x80 or more from being sign-extended
        // into the high rights bits.
        u.Rights = std::uint16_t(std::uint8_t(p[42]) | (std::uint8_t(p[43]) << 8));
    }
    return true;
}

namespace {
const QString kUsersValue = QStringLiteral("Data");
const QString kDamagedValue = QStringLiteral("DataDamaged");
// Set when a stored block fails to unpack; cleared by the next load or by a successful save.
bool g_blockDamaged = false;
// Whether the copy of the damaged block reached the disk. It has a meaning only while
// g_blockDamaged is true.
bool g_damagedCopyKept = false;
}

bool LoadProgUsers()
{
    ResetUsers();
    TRegistry r(RegistryKey);
    g_blockDamaged = false;
    // None stored: the first start, with the default users.
    if (!r.ValueExists(kUsersValue)) return false;
    if (UnpackProgUsersBlock(r.ReadBinary(kUsersValue))) return true;
    ResetUsers();
    g_blockDamaged = true;
    const QVariant stored = r.Read(kUsersValue);
    // The copy is written only when it differs from the one already kept, so repeated starts with
    // the same damaged block do not rewrite it. A different damaged block replaces the older copy.
    if (r.Read(kDamagedValue) != stored) r.Write(kDamagedValue, stored);
    g_damagedCopyKept = r.Sync();
    return false;
}

bool SaveProgUsers()
{
    if (g_blockDamaged && !g_damagedCopyKept) return false;
    const QByteArray b = PackProgUsersBlock(NowAsDays());
    TRegistry r(RegistryKey);
    r.WriteBinary(kUsersValue, b);
    // The damage flag is dropped only after Sync succeeds, so a failed save leaves the damage
    // message in force.
    if (!r.Sync()) return false;
    g_blockDamaged = false;
    return true;
}

bool ProgUsersBlockDamaged() { return g_blockDamaged; }

QString SettingsFileName() { return TRegistry(RegistryKey).FileName(); }

QString ProgUsersDamageText()
{
    if (!g_blockDamaged) return QString();
    return Tekst(txt::puBlokUszkodzony) + QLatin1Char('\r') + Tekst(txt::puObowiazujeDomyslny) + QLatin1Char('\r') +
           (g_damagedCopyKept ? Tekst(txt::puKopiaZachowana) + SettingsFileName() + QLatin1Char('.')
                              : Tekst(txt::puKopiaNiezachowana));
}

// ---------------------------------------------------------------------------
// users dialog

TFormProgUser::TFormProgUser(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormProgUser"));
    setWindowTitle(Tekst(txt::puTitle));
    auto *lay = new QHBoxLayout(this);
    auto *left = new QVBoxLayout();
    // Row 0 is the heading and rows 1 to 16 are the users, so a row number is used directly as the
    // index into ProgUsers.
    StringGrid1 = new QTableWidget(17, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setColumnWidth(0, 30);
    StringGrid1->setColumnWidth(1, 190);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each cell gets its item here because the handlers use item() without a null check.
    for (int r = 0; r < 17; ++r)
        for (int c = 0; c < 2; ++c) StringGrid1->setItem(r, c, new QTableWidgetItem());
    left->addWidget(StringGrid1);
    Label1 = new QLabel(Tekst(txt::puHaslo), this);
    left->addWidget(Label1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(PasswordMax);
    Edit1->installEventFilter(this);
    left->addWidget(Edit1);
    lay->addLayout(left);
    auto *right = new QVBoxLayout();
    GroupBox1 = new QGroupBox(Tekst(txt::puUprawnienia), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *gl = new QVBoxLayout(GroupBox1);
    for (int bit = 0; bit < 16; ++bit) {
        auto *cb = new QCheckBox(UserRightText(bit), GroupBox1);
        cb->setObjectName(QStringLiteral("CheckBox%1").arg(bit));
        cb->setProperty("Tag", bit);
        cb->setEnabled(false);
        // A bit without a text still gets a box, only hidden, so that the index in RightBoxes
        // stays equal to the bit number.
        if (UserRightText(bit) == QLatin1String(" ")) cb->hide();
        // clicked comes only from the user; setChecked does not emit it. Showing another user's
        // rights therefore cannot write them back.
        connect(cb, &QCheckBox::clicked, this, [this, bit](bool on) { RightBoxClick(bit, on); });
        gl->addWidget(cb);
        RightBoxes[size_t(bit)] = cb;
    }
    right->addWidget(GroupBox1);
    BitBtn1 = new QPushButton(Tekst(txt::puZamknij), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    right->addWidget(BitBtn1);
    lay->addLayout(right);

    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { StringGrid1SelectCell(col, row); });
    // itemChanged is also emitted when the code sets a text, font or flag. m_filling keeps those
    // changes from being taken for typed names.
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (!m_filling) StringGrid1SetEditText(it->column(), it->row(), it->text());
    });
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &t) { Edit1Change(t); });
    RestoreFormPos(this, RegistryKey + QStringLiteral("\\pos"));
}

// User 17 has the main user's powers too, although that slot is neither stored in the block nor
// shown in the grid.
bool TFormProgUser::MainUser() const { return CurrentUser == 1 || CurrentUser == 17; }

int TFormProgUser::CurrentRow() const { return StringGrid1->currentRow(); }

void TFormProgUser::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

// Fills the grid from ProgUsers and also tidies the table itself, so what is dropped here is gone
// from the next save. The first pass drops passwords of users without a visible name; the second
// drops the name and rights of users without a password. The order matters: a nameless user 5 with
// a password loses the password first, and so reaches the second pass, which clears the rights.
void TFormProgUser::FormShow()
{
    m_filling = true;
    StringGrid1->item(0, 1)->setText(Tekst(txt::puUzytkownik));
    for (int r = 1; r <= 16; ++r) {
        StringGrid1->item(r, 0)->setText(QString::number(r));
        // User 1 is exempt, so a blank name does not cost the main user the password.
        if (r >= 2 && !HasVisibleChars(ProgUserName(r))) {
            StringGrid1->item(r, 1)->setText(QString());
            SetProgUserPassword(r, QString());
        } else {
            StringGrid1->item(r, 1)->setText(ProgUserName(r));
        }
    }
    for (int r = 1; r <= 16; ++r) {
        if (ProgUserPassword(r).isEmpty()) {
            SetProgUserName(r, QString());
            ProgUsers[r].Rights = 0;
            StringGrid1->item(r, 1)->setText(QString());
        }
    }
    QFont bold = StringGrid1->font();
    bold.setBold(true);
    for (int c = 0; c < 2; ++c) {
        StringGrid1->item(1, c)->setFont(bold);
        StringGrid1->item(1, c)->setForeground(Qt::blue);
    }
    for (int r = 0; r < 17; ++r)
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem *it = StringGrid1->item(r, c);
            if (r == 0 || c == 0) {
                // Fixed cells: the heading and the numbers cannot be selected, so the
                // current row is always the user the rights boxes and Edit1 show.
                it->setFlags(Qt::NoItemFlags);
                it->setBackground(palette().button());
                // Row 1 keeps the blue set above, also for its number cell.
                if (r != 1) it->setForeground(palette().buttonText());
                continue;
            }
            Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (MainUser()) f |= Qt::ItemIsEditable;
            it->setFlags(f);
        }
    if (MainUser()) {
        StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
        // The second pass takes the rights from a user 1 without a password; here they come back.
        ProgUsers[1].Rights = AllRights;
    } else {
        StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    m_filling = false;
    StringGrid1->setCurrentCell(1, 1);
    StringGrid1->setFocus();
    // setCurrentCell emits no signal when the cell was already current, as on a second showing, so
    // the boxes and Edit1 are brought up to date by a direct call.
    StringGrid1SelectCell(1, 1);
}

// Brings the rights boxes and Edit1 in line with the row. It also writes: user 1 always gets all
// rights back, and a user without a visible name loses password and rights. The rights of user 1
// cannot be edited, so the main user cannot lock himself out.
void TFormProgUser::StringGrid1SelectCell(int col, int row)
{
    if (col != 1 || row < 1 || row > 16) return;
    if (row == 1) ProgUsers[1].Rights = AllRights;
    else if (!HasVisibleChars(ProgUserName(row))) {
        SetProgUserPassword(row, QString());
        ProgUsers[row].Rights = 0;
    }
    const std::uint16_t rights = ProgUsers[row].Rights;
    const bool editRights = MainUser() && row >= 2;
    GroupBox1->setEnabled(editRights);
    for (int bit = 0; bit < 16; ++bit) {
        // Box n follows bit n: rights of 0x0005 check boxes 0 and 2.
        RightBoxes[size_t(bit)]->setChecked((rights >> bit) & 1);
        RightBoxes[size_t(bit)]->setEnabled(editRights);
    }
    ApplyEditRule(row);
}

// A password can be typed only by the main user, for a user with a visible name and no password
// yet. A stored one is not edited; for users 2 to 16, clearing the name drops it, and after a new
// name the field opens again.
void TFormProgUser::ApplyEditRule(int row)
{
    m_editing = false;
    const QString pw = ProgUserPassword(row);
    const bool open = MainUser() && pw.isEmpty() && HasVisibleChars(ProgUserName(row));
    // setText does not emit textEdited, so the mask never reaches Edit1Change and cannot be stored
    // as a password.
    Edit1->setText(pw.isEmpty() ? QString() : PasswordMask);
    Edit1->setEnabled(open);
    Edit1->setReadOnly(!open);
    vcl::ApplyPasswordChar(Edit1, open ? QChar() : QLatin1Char('*'));
}

// A name typed here is cut to 16 characters, although the field has room for 24. Clearing the name
// of users 2 to 16 drops their password and rights at once; user 1 keeps both.
void TFormProgUser::StringGrid1SetEditText(int col, int row, const QString &value)
{
    if (!MainUser() || col != 1 || row < 1 || row > 16) return;
    SetProgUserName(row, value.left(16));
    if (value.size() > 16) {
        // Writing the cut text back would raise itemChanged and enter this method again.
        m_filling = true;
        StringGrid1->item(row, col)->setText(value.left(16));
        m_filling = false;
    }
    if (!HasVisibleChars(ProgUserName(row)) && row >= 2) {
        SetProgUserPassword(row, QString());
        ProgUsers[row].Rights = 0;
    }
    // Edit1 belongs to the current row only. A user who has just been named gets an open password
    // field without selecting the row again.
    if (row == CurrentRow()) ApplyEditRule(row);
}

// Each keystroke goes straight into the table, so a password still too short can stand there until
// Edit1Exit checks it.
void TFormProgUser::Edit1Change(const QString &text)
{
    const int row = CurrentRow();
    // Bound to textEdited: only what the user types arrives here.
    if (!Edit1->isEnabled() || row < 1 || row > 16) return;
    m_editing = true;
    SetProgUserPassword(row, text.left(PasswordMax));
}

void TFormProgUser::Edit1Enter() {}

// Ends the typing. An empty password is accepted as none; one of 1 or 2 characters is cleared and
// reported. Without typing, only the field's look is refreshed.
void TFormProgUser::Edit1Exit()
{
    const int row = CurrentRow();
    if (!m_editing || row < 1 || row > 16) {
        if (row >= 1 && row <= 16) ApplyEditRule(row);
        return;
    }
    const QString pw = ProgUserPassword(row);
    if (!pw.isEmpty() && pw.size() < LoginMinLength) {
        // A password that could never log in is refused.
        SetProgUserPassword(row, QString());
        // The password is already cleared here. If the message box takes the focus and Edit1Exit
        // runs again, it finds an empty password and gives no second message.
        T10Dlg::Message(Tekst(txt::puZaKrotkie), T10Dlg::Error, false);
    }
    ApplyEditRule(row);
}

bool TFormProgUser::eventFilter(QObject *o, QEvent *e)
{
    if (o == Edit1) {
        if (e->type() == QEvent::FocusIn) Edit1Enter();
        else if (e->type() == QEvent::FocusOut) Edit1Exit();
    }
    return QDialog::eventFilter(o, e);
}

void TFormProgUser::RightBoxClick(int bit, bool checked)
{
    const int row = CurrentRow();
    if (!MainUser() || row < 2 || row > 16) return;
    // Only the clicked bit changes: for bit 3 the masks are 0x0008 to set and 0xFFF7 to clear.
    if (checked)
        ProgUsers[row].Rights |= std::uint16_t(1u << bit);
    else
        ProgUsers[row].Rights &= std::uint16_t(~(1u << bit));
}

void TFormProgUser::FormClose()
{
    // Closing from the keyboard can leave the focus in Edit1. The length check then has to run
    // here, or a password that is too short would be saved.
    if (m_editing) Edit1Exit();
    // A failed save is reported but does not stop the closing; the edits stay in ProgUsers in
    // memory.
    if (!SaveProgUsers())
        T10Dlg::Message(Tekst(txt::hsNieZapisanoUst) + SettingsFileName() + QLatin1Char('.'), T10Dlg::Error, false);
    SaveFormPos(this, RegistryKey + QStringLiteral("\\pos"));
}

// accept and reject both end here, so Esc saves just as the button does.
void TFormProgUser::done(int r)
{
    FormClose();
    QDialog::done(r);
}
