// Field bindings: a control or a grid cell bound to a field of the settings
// image (address, size, bits) through an encoding, with generic refresh
// (image -> control), store (control -> image, on a user's edit only) and
// the changed highlight (clChanged while the field's own bits differ from
// the reference image, else the control's normal colour).
//
// A page is written as a table:
//   TFieldBindings page;
//   page.Bind(CheckBox1, {Dl_Dt(has_komp).Addr, 1, 0x04});
//   page.Bind(SpinEdit1, {addr, 1}).Value(ReadBcd, WriteBcd);
//   page.BindCell(SG_we, 3, row, {addr + row, 1}).Text(ReadMs, WriteMs);
//   page.Refresh();
// Bind after the control's own handlers are assigned: the binding chains to
// them (they run after the store, as the class library ran them). Controls
// may outlive the page: its chained handlers then only run the old ones.
#pragma once
#include <memory>
#include <QPointer>
#include <vector>
#include "platform/MaskEdit.h"
#include "platform/PanelImage.h"
#include "platform/VclGrid.h"

// Address 1023: the current panel has no such variable.
constexpr int AbsentAddress = 1023;
// A variable's address as a field's: AbsentAddress for one the panel lacks (below 0).
constexpr int FieldAddress(int a) { return a < 0 ? AbsentAddress : a; }

struct TFieldSpec {
    int Address = AbsentAddress;
    int Size = 1;             // bytes
    std::uint32_t Mask = 0;   // bits of the little-endian value (first 4 bytes); 0: all bytes
    // A field of bytes that do not follow each other, in field order (see SpreadField).
    std::vector<int> Spread{};
    // The image address of the field's byte i.
    int ByteAddress(int i) const { return Spread.empty() ? Address + i : Spread.at(std::size_t(i)); }
};
// A field of the bytes at these addresses, in this order; absent when one of them is (below 0).
TFieldSpec SpreadField(const std::vector<int> &addresses);

using TFieldBytes = std::vector<std::uint8_t>;  // the field's bytes in image order

// The bytes a page's fields live in: the settings image, or another buffer of the device.
struct TImageBytes {
    std::uint8_t *Data = nullptr;
    int Size = 0;
    TImageBytes() = default;
    template <long long High>
    TImageBytes(CheckedRange<std::uint8_t, 0, High> *a) : Data(a ? a->data() : nullptr), Size(a ? int(a->size()) : 0) {}
    template <long long High>
    TImageBytes(const CheckedRange<std::uint8_t, 0, High> &a) : Data(const_cast<std::uint8_t *>(a.data())), Size(int(a.size())) {}
    explicit operator bool() const { return Data != nullptr; }
};
using TReadValue = std::function<int(const TFieldBytes &)>;
using TWriteValue = std::function<void(int, TFieldBytes &)>;
using TReadText = std::function<QString(const TFieldBytes &)>;
using TWriteText = std::function<void(const QString &, TFieldBytes &)>;

class TFieldBindings;

class TFieldBinding {
public:
    // Encodings; without them a value is the masked bits (shifted down) and a
    // text is that value in decimal.
    TFieldBinding &Value(TReadValue read, TWriteValue write);
    TFieldBinding &Text(TReadText read, TWriteText write);
    // Page rule run after every store through this binding.
    TFieldBinding &After(TNotifyEvent rule);
    // Page rule run when the control is left after a user's change through this binding
    // (controls only, not cells). A refresh that finds other bytes in the image or the
    // reference than the change left (a read, a file, an undo) forgets the change; what the
    // rule itself stores or shows is no user change.
    TFieldBinding &WhenLeftChanged(std::function<void(TFieldBinding &)> rule);
    bool ChangePending() const { return m_pending; }
    TFieldBinding &HideWhenAbsent(bool hide = true);
    TFieldBinding &NoHighlight(bool off = true);  // passwords, service codes
    // A cell the grid's own OnDrawCell paints (asking Changed() for its highlight).
    TFieldBinding &PaintedByGrid(bool on = true);
    // The changed highlight compares the texts the encoding reads from the two images (or the
    // texts `compare` reads, when given), not their bytes: a number's digits, not what its field
    // holds after the number's end.
    TFieldBinding &HighlightByText(TReadText compare = {});
    bool HighlightsByText() const { return m_byText; }
    QString ComparedText(TImageBytes img) const;  // what the highlight compares

    const TFieldSpec &Field() const { return m_field; }
    TFieldBindings &Page() const { return *m_owner; }  // the table holding the binding
    QWidget *Control() const { return m_widget; }
    int Col() const { return m_col; }  // a cell's place in its grid
    int Row() const { return m_row; }
    bool Highlights() const { return !m_noHighlight; }
    bool Absent() const { return m_field.Address == AbsentAddress; }
    bool Changed() const;  // own bits of the image differ from the reference
    void Refresh();        // image -> control, then highlight
    void Store();          // control -> image, then highlight and the page rule
    void Highlight();
    TColor NormalColor() const;

