/*
 * Ties controls and grid cells to fields of a panel's byte image, so that a user's change is
 * stored at once and a refresh shows the bytes again. Bind and BindCell create a binding and wrap
 * the control's handlers. From there Store goes through WriteInt or WriteString to Merge, which
 * changes the field's own bits; Refresh goes the other way through ReadBytes. The shared
 * m_refreshing flag keeps a refresh from being stored as an edit. Highlight compares the image
 * with a reference image to choose the colour.
 */
#include "platform/FieldBinding.h"
#include <algorithm>
#include <bit>
#include <QScopedValueRollback>

namespace {
// Gives the position of the lowest set bit: mask 0x30 gives 4. A zero mask is handled apart,
// because countr_zero would return 32 and a shift by that is undefined.
int Shift(std::uint32_t mask) { return mask ? std::countr_zero(mask) : 0; }
std::uint32_t ToInt(const TFieldBytes &b)
{
    // The lowest byte comes first: 34 12 reads as 0x1234. Bytes after the fourth do not take part.
    std::uint32_t v = 0;
    for (size_t i = 0; i < b.size() && i < 4; ++i) v |= static_cast<std::uint32_t>(b[i]) << (8 * i);
    return v;
}
int LeadingNumber(const QString &s)
{
    // Reads the number at the start and drops the rest: "12 min" gives 12. Text without digits
    // gives 0, and so does a number too long for long long; one that fits there but not in int is
    // clamped.
    const QString t = s.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) ++i;
    bool ok = false;
    const long long v = t.left(i).toLongLong(&ok);
    if (!ok) return 0;
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}

TFieldSpec SpreadField(const std::vector<int> &addresses)
{
    TFieldSpec f;
    f.Size = static_cast<int>(addresses.size());
    // With an empty list or a negative address the result keeps its default address and gets no
    // spread, though Size still tells how many addresses were given.
    if (addresses.empty() || std::any_of(addresses.begin(), addresses.end(), [](int a) { return a < 0; })) return f;
    f.Address = addresses.front();
    f.Spread = addresses;
    return f;
}

// ---- TFieldBinding -------------------------------------------------------------------------------
TFieldBinding::TFieldBinding(TFieldBindings *owner, Kind k, QWidget *w, TFieldSpec f)
    : m_owner(owner), m_kind(k), m_widget(w), m_field(f)
{
    if (!Absent()) CheckBounds();
}

void TFieldBinding::CheckBounds() const
{
    // The limit is the working image's size. The reference image may have another size, which is
    // why ReadBytes checks each address again.
    const long long size = m_owner->m_image.Size;
    if (!m_field.Spread.empty()) {
        if (m_field.Size != static_cast<int>(m_field.Spread.size()))
            RaiseRangeError("field size", m_field.Size, static_cast<long long>(m_field.Spread.size()),
                            static_cast<long long>(m_field.Spread.size()));
        for (int a : m_field.Spread)
            if (a < 0 || a >= size) RaiseRangeError("field address", a, 0, size - 1);
        return;
    }
    // The sum is made in long long, so a large address cannot overflow int and slip past the
    // comparison.
    if (m_field.Size < 1 || m_field.Address < 0 || m_field.Address + static_cast<long long>(m_field.Size) > size)
        RaiseRangeError("field address", m_field.Address, 0, size - m_field.Size);
}

TFieldBinding &TFieldBinding::Value(TReadValue read, TWriteValue write)
{
    // Either function may be empty; ReadInt or WriteInt then falls back to the plain number under
    // the mask.
    m_readValue = std::move(read);
    m_writeValue = std::move(write);
    return *this;
}

TFieldBinding &TFieldBinding::Text(TReadText read, TWriteText write)
{
    m_readText = std::move(read);
    m_writeText = std::move(write);
    return *this;
}

TFieldBinding &TFieldBinding::After(TNotifyEvent rule)
{
    m_after = std::move(rule);
    return *this;
}

