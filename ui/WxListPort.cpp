/*
 * Backs a list control with a deque of records that the port owns. Each record holds the caller's
 * data pointer, base and composed image, state bits, and either stored column texts or a flag
 * saying the texts come from the provider. A virtual control reads its rows from the port; a plain
 * one gets each row inserted with the record's address as item data. While updates are locked,
 * appends below a long list's visible part are held, and the control's count catches up at the
 * unlock or on a timer. Cleared long lists go to a drop queue that is freed in timed slices.
 */
#include "ui/WxListPort.h"

#include <unordered_map>
#include <utility>

#include <wx/imaglist.h>

#include "base/ReadableText.h"

namespace ui {

using platform::ListItem;

namespace {

// A slice of dropped records ends after this long; the clock is read every
// kFreedBetweenLooks of them.
constexpr std::chrono::milliseconds kDropSliceTime(5);
// FreeDroppedSlice frees 512 records at a time and reads the clock after each step, stopping on
// the first reading past 5 ms.
constexpr size_t kFreedBetweenLooks = 512;

// Whether the window or one around it is being destroyed: its rows go at
// once then, with the rest of what the window held (no timer of its runs
// again, and what is freed with the window is handed back to the system).
bool IsGoing(const wxWindow& window)
{
    // Every parent is checked, so a list inside a panel that is being deleted also counts as
    // going.
    for (const wxWindow* w = &window; w; w = w->GetParent())
        if (w->IsBeingDeleted())
            return true;
    return false;
}

// The state bits the control keeps itself.
constexpr uint32_t kControlBits = platform::kListFocused | platform::kListSelected;

// Only the focus and selection bits map to control states; any other bits give 0.
long ControlMask(uint32_t bits)
{
    long mask = 0;
    if (bits & platform::kListFocused)
        mask |= wxLIST_STATE_FOCUSED;
    if (bits & platform::kListSelected)
        mask |= wxLIST_STATE_SELECTED;
    return mask;
}

int OverlayOf(uint32_t state)
{
    // The overlay number is the masked bits shifted down by 8: if the mask holds bit 9, a state of
    // 0x200 gives overlay 2.
    return static_cast<int>((state & platform::kListOverlayMask) >> 8);
}

} // namespace

WxListPort::WxListPort(wxListCtrl& list) : m_list(list)
{
    // A CListViewBase control is given this port as its row source, and the destructor takes it
    // back.
    if (auto* view = dynamic_cast<CListViewBase*>(&m_list))
        view->SetRowSource(this);
    // Called for its side effect of caching the column count while the view may be in report mode.
    ColumnCount();
}

WxListPort::~WxListPort()
{
    m_dropTimer.Stop();
    m_countTimer.Stop();
    // Every lock level still held is undone the way a normal unlock would undo it.
    while (m_lockDepth > 0)
        UnlockUpdates();
    // The row source is cleared only if it is still this port, so a port that has since taken over
    // the control keeps it.
    if (auto* view = dynamic_cast<CListViewBase*>(&m_list); view && view->GetRowSource() == this)
        view->SetRowSource(nullptr);
    // The rows keep pointers to the records: the control must not see them go stale.
    if (Virtual())
        m_list.SetItemCount(0);
    else
        for (long row = 0; row < m_list.GetItemCount(); ++row)
            m_list.SetItemPtrData(row, 0);
}

void WxListPort::SetTextProvider(TextProvider provider)
{
    m_textProvider = std::move(provider);
}

std::wstring WxListPort::TextOf(const Record& r, int column) const
{
    // A callback record takes its texts from the provider, and gets an empty string when no
    // provider is set. A stored record gives an empty string for any column past its texts.
    if (r.textCallback)
        return m_textProvider && column >= 0 ? m_textProvider(r.data, column) : std::wstring();
    return column >= 0 && static_cast<size_t>(column) < r.texts.size() ? r.texts[column] : std::wstring();
}

void WxListPort::SetLabelProvider(LabelProvider provider)
{
    m_labelProvider = std::move(provider);
}

std::wstring WxListPort::ShownText(const Record& r) const
{
    // Outside report view, a non-empty label from the provider replaces column 0; a null data
    // pointer or an empty label falls back to column 0's text.
    if (m_labelProvider && r.data && !m_list.InReportView()) {
        std::wstring label = m_labelProvider(r.data);
        if (!label.empty())
            return label;
    }
    return TextOf(r, 0);
}

void WxListPort::KeepTexts(Record& r)
{
    // Turns a callback record's texts into stored ones, one per current column, so that a single
    // column can then be edited; a stored record is left as it is.
    if (!r.textCallback)
        return;
    std::vector<std::wstring> texts;
    for (int column = 0; column < ColumnCount(); ++column)
        texts.push_back(TextOf(r, column));
    r.texts = std::move(texts);
    r.textCallback = false;
}

void WxListPort::SetOverlayImage(int overlay, int imageIndex)
{
    m_overlays.SetOverlayImage(overlay, imageIndex);
}

WxListPort::Record* WxListPort::RecordOf(int row) const
{
    // ValidRow is checked first, so each accessor below gives null or its default for a row out of
    // range.
    return ValidRow(row) ? m_rows[row].get() : nullptr;
}

void* WxListPort::DataOfRow(long row) const
{
    Record* r = RecordOf(static_cast<int>(row));
    return r ? r->data : nullptr;
}

wxString WxListPort::RowText(long row, long column) const
{
    Record* r = RecordOf(static_cast<int>(row));
    return r ? wxString(ReadableText(TextOf(*r, static_cast<int>(column)))) : wxString();
}

int WxListPort::RowImage(long row) const
{
    Record* r = RecordOf(static_cast<int>(row));
    // The row source shows the composed image, not the base image that GetItemImage returns.
    return r ? r->shown : -1;
}

int WxListPort::ColumnCount() const
{
    // Outside report view the last count taken in report view is kept; a count taken there is
    // never below 1.
    if (m_list.InReportView())
        m_columns = std::max(1, m_list.GetColumnCount());
    return m_columns;
}

void WxListPort::ComposeImage(Record& r)
{
    // Composed against the small image list; the result goes into shown, while image keeps the
    // base index.
    r.shown = m_overlays.Compose(m_list.GetImageList(wxIMAGE_LIST_SMALL), r.image, OverlayOf(r.state));
}

void WxListPort::ShowAllRows()
{
    // Does nothing unless appended rows are held. Otherwise it tells the control the full count at
    // once and starts the period again from now.
    if (!m_countBehind)
        return;
    m_countTimer.Stop();
    m_countBehind = false;
    m_countChanged = std::chrono::steady_clock::now();
    m_list.SetItemCount(static_cast<long>(m_rows.size()));
}

bool WxListPort::HoldsAppendedRows() const
{
    const long shown = m_list.GetItemCount();
    // Rows are held only once the list shows at least kHoldRowsFrom rows and its end is below the
    // page. For a list that is long enough, with top item 100 and 40 rows per page, rows are held
    // while more than 140 are shown.
    return shown >= kHoldRowsFrom && m_list.GetTopItem() + m_list.GetCountPerPage() < shown;
}

void WxListPort::ShowHeldRows()
{
    if (!m_countBehind)
        return;
    const auto due = m_countChanged + kRowCountPeriod;
    const auto now = std::chrono::steady_clock::now();
    // The count catches up at most once per kRowCountPeriod. When that time has come, or the list
    // is not virtual, everything shows now; otherwise one single-shot timer waits for the rest of
    // the period, at least 1 ms.
    if (now >= due || !Virtual()) {
        ShowAllRows();
        return;
    }
    if (!m_countTimer.IsRunning()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
        m_countTimer.StartOnce(static_cast<int>(std::max<long long>(1, wait)));
    }
}

void WxListPort::RefreshRow(int row)
{
    // Under the lock one repaint at the unlock does for every row changed.
    if (m_lockDepth > 0)
        m_refreshAtUnlock = true;
    else
        m_list.RefreshItem(row);
}

void WxListPort::ShowImage(int row, const Record& r)
{
    // A virtual row takes its image from RowImage, so a repaint is enough; a plain row stores its
    // image in the control.
    if (Virtual())
        RefreshRow(row);
    else
        m_list.SetItemImage(row, r.shown);
}

// No freeze of the control: it lays out and paints only once the loop turns
// anyway, and the toolkit's thaw repaints the control and every window
// around it (the frame, the splitter, the list's header).
void WxListPort::LockUpdates()
{
    ++m_lockDepth;
}

void WxListPort::UnlockUpdates()
{
    // An unlock without a matching lock is ignored. Only the outermost unlock shows the held rows
    // and does the single pending refresh.
    if (m_lockDepth == 0)
        return;
    --m_lockDepth;
    if (m_lockDepth > 0)
        return;
    ShowHeldRows();
    if (m_refreshAtUnlock) {
        m_refreshAtUnlock = false;
        m_list.Refresh();
    }
}

void WxListPort::UpdateWindow()
{
    // Held rows are shown before the forced repaint, so the window does not paint with a short
    // count.
    ShowAllRows();
    m_list.Update();
}

int WxListPort::GetItemCount() const
{
    // Counts the port's records, which can be more than the control's count while rows are held.
    return static_cast<int>(m_rows.size());
}

long WxListPort::AddControlRow(long row, const Record& r)
{
    // Text, image and record in one insert: each call on the control measures and repaints the row.
    wxListItem info;
    info.SetId(row);
    info.SetText(wxString(ReadableText(ShownText(r))));
    info.SetImage(r.shown);
    // The item data is the record's address. SortItems reads it back, and the destructor sets it
    // to zero before the records go.
    info.SetData(reinterpret_cast<wxUIntPtr>(&r));
    const long index = m_list.InsertItem(info);
    if (index >= 0 && m_list.InReportView()) {
        // A callback record fills every column; a stored record fills only the columns it has
        // texts for. Empty texts are not set.
        const int columns = r.textCallback ? m_list.GetColumnCount() : static_cast<int>(r.texts.size());
        for (int column = 1; column < columns && column < m_list.GetColumnCount(); ++column) {
            const std::wstring text = TextOf(r, column);
            if (!text.empty())
                m_list.SetItem(index, column, wxString(ReadableText(text)));
        }
    }
    return index;
}

int WxListPort::InsertItem(int row, ListItem item)
{
    const int count = GetItemCount();
    // A negative row, or one past the end, means an append.
    if (row < 0 || row > count)
        row = count;
    auto record = std::make_unique<Record>();
    record->data = item.data;
    record->image = item.image;
    // Focus and selection are never kept in the record; once the row exists, SetOneState passes
    // them to the control.
    record->state = item.state & item.stateMask & ~kControlBits;
    record->textCallback = item.textCallback;
    if (!item.textCallback) {
        record->texts.reserve(1 + item.columns.size());
        record->texts.push_back(std::move(item.text));
        for (std::wstring& text : item.columns) {
            // Texts past the column count are dropped: with 3 columns, a text plus 4 extra columns
            // keeps the text and the first 2 extras.
            if (static_cast<int>(record->texts.size()) >= ColumnCount())
                break;
            record->texts.push_back(std::move(text));
        }
    }
    ComposeImage(*record);
    // Appended below what a long list shows: the control learns of it at the unlock, or later.
    if (Virtual() && row == count && m_lockDepth > 0 && !(item.stateMask & kControlBits) &&
        (m_countBehind || HoldsAppendedRows())) {
        // Held only for a virtual list under the lock, for a plain append that asks for no focus
        // or selection, and only once holding has begun or the list's end is out of sight. The row
        // returned is already the row's final index.
        m_rows.push_back(std::move(record));
        m_countBehind = true;
        return row;
    }
    // Every other insert first brings the control's count up to the number of records.
    ShowAllRows();
    if (Virtual()) {
        // The control keeps selection and focus by row: those past the new row move down one.
        std::vector<int> moved;
        long focused = -1;
        if (row < count) {
            if (m_list.GetSelectedItemCount() > 0)
                for (int selected : GetSelectedRows())
                    if (selected >= row)
                        moved.push_back(selected);
            focused = m_list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        }
        m_rows.insert(m_rows.begin() + row, std::move(record));
        m_list.SetItemCount(count + 1);
        // Selection is cleared from the last row back and then set one row lower: inserting at 2
        // with rows 2 and 5 selected leaves rows 3 and 6 selected.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            m_list.SetItemState(*it, 0, wxLIST_STATE_SELECTED);
        for (int selected : moved)
            m_list.SetItemState(selected + 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        if (focused >= row)
            m_list.SetItemState(focused + 1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        // The rows from the insert point to the old last row are redrawn, because they now show
        // different records.
        if (row < count)
            m_list.RefreshItems(row, count);
    } else {
        // The record goes at the index the control returns, which keeps the two orders the same; a
        // failed insert returns -1 and drops the record.
        const long index = AddControlRow(row, *record);
        if (index < 0)
            return -1;
        row = static_cast<int>(index);
        m_rows.insert(m_rows.begin() + row, std::move(record));
    }
    if (item.stateMask & kControlBits)
        SetOneState(row, item.state, item.stateMask & kControlBits);
    return row;
}

bool WxListPort::DeleteItem(int row)
{
    if (!ValidRow(row))
        return false;
    ShowAllRows();
    // The record goes only when the control has removed the row, which keeps the records and the
    // control's rows in step.
    const bool ok = m_list.DeleteItem(row);
    if (ok)
        m_rows.erase(m_rows.begin() + row);
    return ok;
}

void WxListPort::DeleteAllItems()
{
    // Held rows go along with everything else, so the count timer has nothing left to show.
    m_countTimer.Stop();
    m_countBehind = false;
    m_list.DeleteAllItems();
    if (Virtual())
        m_list.SetItemCount(0);
    // The room of a long list goes too, not only its rows.
    std::deque<std::unique_ptr<Record>> rows;
    rows.swap(m_rows);
    // A short list's records are freed here, when rows leaves scope. A longer list joins the drop
    // queue so that freeing it is spread over timer slices.
    if (rows.size() <= kDroppedAtOnce)
        return;
    // The drop timer is not started for a going list: its records wait for HandOverDroppedRows, or
    // else go with the port.
    m_dropped.push_back(std::move(rows));
    // A going list's rows wait to be handed over, or go with the port.
    if (!m_dropTimer.IsRunning() && !IsGoing(m_list))
        m_dropTimer.Start(1);
}

// The records of a going list's dropped rows, freed without the port.
class WxListPort::HandedRows : public platform::TakenItems {
public:
    explicit HandedRows(std::deque<std::deque<std::unique_ptr<Record>>> dropped) : m_dropped(std::move(dropped)) {}
    // Frees up to count records, oldest batch first, and returns true while any remain; the vector
    // is left untouched.
    bool Free(size_t count, std::vector<void*>&) override
    {
        while (count > 0 && !m_dropped.empty()) {
            std::deque<std::unique_ptr<Record>>& oldest = m_dropped.front();
            for (; count > 0 && !oldest.empty(); --count)
                oldest.pop_front();
            if (oldest.empty())
                m_dropped.pop_front();
        }
        return !m_dropped.empty();
    }

private:
    std::deque<std::deque<std::unique_ptr<Record>>> m_dropped;
};

std::unique_ptr<platform::TakenItems> WxListPort::HandOverDroppedRows()
{
    if (m_dropped.empty())
        return nullptr;
    m_dropTimer.Stop();
    // Hands over every batch and leaves the queue empty; the drop timer stops, since nothing is
    // left for it.
    return std::make_unique<HandedRows>(std::exchange(m_dropped, {}));
}

void WxListPort::FreeDroppedSlice()
{
    // Frees the oldest batch in steps and stops the timer once the whole queue is gone.
    const auto end = std::chrono::steady_clock::now() + kDropSliceTime;
    while (!m_dropped.empty()) {
        std::deque<std::unique_ptr<Record>>& oldest = m_dropped.front();
        for (size_t n = 0; n < kFreedBetweenLooks && !oldest.empty(); ++n)
            oldest.pop_front();
        if (oldest.empty())
            m_dropped.pop_front();
        if (std::chrono::steady_clock::now() >= end)
            break;
    }
    if (m_dropped.empty())
        m_dropTimer.Stop();
}

// Counts the records still waiting in the drop queue, across every batch.
size_t WxListPort::CountDroppedRows() const
{
    size_t count = 0;
    for (const auto& rows : m_dropped)
        count += rows.size();
    return count;
}

std::wstring WxListPort::GetItemText(int row, int column) const
{
    Record* r = RecordOf(row);
    // The column is checked against the current count, so a stored text beyond that count is not
    // returned.
    if (!r || column < 0 || column >= ColumnCount())
        return std::wstring();
    return TextOf(*r, column);
}

bool WxListPort::SetItemText(int row, int column, const std::wstring& text)
{
    Record* r = RecordOf(row);
    if (!r || column < 0 || column >= ColumnCount())
        return false;
    ShowAllRows();
    // A callback record becomes a stored one before the edit; from then on its texts no longer
    // come from the provider.
    KeepTexts(*r);
    if (r->texts.size() <= static_cast<size_t>(column))
        r->texts.resize(column + 1);
    r->texts[column] = text;
    if (Virtual()) {
        RefreshRow(row);
        return true;
    }
    // Columns past the first show only in report view; the record keeps them for it.
    if (column > 0 && !m_list.InReportView())
        return true;
    // Column 0 goes through ShownText, so outside report view the provider's label can still take
    // its place.
    return m_list.SetItem(row, column, wxString(ReadableText(column == 0 ? ShownText(*r) : text)));
}

// Marks are record pointers rather than rows, so they survive a reorder or a refill of the
// control.
WxListPort::Marks WxListPort::TakeMarks() const
{
    Marks marks;
    if (m_list.GetSelectedItemCount() > 0)
        for (int row : GetSelectedRows())
            marks.selected.push_back(RecordOf(row));
    const long focused = m_list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    marks.focused = RecordOf(static_cast<int>(focused));
    return marks;
}

void WxListPort::RestoreMarks(const Marks& marks)
{
    // Clears the control's current selection, then finds each marked record's new row; a record no
    // longer in the port is skipped.
    if (m_list.GetSelectedItemCount() > 0)
        for (int row : GetSelectedRows())
            m_list.SetItemState(row, 0, wxLIST_STATE_SELECTED);
    if (marks.selected.empty() && !marks.focused)
        return;
    std::unordered_map<const Record*, int> rows;
    for (size_t row = 0; row < m_rows.size(); ++row)
        rows[m_rows[row].get()] = static_cast<int>(row);
    if (marks.focused && rows.count(marks.focused))
        m_list.SetItemState(rows[marks.focused], wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    for (const Record* r : marks.selected)
        if (rows.count(r))
            m_list.SetItemState(rows[r], wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void WxListPort::BeginStyleChange()
{
    ShowAllRows();
    // Takes the marks and empties the control before the style switch; EndStyleChange refills the
    // control in the new mode and restores the marks. The records stay in the port throughout.
    m_pending = TakeMarks();
    // The column count is cached while the old mode is still in effect.
    ColumnCount();
    m_list.DeleteAllItems();
    if (Virtual())
        m_list.SetItemCount(0);
}

void WxListPort::EndStyleChange()
{
    // A virtual control may leave a row of its own behind once it is plain.
    if (!Virtual() && m_list.GetItemCount() > 0)
        m_list.DeleteAllItems();
    if (Virtual()) {
        m_countBehind = false;
        // A virtual control needs only the count; a plain one gets every record inserted again, in
        // order.
        m_list.SetItemCount(GetItemCount());
    } else {
        for (size_t row = 0; row < m_rows.size(); ++row)
            AddControlRow(static_cast<long>(row), *m_rows[row]);
    }
    RestoreMarks(m_pending);
    m_pending = Marks();
}

void* WxListPort::GetItemData(int row) const
{
    Record* r = RecordOf(row);
    return r ? r->data : nullptr;
}

bool WxListPort::SetItemData(int row, void* data)
{
    Record* r = RecordOf(row);
    if (!r)
        return false;
    r->data = data;
    return true;
}

int WxListPort::GetItemImage(int row) const
{
    Record* r = RecordOf(row);
    return r ? r->image : -1;
}

bool WxListPort::SetItemImage(int row, int image)
{
    Record* r = RecordOf(row);
    if (!r)
        return false;
    ShowAllRows();
    r->image = image;
    ComposeImage(*r);
    ShowImage(row, *r);
    return true;
}

uint32_t WxListPort::GetItemState(int row, uint32_t mask) const
{
    Record* r = RecordOf(row);
    if (!r)
        return 0;
    uint32_t state = r->state;
    // A row the control has not been told of yet is neither selected nor focused.
    if (row >= m_list.GetItemCount())
        return state & mask;
    // Focus and selection are read from the control and combined with the record's own bits.
    long own = m_list.GetItemState(row, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    if (own & wxLIST_STATE_FOCUSED)
        state |= platform::kListFocused;
    if (own & wxLIST_STATE_SELECTED)
        state |= platform::kListSelected;
    return state & mask;
}

bool WxListPort::SetOneState(int row, uint32_t state, uint32_t mask)
{
    Record* r = RecordOf(row);
    if (!r)
        return false;
    ShowAllRows();
    const int overlay = OverlayOf(r->state);
    // Only the bits in mask that are outside kControlBits change in the record; the focus and
    // selection bits in mask go to the control.
    r->state = (r->state & ~(mask & ~kControlBits)) | (state & mask & ~kControlBits);
    if (long controlMask = ControlMask(mask))
        m_list.SetItemState(row, ControlMask(state & mask), controlMask);
    // The image is composed again only when the overlay bits changed.
    if (OverlayOf(r->state) != overlay) {
        ComposeImage(*r);
        ShowImage(row, *r);
    }
    return true;
}

bool WxListPort::SetItemState(int row, uint32_t state, uint32_t mask)
{
    // Any row other than -1 is a single row; -1 means every row.
    if (row != -1)
        return SetOneState(row, state, mask);
    // Selection and focus taken from every row: only the rows that have
    // them are told, not each of a long list.
    const uint32_t controlMask = mask & kControlBits;
    // Applies only when focus or selection is being cleared on every row.
    if (controlMask && !(state & controlMask)) {
        ShowAllRows();
        if (controlMask & platform::kListSelected)
            for (int selected : GetSelectedRows())
                m_list.SetItemState(selected, 0, wxLIST_STATE_SELECTED);
        if (controlMask & platform::kListFocused) {
            const long focused = m_list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
            if (focused >= 0)
                m_list.SetItemState(focused, 0, wxLIST_STATE_FOCUSED);
        }
        // With focus and selection dealt with, only the remaining bits go through each row below;
        // if no bits remain, the call is done.
        mask &= ~kControlBits;
        if (!mask)
            return true;
    }
    // Setting selection or focus on every row, and every other kind of bit, goes row by row.
    for (int i = 0; i < GetItemCount(); ++i)
        SetOneState(i, state, mask);
    return true;
}

std::vector<int> WxListPort::GetSelectedRows() const
{
    std::vector<int> rows;
    if (m_list.GetSelectedItemCount() == 0)
        return rows;
    // Walks the selected rows in order, starting from -1.
    for (long i = m_list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = m_list.GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(static_cast<int>(i));
    return rows;
}

int WxListPort::FindItemByData(const void* data, int start) const
{
    // The search starts after start, so -1 searches from the first row, and a row that was found
    // can be passed back in to find the next match.
    for (int row = std::max(start + 1, 0); row < GetItemCount(); ++row)
        if (m_rows[row]->data == data)
            return row;
    return -1;
}

bool WxListPort::EnsureVisible(int row)
{
    if (!ValidRow(row))
        return false;
    ShowAllRows();
    return m_list.EnsureVisible(row);
}

bool WxListPort::RedrawItems(int first, int last)
{
    if (GetItemCount() == 0 || first > last)
        return false;
    ShowAllRows();
    first = std::max(first, 0);
    // The range is clamped to the rows that exist: 5 to 100 on a list of 20 rows redraws rows 5 to
    // 19.
    last = std::min(last, GetItemCount() - 1);
    m_list.RefreshItems(first, last);
    return true;
}

void WxListPort::SortItems(const platform::ItemCompare& compare)
{
    if (!compare)
        return;
    ShowAllRows();
    // A virtual list reorders the records themselves. stable_sort keeps equal records in their
    // previous order, and the marks are carried over by record.
    if (Virtual()) {
        const Marks marks = TakeMarks();
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&](const std::unique_ptr<Record>& a, const std::unique_ptr<Record>& b) {
                             return compare(a->data, b->data) < 0;
                         });
        RestoreMarks(marks);
        m_list.Refresh();
        return;
    }
    // The context carries the compare through the toolkit's integer argument.
    struct Context {
        const platform::ItemCompare* compare;
    } context{&compare};
    m_list.SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr ctx) -> int {
            auto* c = reinterpret_cast<Context*>(ctx);
            auto* ra = reinterpret_cast<Record*>(a);
            auto* rb = reinterpret_cast<Record*>(b);
            // Each item's data is its record's address, set by AddControlRow; null data passes
            // null to compare.
            return (*c->compare)(ra ? ra->data : nullptr, rb ? rb->data : nullptr);
        },
        reinterpret_cast<wxIntPtr>(&context));
    // The records follow the control's new order.
    std::unordered_map<const Record*, std::unique_ptr<Record>> owned;
    // The records are moved into a map by address and then back in the control's new row order, so
    // m_rows matches the control row for row.
    for (auto& r : m_rows)
        owned[r.get()] = std::move(r);
    for (size_t row = 0; row < m_rows.size(); ++row)
        m_rows[row] = std::move(owned[reinterpret_cast<const Record*>(m_list.GetItemData(static_cast<long>(row)))]);
}

} // namespace ui