    // Field access (checked against the image size).
    TFieldBytes ReadBytes(TImageBytes img) const;
    int ReadInt(TImageBytes img) const;
    QString ReadString(TImageBytes img) const;
    int ReadInt() const;         // from the page's image
    QString ReadString() const;  // from the page's image
    void WriteInt(int v);
    void WriteString(const QString &s);

private:
    friend class TFieldBindings;
    enum Kind { kCheck, kRadio, kCombo, kSpin, kEdit, kMaskEdit, kCell, kButton };
    TFieldBinding(TFieldBindings *owner, Kind k, QWidget *w, TFieldSpec f);
    void Merge(const TFieldBytes &newBytes);
    void CheckBounds() const;
    void Left();
    TNotifyEvent *ExitSlot();
    void CellEdited(const TStringGrid *g);  // a store of the cell's editor, or its Esc
    // The bytes before the edit named by serial, at its first store.
    void SaveBeforeEdit(unsigned serial);
    void GiveBackEdit(unsigned serial);
    // The cell's edit (a masked edit's text Esc returns to) whose first store saved m_editBefore.
    unsigned m_editSerial = 0;
    bool m_editSaved = false;
    TFieldBytes m_editBefore;
    TFieldBindings *m_owner;
    Kind m_kind;
    QPointer<QWidget> m_widget;  // a control already gone is skipped
    TFieldSpec m_field;
    int m_col = 0, m_row = 0;
    int m_buttonValue = 0;  // the value a bound radio button stands for
    TReadValue m_readValue;
    TWriteValue m_writeValue;
    TReadText m_readText;
    TWriteText m_writeText;
    TNotifyEvent m_after;
    std::function<void(TFieldBinding &)> m_leftChanged;
    bool m_pending = false;                      // a user's change not yet left
    TFieldBytes m_pendingImage, m_pendingRef;    // the field's bytes as that change left them
    bool m_hideAbsent = false;
    bool m_noHighlight = false;
    bool m_paintedByGrid = false;
    bool m_byText = false;
    TReadText m_compareText;
    bool m_disabledByUs = false;
};

class TFieldBindings {
public:
    // The images default to PanelImage and PanelImageRef (ProgramImages); ref may be null
    // (images without a reference copy are never highlighted).
    explicit TFieldBindings(TPanelImage *image = ProgramImages.Image, TPanelImage *ref = ProgramImages.Ref);
    TFieldBindings(TImageBytes image, TImageBytes ref);
    TFieldBindings(const TFieldBindings &) = delete;
    TFieldBindings &operator=(const TFieldBindings &) = delete;

    TFieldBinding &Bind(TCheckBox *c, TFieldSpec f);
    TFieldBinding &Bind(TRadioGroup *c, TFieldSpec f);
    TFieldBinding &Bind(TComboBox *c, TFieldSpec f);
    TFieldBinding &Bind(TSpinEdit *c, TFieldSpec f);
    TFieldBinding &Bind(TEdit *c, TFieldSpec f);
    TFieldBinding &Bind(TMaskEdit *c, TFieldSpec f);
    // A radio button that stands for one value of the field: checked while the field holds
    // it, stores it when checked; every button of the field shares its highlight.
    TFieldBinding &Bind(TRadioButton *c, TFieldSpec f, int value);
    // A grid cell: drawn from the image at every paint, stored at every
    // keystroke of the in-place editor, highlighted when painted.
    TFieldBinding &BindCell(TStringGrid *g, int col, int row, TFieldSpec f);

    // Points the table at other bytes laid out alike (another device buffer of the same kind):
    // the controls stay bound; an edit or a change begun on the old bytes is forgotten.
    void SetImages(TImageBytes image, TImageBytes ref);

    void Refresh();
    void Highlight();
    TFieldBinding *Find(const QWidget *control);
    TFieldBinding *FindCell(const TStringGrid *g, int col, int row);
    // Every binding of the page, in the order bound.
    std::vector<TFieldBinding *> All() const;

    TImageBytes Image() const { return m_image; }
    TImageBytes Ref() const { return m_ref; }
    bool Refreshing() const { return m_refreshing; }
    std::weak_ptr<int> Alive() const { return m_alive; }

private:
    friend class TFieldBinding;
    TFieldBinding &Add(TFieldBinding::Kind k, QWidget *w, TFieldSpec f);
    void HookGrid(TStringGrid *g);
    TImageBytes m_image;
    TImageBytes m_ref;
    std::vector<std::unique_ptr<TFieldBinding>> m_list;
    std::vector<TStringGrid *> m_grids;
    bool m_refreshing = false;
    // Handlers chained into controls check it: a page gone leaves them inert.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