TFieldBinding &TFieldBinding::WhenLeftChanged(std::function<void(TFieldBinding &)> rule)
{
    m_leftChanged = std::move(rule);
    // Hooks the rule into the control's exit event and keeps the handler that was there, which
    // runs after it. A cell has no such slot, so for a cell the rule is kept but nothing is
    // hooked.
    TNotifyEvent *slot = ExitSlot();
    if (!slot) return *this;
    TNotifyEvent prev = *slot;
    // The control can outlive the table of bindings. The token is tested before this binding is
    // touched, and the earlier handler still runs when the table is gone.
    std::weak_ptr<int> alive = m_owner->Alive();
    *slot = [this, prev, alive](TObject *s) {
        if (!alive.expired()) Left();
        if (prev) prev(s);
    };
    return *this;
}

TNotifyEvent *TFieldBinding::ExitSlot()
{
    if (!m_widget) return nullptr;
    switch (m_kind) {
    case kCheck: return &static_cast<TCheckBox *>(m_widget.data())->OnExit;
    case kRadio: return &static_cast<TRadioGroup *>(m_widget.data())->OnExit;
    case kCombo: return &static_cast<TComboBox *>(m_widget.data())->OnExit;
    case kSpin: return &static_cast<TSpinEdit *>(m_widget.data())->OnExit;
    case kEdit: return &static_cast<TEdit *>(m_widget.data())->OnExit;
    case kMaskEdit: return &static_cast<TMaskEdit *>(m_widget.data())->OnExit;
    case kButton: return &static_cast<TRadioButton *>(m_widget.data())->OnExit;
    case kCell: return nullptr;
    }
    return nullptr;
}

void TFieldBinding::Left()
{
    if (!m_pending) return;
    // Cleared before the rule runs, so a second exit event caused by the rule itself does not
    // start it again.
    m_pending = false;
    if (!m_leftChanged || Absent() || !m_widget) return;
    // The rule's own stores and refreshes are not the user's.
    const QScopedValueRollback<bool> rule(m_owner->m_refreshing, true);
    m_leftChanged(*this);
}

TFieldBinding &TFieldBinding::HideWhenAbsent(bool hide)
{
    m_hideAbsent = hide;
    return *this;
}

TFieldBinding &TFieldBinding::NoHighlight(bool off)
{
    m_noHighlight = off;
    return *this;
}

TFieldBinding &TFieldBinding::PaintedByGrid(bool on)
{
    m_paintedByGrid = on;
    return *this;
}

TFieldBinding &TFieldBinding::HighlightByText(TReadText compare)
{
    m_byText = true;
    m_compareText = std::move(compare);
    return *this;
}

QString TFieldBinding::ComparedText(TImageBytes img) const
{
    // Without a compare function the displayed text is compared, so different bytes that read the
    // same do not count as a change.
    return m_compareText ? m_compareText(ReadBytes(img)) : ReadString(img);
}

TFieldBytes TFieldBinding::ReadBytes(TImageBytes img) const
{
    CheckBounds();
    TFieldBytes b(static_cast<size_t>(m_field.Size));
    for (int i = 0; i < m_field.Size; ++i) {
        const int a = m_field.ByteAddress(i);
        // CheckBounds has measured the working image; this guards a read from the other one when
        // it is shorter.
        if (a >= img.Size) RaiseRangeError("field address", a, 0, img.Size - 1);
        b[static_cast<size_t>(i)] = img.Data[a];
    }
    return b;
}

int TFieldBinding::ReadInt(TImageBytes img) const
{
    const TFieldBytes b = ReadBytes(img);
    // A custom reader gets the whole bytes and the mask is not applied for it. Otherwise mask 0x30
    // on byte 0x25 leaves 0x20, which is shifted down to 2.
    if (m_readValue) return m_readValue(b);
    const std::uint32_t v = ToInt(b);
    return static_cast<int>(m_field.Mask ? (v & m_field.Mask) >> Shift(m_field.Mask) : v);
}

QString TFieldBinding::ReadString(TImageBytes img) const
{
    if (m_readText) return m_readText(ReadBytes(img));
    return QString::number(ReadInt(img));
}

int TFieldBinding::ReadInt() const { return ReadInt(m_owner->m_image); }
QString TFieldBinding::ReadString() const { return ReadString(m_owner->m_image); }

