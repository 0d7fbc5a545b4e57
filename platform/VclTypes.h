// Basic types of the widget layer: colours as BGR numbers, shift states,
// key codes, event handler types and a string list with change notice.
#pragma once
#include <cstdint>
#include <functional>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include "platform/T10Error.h"

// ---- colours: 0x00BBGGRR ---------------------------------------------------
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
// System colours, fixed to the usual desktop values.
constexpr TColor clBtnFace = 0xF0F0F0;
constexpr TColor clBtnShadow = 0xA0A0A0;
constexpr TColor clBtnHighlight = 0xFFFFFF;
constexpr TColor clBtnText = 0x000000;
constexpr TColor clWindow = 0xFFFFFF;
constexpr TColor clWindowText = 0x000000;
constexpr TColor clHighlight = 0xD77800;
constexpr TColor clHighlightText = 0xFFFFFF;
constexpr TColor clGrayText = 0x6D6D6D;
constexpr TColor clInfoBk = 0xE1FFFF;
constexpr TColor clInfoText = 0x000000;
// Light red (RGB 255,157,157): a value that differs from the device's copy.
constexpr TColor clChanged = 10329599;

inline QColor ToQColor(TColor c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}
inline TColor FromQColor(const QColor &q)
{
    return static_cast<TColor>(q.red()) | (static_cast<TColor>(q.green()) << 8) |
           (static_cast<TColor>(q.blue()) << 16);
}

// ---- input state -------------------------------------------------------------
enum TShiftFlag : unsigned {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = unsigned;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Key codes of OnKeyDown are Qt key codes; the usual names for them.
constexpr int VK_BACK = Qt::Key_Backspace;
constexpr int VK_TAB = Qt::Key_Tab;
constexpr int VK_RETURN = Qt::Key_Return;
constexpr int VK_ESCAPE = Qt::Key_Escape;
constexpr int VK_SPACE = Qt::Key_Space;
constexpr int VK_PRIOR = Qt::Key_PageUp;
constexpr int VK_NEXT = Qt::Key_PageDown;
constexpr int VK_END = Qt::Key_End;
constexpr int VK_HOME = Qt::Key_Home;
constexpr int VK_LEFT = Qt::Key_Left;
constexpr int VK_UP = Qt::Key_Up;
constexpr int VK_RIGHT = Qt::Key_Right;
constexpr int VK_DOWN = Qt::Key_Down;
constexpr int VK_INSERT = Qt::Key_Insert;
constexpr int VK_DELETE = Qt::Key_Delete;
constexpr int VK_APPS = Qt::Key_Menu;
constexpr int VK_F1 = Qt::Key_F1;
constexpr int VK_F2 = Qt::Key_F2;

// The character of a key press (Delphi's Char): assign 0 to drop the key,
// another character to type that one instead.
class TKeyChar {
public:
    TKeyChar() = default;
    TKeyChar(QChar c) : m_c(c.unicode()) {}
    TKeyChar(char c) : m_c(static_cast<unsigned char>(c)) {}
    TKeyChar(int c) : m_c(static_cast<char16_t>(c)) {}
    operator QChar() const { return QChar(m_c); }
    char16_t unicode() const { return m_c; }
    bool isNull() const { return m_c == 0; }
    TKeyChar toUpper() const { return QChar(m_c).toUpper(); }
    TKeyChar toLower() const { return QChar(m_c).toLower(); }
    friend bool operator==(TKeyChar a, TKeyChar b) { return a.m_c == b.m_c; }
    friend auto operator<=>(TKeyChar a, TKeyChar b) { return a.m_c <=> b.m_c; }

private:
    char16_t m_c = 0;
};
// A key that types a character (not a control key).
inline bool Printable(TKeyChar k) { return k.unicode() >= 32; }

// ---- handlers -----------------------------------------------------------------
// Sender is the control that raised the event, or nullptr when code calls a
// handler "with no sender".
using TObject = QObject;
using TNotifyEvent = std::function<void(TObject *Sender)>;
// Key is the typed character (8 Backspace, 13 Enter, 27 Esc); setting it to 0
// drops the key, changing it types the new character.
using TKeyPressEvent = std::function<void(TObject *Sender, TKeyChar &Key)>;
// Key is a Qt key code; setting it to 0 consumes the key.
using TKeyEvent = std::function<void(TObject *Sender, int &Key, TShiftState Shift)>;
using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject *Sender, TShiftState Shift, int X, int Y)>;

// ---- string list ----------------------------------------------------------------
// The list behind Items and Lines. Indexes are checked (ERangeError).
class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings &) = delete;
    TStrings &operator=(const TStrings &) = delete;

    int Count() const { return static_cast<int>(m_list.size()); }
    const QString &operator[](int i) const;
    QString Strings(int i) const { return (*this)[i]; }
    void Put(int i, const QString &s);
    int Add(const QString &s);
    void Insert(int i, const QString &s);
    void Delete(int i);
    void Clear();
    int IndexOf(const QString &s) const { return static_cast<int>(m_list.indexOf(s)); }
    void Assign(const TStrings &other) { SetList(other.m_list); }
    void AddStrings(const TStrings &other);
    // Lines joined by CR LF, as the class library's Text.
    QString Text() const;
    void SetText(const QString &text);  // CR LF, LF or CR separate lines
    const QStringList &List() const { return m_list; }
    void SetList(const QStringList &l);
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();

    std::function<void()> OnChange;  // after every change (once per update block)

private:
    void Changed();
    QStringList m_list;
    int m_updating = 0;
    bool m_pending = false;
};

TShiftState ShiftFromModifiers(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton);
TMouseButton MouseButtonFrom(Qt::MouseButton b);
