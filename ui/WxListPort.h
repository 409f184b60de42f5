#pragma once
// The list port over the toolkit's list control. The port keeps every row
// (texts, image, the caller's data, the state bits the control does not
// keep) in its own records in every view. A virtual control (report view)
// shows the rows straight from the records and keeps only selection and
// focus; a plain one holds a copy of each row, with its record as item data.
// Used on the user-interface thread only; rows are added and removed
// through the port.
//
// Rows appended under a lock to a virtual control that shows at least
// kHoldRowsFrom rows, below those in view, reach the control at most every
// kRowCountPeriod: each new count has the control lay out and repaint all
// it shows, and a list growing by many small batches (a big node's children
// as they come) would repaint rows that did not change dozens of times a
// second. Every other call shows them first; a shorter list, or one whose
// end is in view, gets its rows at once.
//
// The records of a long list emptied at once are freed a slice at a time on
// a timer (a million of them take the window's thread tens of milliseconds).

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/timer.h>

#include "platform/ControlPorts.h"
#include "ui/CListViewBase.h"
#include "ui/OverlayImages.h"

namespace ui {

class WxListPort : public platform::ListPort, public IListRowSource {
public:
    // The control must outlive the port.
    explicit WxListPort(wxListCtrl& list);
    ~WxListPort() override;

    typedef std::function<std::wstring(void* data, int column)> TextProvider;
    // Where the texts of text-callback rows come from.
    void SetTextProvider(TextProvider provider);
    typedef std::function<std::wstring(void* data)> LabelProvider;
    // Where a row's label comes from in the icon and list views, which show
    // no other column; an empty label, or none, shows the first column.
    void SetLabelProvider(LabelProvider provider);

    void SetOverlayImage(int overlay, int imageIndex);
    // Around a change of the control's style (virtual or not): the control
    // is emptied first and filled again from the records after, with the
    // same selection and focus.
    void BeginStyleChange();
    void EndStyleChange();
    // The caller's data of a row of the control (for the view's own events).
    void* DataOfRow(long row) const;

    // Rows held back reach the control no sooner than this after its last new count.
    static constexpr std::chrono::milliseconds kRowCountPeriod{50};
    // The rows a control shows before appended rows may wait.
    static constexpr long kHoldRowsFrom = 1000;
    // Up to this many records of an emptied list are freed at once; more go
    // a slice at a time.
    static constexpr size_t kDroppedAtOnce = 4096;
    // Records of emptied lists not yet freed.
    size_t CountDroppedRows() const;

    void LockUpdates() override;
    void UnlockUpdates() override;
    void UpdateWindow() override;

    int GetItemCount() const override;
    int InsertItem(int row, platform::ListItem item) override;
    bool DeleteItem(int row) override;
    void DeleteAllItems() override;
    std::unique_ptr<platform::TakenItems> HandOverDroppedRows() override;

    std::wstring GetItemText(int row, int column) const override;
    bool SetItemText(int row, int column, const std::wstring& text) override;
    void* GetItemData(int row) const override;
    bool SetItemData(int row, void* data) override;
    int GetItemImage(int row) const override;
    bool SetItemImage(int row, int image) override;
    uint32_t GetItemState(int row, uint32_t mask) const override;
    bool SetItemState(int row, uint32_t state, uint32_t mask) override;
    std::vector<int> GetSelectedRows() const override;

    int FindItemByData(const void* data, int start = -1) const override;
    bool EnsureVisible(int row) override;
    bool RedrawItems(int first, int last) override;
    void SortItems(const platform::ItemCompare& compare) override;

    wxString RowText(long row, long column) const override;
    int RowImage(long row) const override;

private:
    class HandedRows;
    struct Record {
        void* data = nullptr;
        int image = 0;
        int shown = 0;                   // the image with its overlay
        uint32_t state = 0;              // the bits the control does not keep
        bool textCallback = false;       // texts from the provider
        std::vector<std::wstring> texts; // by column
    };

    bool Virtual() const { return m_list.HasFlag(wxLC_VIRTUAL); }
    // An appended row waits: the control shows a long list and not its end.
    bool HoldsAppendedRows() const;
    // A virtual control told of every record (its count was held back).
    void ShowAllRows();
    // At the last unlock: the held-back rows now, or once the period is over.
    void ShowHeldRows();
    Record* RecordOf(int row) const;
    std::wstring TextOf(const Record& r, int column) const;
    // What the control shows of the row in its first column.
    std::wstring ShownText(const Record& r) const;
    // A text-callback row takes the provider's texts as its own.
    void KeepTexts(Record& r);
    bool ValidRow(int row) const { return row >= 0 && row < GetItemCount(); }
    // The control counts its columns only in report view; the port remembers them.
    int ColumnCount() const;
    void ComposeImage(Record& r);
    void ShowImage(int row, const Record& r);
    bool SetOneState(int row, uint32_t state, uint32_t mask);
    long AddControlRow(long row, const Record& r);
    // The selected and focused records, and back onto their rows.
    struct Marks {
        std::vector<const Record*> selected;
        const Record* focused = nullptr;
    };
    // A virtual row's new texts or image on the screen.
    void RefreshRow(int row);
    Marks TakeMarks() const;
    void RestoreMarks(const Marks& marks);
    // Frees the next slice of the dropped records; the timer's work.
    void FreeDroppedSlice();

    wxListCtrl& m_list;
    TextProvider m_textProvider;
    LabelProvider m_labelProvider;
    // A deque: a list growing to a million rows is never moved whole.
    std::deque<std::unique_ptr<Record>> m_rows;
    Marks m_pending;
    mutable int m_columns = 1;
    OverlayImages m_overlays;
    int m_lockDepth = 0;
    bool m_refreshAtUnlock = false;
    // The virtual control's count is behind the records (rows appended under a lock).
    bool m_countBehind = false;
    std::chrono::steady_clock::time_point m_countChanged;
    class CountTimer : public wxTimer {
    public:
        explicit CountTimer(WxListPort& port) : m_port(port) {}
        void Notify() override { m_port.ShowAllRows(); }

    private:
        WxListPort& m_port;
    };
    CountTimer m_countTimer{*this};
    // The records of emptied long lists, oldest first, freed by the timer.
    std::deque<std::deque<std::unique_ptr<Record>>> m_dropped;
    class DropTimer : public wxTimer {
    public:
        explicit DropTimer(WxListPort& port) : m_port(port) {}
        void Notify() override { m_port.FreeDroppedSlice(); }

    private:
        WxListPort& m_port;
    };
    DropTimer m_dropTimer{*this};
};

} // namespace ui