void TFieldBinding::Merge(const TFieldBytes &nb)
{
    const TImageBytes img = m_owner->Image();
    CheckBounds();
    // If nb is shorter than the field, the remaining bytes of the image stay as they are.
    for (int i = 0; i < m_field.Size && i < static_cast<int>(nb.size()); ++i) {
        std::uint8_t &dst = img.Data[m_field.ByteAddress(i)];
        if (m_field.Mask == 0) {
            dst = nb[static_cast<size_t>(i)];
        } else if (i < 4) {
            // Takes the part of the mask that belongs to byte i: for mask 0x0F00, byte 0 gets 00
            // and byte 1 gets 0F. With 0F, an old A5 and a new 3C give AC. Under a mask, bytes
            // from the fifth on are left alone.
            const auto mb = static_cast<std::uint8_t>((m_field.Mask >> (8 * i)) & 0xFF);
            dst = static_cast<std::uint8_t>((dst & ~mb) | (nb[static_cast<size_t>(i)] & mb));
        }
    }
}

void TFieldBinding::WriteInt(int v)
{
    // Starts from the present bytes, so that a custom writer can change part of them and leave the
    // rest.
    TFieldBytes b = ReadBytes(m_owner->Image());
    if (m_writeValue) {
        m_writeValue(v, b);
    } else {
        const std::uint32_t old = ToInt(b);
        // The value is shifted to the mask and cut to it: 2 under mask 0x30 turns CF into EF,
        // while 5 does not fit and is stored as 1. Without a mask the cut comes from the field's
        // size, so 300 in one byte becomes 44.
        const std::uint32_t nv = m_field.Mask
                                     ? (old & ~m_field.Mask) |
                                           ((static_cast<std::uint32_t>(v) << Shift(m_field.Mask)) & m_field.Mask)
                                     : static_cast<std::uint32_t>(v);
        for (size_t i = 0; i < b.size() && i < 4; ++i) b[i] = static_cast<std::uint8_t>(nv >> (8 * i));
    }
    Merge(b);
}

void TFieldBinding::WriteString(const QString &s)
{
    if (m_writeText) {
        TFieldBytes b = ReadBytes(m_owner->Image());
        m_writeText(s, b);
        Merge(b);
    } else {
        // Without a custom writer the text counts as a number, and text that does not start with
        // one stores 0.
        WriteInt(LeadingNumber(s));
    }
}

bool TFieldBinding::Changed() const
{
    // With no reference image there is nothing to differ from, so nothing is marked as changed.
    if (Absent() || !m_owner->Ref()) return false;
    if (m_byText) return ComparedText(m_owner->Image()) != ComparedText(m_owner->Ref());
    const TFieldBytes a = ReadBytes(m_owner->Image()), b = ReadBytes(m_owner->Ref());
    if (m_field.Mask == 0) return a != b;
    // Compares the bits under the mask, so a change in a neighbouring field of the same byte does
    // not colour this control.
    return (ToInt(a) & m_field.Mask) != (ToInt(b) & m_field.Mask);
}

TColor TFieldBinding::NormalColor() const
{
    return m_kind == kCheck || m_kind == kRadio || m_kind == kButton ? clBtnFace : clWindow;
}

void TFieldBinding::Highlight()
{
    if (!m_widget) return;
    const TColor c = !m_noHighlight && Changed() ? clChanged : NormalColor();
    switch (m_kind) {
    case kCheck: static_cast<TCheckBox *>(m_widget.data())->SetColor(c); break;
    case kRadio: static_cast<TRadioGroup *>(m_widget.data())->SetColor(c); break;
    case kCombo: static_cast<TComboBox *>(m_widget.data())->SetColor(c); break;
    case kSpin: static_cast<TSpinEdit *>(m_widget.data())->SetColor(c); break;
    case kEdit: static_cast<TEdit *>(m_widget.data())->SetColor(c); break;
    case kMaskEdit: static_cast<TMaskEdit *>(m_widget.data())->SetColor(c); break;
    case kButton: static_cast<TRadioButton *>(m_widget.data())->SetColor(c); break;
    case kCell: {
        auto *g = static_cast<TStringGrid *>(m_widget.data());
        // A cell has no colour of its own to set; it is repainted and the draw handler installed
        // by HookGrid picks the colour.
        g->viewport()->update(g->CellRect(m_col, m_row).ToQRect());
        break;
    }
    }
}

void TFieldBinding::Refresh()
{
    if (!m_widget) return;
    // A change is pending only while the field holds what the user's edit left.
    if (m_pending && (Absent() || ReadBytes(m_owner->Image()) != m_pendingImage ||
                      (m_owner->Ref() && ReadBytes(m_owner->Ref()) != m_pendingRef)))
        m_pending = false;
    // Setting the control from the image is no user change: nothing chained to it stores.
    const QScopedValueRollback<bool> showing(m_owner->m_refreshing, true);
    if (Absent()) {
        // Never read nor written; the control cannot be used.
        if (m_kind != kCell) {
            m_widget->setEnabled(false);
            if (m_hideAbsent) m_widget->hide();
            // Remembers that the control was disabled here. A control disabled for another reason
            // is not enabled again by the next refresh.
            m_disabledByUs = true;
        } else {
            static_cast<TStringGrid *>(m_widget.data())->SetCells(m_col, m_row, QString());
        }
        return;
    }
    if (m_disabledByUs) {  // the variable exists again (another panel)
        m_widget->setEnabled(true);
        if (m_hideAbsent) m_widget->show();
        m_disabledByUs = false;
    }
    const TImageBytes img = m_owner->Image();
    switch (m_kind) {
    case kCheck: {
        bool on;
        // Without a custom reader one set bit under the mask is enough: mask 0x06 with byte 0x02
        // shows as checked.
        if (m_readValue)
            on = m_readValue(ReadBytes(img)) != 0;
        else
            on = m_field.Mask ? (ToInt(ReadBytes(img)) & m_field.Mask) != 0 : ToInt(ReadBytes(img)) != 0;
        static_cast<TCheckBox *>(m_widget.data())->SetChecked(on);
        break;
    }
    case kRadio: {
        auto *r = static_cast<TRadioGroup *>(m_widget.data());
        const int v = ReadInt(img);
        // A value with no matching item shows as no choice. The image keeps that value, since
        // Store does nothing for an index below 0.
        r->SetItemIndex(v >= 0 && v < r->Items().Count() ? v : -1);
        break;
    }
    case kCombo: {
        auto *c = static_cast<TComboBox *>(m_widget.data());
        const int v = ReadInt(img);
        c->SetItemIndex(v >= 0 && v < c->Items().Count() ? v : -1);
        break;
    }
    case kSpin: static_cast<TSpinEdit *>(m_widget.data())->SetValue(ReadInt(img)); break;
    case kEdit: static_cast<TEdit *>(m_widget.data())->SetText(ReadString(img)); break;
    case kMaskEdit: static_cast<TMaskEdit *>(m_widget.data())->SetText(ReadString(img)); break;
    case kCell: static_cast<TStringGrid *>(m_widget.data())->SetCells(m_col, m_row, ReadString(img)); break;
    case kButton: {
        auto *b = static_cast<TRadioButton *>(m_widget.data());
        // Qt does not let the checked button of an exclusive group be unchecked directly, so there
        // the button is cleared by checking another one. Outside such a group it is unchecked
        // here.
        if (ReadInt(img) == m_buttonValue) b->SetChecked(true);
        else if (b->Checked() && !b->autoExclusive()) b->SetChecked(false);
        break;
    }
    }
    Highlight();
}

void TFieldBinding::Store()
{
    if (Absent() || !m_widget) return;
    switch (m_kind) {
    case kCheck: {
        const bool on = static_cast<TCheckBox *>(m_widget.data())->Checked();
        // A check box with a mask sets or clears the whole mask. WriteInt(1) would set just its
        // lowest bit: for mask 0x06 it would leave 0x02 instead of 0x06.
        if (m_writeValue || m_field.Mask == 0) {
            WriteInt(on ? 1 : 0);
        } else {
            TFieldBytes b = ReadBytes(m_owner->Image());
            const std::uint32_t v = on ? ToInt(b) | m_field.Mask : ToInt(b) & ~m_field.Mask;
            for (size_t i = 0; i < b.size() && i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
            Merge(b);
        }
        break;
    }
    case kRadio: {
        const int i = static_cast<TRadioGroup *>(m_widget.data())->ItemIndex();
        if (i < 0) return;
        WriteInt(i);
        break;
    }
    case kCombo: {
        const int i = static_cast<TComboBox *>(m_widget.data())->ItemIndex();
        if (i < 0) return;
        WriteInt(i);
        break;
    }
    case kSpin: WriteInt(static_cast<TSpinEdit *>(m_widget.data())->Value()); break;
    case kEdit: WriteString(static_cast<TEdit *>(m_widget.data())->Text()); break;
    case kMaskEdit: {
        auto *e = static_cast<TMaskEdit *>(m_widget.data());
        // The edit's serial names the text Esc returns to.
        if (e->Resetting()) {
            GiveBackEdit(e->ResetSerial());
            return;
        }
        // Must come before the write, as it keeps the bytes that Esc has to bring back.
        SaveBeforeEdit(e->ResetSerial());
        WriteString(e->Text());
        break;
    }
    case kCell: WriteString(static_cast<TStringGrid *>(m_widget.data())->Cells(m_col, m_row)); break;
    case kButton:
        // A button that has lost its check stores nothing; the value comes from the one now
        // checked.
        if (!static_cast<TRadioButton *>(m_widget.data())->Checked()) return;
        WriteInt(m_buttonValue);
        // The other buttons on the same address and mask show the same field, so their colours
        // have to be worked out again too.
        for (auto &o : m_owner->m_list)
            if (o.get() != this && o->m_kind == kButton && o->m_field.Address == m_field.Address && o->m_field.Mask == m_field.Mask)
                o->Highlight();
        break;
    }
    Highlight();
    if (m_after) m_after(m_widget);
    if (m_leftChanged) {
        // The bytes of both images are kept beside the flag. Refresh compares them and drops the
        // pending rule if the field or its reference has changed since this store.
        m_pending = true;
        m_pendingImage = ReadBytes(m_owner->Image());
        m_pendingRef = m_owner->Ref() ? ReadBytes(m_owner->Ref()) : TFieldBytes();
    }
}

void TFieldBinding::CellEdited(const TStringGrid *g)
{
    if (Absent() || !m_widget) return;
    if (g->EditUndoing()) {
        GiveBackEdit(g->EditSerial());
        return;
    }
    SaveBeforeEdit(g->EditSerial());
    Store();
}

void TFieldBinding::SaveBeforeEdit(unsigned serial)
{
    // One edit stores at each keystroke under the same serial. Only the first of these stores
    // saves the bytes, so Esc goes back to the state before the edit and not to the last
    // keystroke.
    if (m_editSaved && m_editSerial == serial) return;
    m_editSerial = serial;
    m_editSaved = true;
    m_editBefore = ReadBytes(m_owner->Image());
}

// Esc: the field gets back its bytes from before the edit's first store, whatever the text
// Esc returns to reads as; without such a store, nothing.
void TFieldBinding::GiveBackEdit(unsigned serial)
{
    if (!m_editSaved || m_editSerial != serial) return;
    // The saved bytes serve once; another Esc under the same serial then changes nothing.
    m_editSaved = false;
    // The user's change is undone, so leaving the control must not run the rule for it.
    m_pending = false;
    Merge(m_editBefore);
    // A cell shows the page's own text for its bytes again, not the text its editor was given
    // (digits in another form), whatever leaves it afterwards.
    if (m_kind == kCell && m_widget && !Absent()) {
        auto *g = static_cast<TStringGrid *>(m_widget.data());
        const QString own = ReadString(m_owner->Image());
        if (g->Cells(m_col, m_row) != own) g->SetCells(m_col, m_row, own);
    }
    Highlight();
    if (m_after) m_after(m_widget);
}

// ---- TFieldBindings ------------------------------------------------------------------------------------
TFieldBindings::TFieldBindings(TPanelImage *image, TPanelImage *ref) : m_image(image), m_ref(ref) {}
TFieldBindings::TFieldBindings(TImageBytes image, TImageBytes ref) : m_image(image), m_ref(ref) {}

TFieldBinding &TFieldBindings::Add(TFieldBinding::Kind k, QWidget *w, TFieldSpec f)
{
    // The handlers keep plain pointers to the binding, so it is allocated by itself and stays in
    // place when the list grows. If the constructor raises a range error, the list is unchanged
    // and the control has not been hooked yet.
    m_list.push_back(std::unique_ptr<TFieldBinding>(new TFieldBinding(this, k, w, f)));
    return *m_list.back();
}

namespace {
// The binding's store runs first, on user changes only; the control's own
// handler runs after it in every case.
template <class C>
void Chain(TFieldBindings *page, TFieldBinding *b, C *c, TNotifyEvent &slot)
{
    TNotifyEvent prev = slot;
    std::weak_ptr<int> alive = page->Alive();
    slot = [page, b, prev, alive](TObject *s) {
        // The token is tested first, because page and b may be used only while the table exists.
        if (!alive.expired() && !page->Refreshing()) b->Store();
        if (prev) prev(s);
    };
    (void)c;
}
}

TFieldBinding &TFieldBindings::Bind(TCheckBox *c, TFieldSpec f)
{
    TFieldBinding &b = Add(TFieldBinding::kCheck, c, f);
    Chain(this, &b, c, c->OnClick);
    return b;
}

TFieldBinding &TFieldBindings::Bind(TRadioGroup *c, TFieldSpec f)
{
    TFieldBinding &b = Add(TFieldBinding::kRadio, c, f);
    Chain(this, &b, c, c->OnClick);
    return b;
}

TFieldBinding &TFieldBindings::Bind(TComboBox *c, TFieldSpec f)
{
    TFieldBinding &b = Add(TFieldBinding::kCombo, c, f);
    Chain(this, &b, c, c->OnChange);
    return b;
}

TFieldBinding &TFieldBindings::Bind(TSpinEdit *c, TFieldSpec f)
{
    TFieldBinding &b = Add(TFieldBinding::kSpin, c, f);
    Chain(this, &b, c, c->OnChange);
    return b;
}

TFieldBinding &TFieldBindings::Bind(TEdit *c, TFieldSpec f)
{
    TFieldBinding &b = Add(TFieldBinding::kEdit, c, f);
    Chain(this, &b, c, c->OnChange);
    return b;
}

TFieldBinding &TFieldBindings::Bind(TMaskEdit *c, TFieldSpec f)
{
    TFieldBinding &b = Add(TFieldBinding::kMaskEdit, c, f);
    Chain(this, &b, c, c->OnChange);
    return b;
}

TFieldBinding &TFieldBindings::Bind(TRadioButton *c, TFieldSpec f, int value)
{
    TFieldBinding &b = Add(TFieldBinding::kButton, c, f);
    // Set before a click can reach Store, which writes this value when the button is checked.
    b.m_buttonValue = value;
    Chain(this, &b, c, c->OnClick);
    return b;
}

TFieldBinding &TFieldBindings::BindCell(TStringGrid *g, int col, int row, TFieldSpec f)
{
    (void)g->Cells(col, row);  // checks the cell
    TFieldBinding &b = Add(TFieldBinding::kCell, g, f);
    b.m_col = col;
    b.m_row = row;
    HookGrid(g);
    return b;
}

void TFieldBindings::HookGrid(TStringGrid *g)
{
    // A grid is hooked once however many of its cells are bound; a second wrapping would make the
    // handlers call themselves through the chain.
    if (std::find(m_grids.begin(), m_grids.end(), g) != m_grids.end()) return;
    m_grids.push_back(g);
    std::weak_ptr<int> alive = m_alive;
    // The handler found here goes on painting the unbound cells. A handler assigned to the grid
    // later replaces the hook, so the page's own handlers belong before the first BindCell.
    auto prevDraw = g->OnDrawCell;
    g->OnDrawCell = [this, g, prevDraw, alive](TObject *s, int c, int r, const TRect &rect, TGridDrawState st) {
        TFieldBinding *b = alive.expired() ? nullptr : FindCell(g, c, r);
        if (!b || b->m_paintedByGrid) {
            if (prevDraw) prevDraw(s, c, r, rect, st);
            return;
        }
        // A bound cell follows the image at every paint.
        TCanvas *cv = g->Canvas();
        cv->Brush().SetStyle(bsSolid);
        cv->Brush().SetColor(!b->m_noHighlight && b->Changed() ? clChanged : clWindow);
        cv->Font().SetColor(clWindowText);
        cv->FillRect(rect);
        if (!b->Absent()) cv->TextOut(rect.Left + 2, rect.Top + 2, b->ReadString(m_image));
    };
    auto prevSet = g->OnSetEditText;
    g->OnSetEditText = [this, g, prevSet, alive](TObject *s, int c, int r, const QString &v) {
        // For a bound cell the edit ends in the binding and the earlier handler is not called; it
        // gets the edits of unbound cells.
        if (TFieldBinding *b = alive.expired() ? nullptr : FindCell(g, c, r)) {
            // The editor's text is the cell's (a caller without the editor passes it too).
            if (g->Cells(c, r) != v) g->SetCells(c, r, v);
            b->CellEdited(g);
        }
        else if (prevSet)
            prevSet(s, c, r, v);
    };
    auto prevGet = g->OnGetEditText;
    g->OnGetEditText = [this, g, prevGet, alive](TObject *s, int c, int r, QString &v) {
        if (TFieldBinding *b = alive.expired() ? nullptr : FindCell(g, c, r); b && !b->Absent())
            v = b->ReadString(m_image);
        // Unlike the edit handler above, the earlier handler runs for bound cells too, and last,
        // so it can still reshape the text taken from the image.
        if (prevGet) prevGet(s, c, r, v);
    };
}

void TFieldBindings::SetImages(TImageBytes image, TImageBytes ref)
{
    // Giving the same images again keeps the Esc and pending records, so an edit under way is not
    // disturbed.
    if (image.Data == m_image.Data && image.Size == m_image.Size && ref.Data == m_ref.Data && ref.Size == m_ref.Size)
        return;
    const TImageBytes oldImage = m_image, oldRef = m_ref;
    // The new images are put in place before the check, because CheckBounds takes its limit from
    // m_image.
    m_image = image;
    m_ref = ref;
    try {
        for (auto &b : m_list)
            if (!b->Absent()) b->CheckBounds();
    } catch (...) {
        m_image = oldImage;  // bytes too few for a field: the table keeps its own
        m_ref = oldRef;
        throw;
    }
    // Esc and the pending record hold bytes of the old image.
    for (auto &b : m_list) {
        b->m_editSaved = false;
        b->m_pending = false;
    }
}

void TFieldBindings::Refresh()
{
    // The flag is held for the whole pass, so a handler that touches another bound control
    // meanwhile does not store it either.
    const QScopedValueRollback<bool> showing(m_refreshing, true);
    for (auto &b : m_list) b->Refresh();
}

void TFieldBindings::Highlight()
{
    for (auto &b : m_list) b->Highlight();
}

TFieldBinding *TFieldBindings::Find(const QWidget *control)
{
    // Cells are passed over because many of them share one grid; they are found by position
    // through FindCell. For a control bound more than once the first binding is returned.
    for (auto &b : m_list)
        if (b->m_widget == control && b->m_kind != TFieldBinding::kCell) return b.get();
    return nullptr;
}

std::vector<TFieldBinding *> TFieldBindings::All() const
{
    // The pointers stay owned by the table and are valid no longer than it is.
    std::vector<TFieldBinding *> all;
    for (const auto &b : m_list) all.push_back(b.get());
    return all;
}

TFieldBinding *TFieldBindings::FindCell(const TStringGrid *g, int col, int row)
{
    // A plain search through the list, run for every cell painted or edited in a hooked grid. If a
    // cell was bound twice, the earlier binding answers.
    for (auto &b : m_list)
        if (b->m_kind == TFieldBinding::kCell && b->m_widget == g && b->m_col == col && b->m_row == row) return b.get();
    return nullptr;
}
