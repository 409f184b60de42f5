/*
 * Lays out child windows by anchors. Measure records each child's offsets from two anchor points,
 * which are given as percentages of the area. Place applies those offsets to a new size. Arrange
 * walks the list, anchored children first and then callback entries, and hands only the rectangles
 * that change to the caller's apply step.
 */
#include "widgetcore/CResizableLayoutModel.h"

namespace {

// Truncates toward zero, as the integer division of the window system does.
int32_t Percent(int32_t extent, int32_t percent)
{
    // The product is widened to 64 bits so that a large extent times a percent cannot overflow
    // before the division.
    return static_cast<int32_t>(static_cast<int64_t>(extent) * percent / 100);
}

} // namespace

AnchoredChild CResizableLayoutModel::Measure(void* window, int32_t width, int32_t height, const LayoutRect& rect,
                                             AnchorPoint tl, AnchorPoint br)
{
    if (br == AnchorNone)
        br = tl;
    AnchoredChild child;
    child.window = window;
    child.tlAnchor = tl;
    child.brAnchor = br;
    // A margin is the edge's distance from its anchor: at width 400, an anchor of 50% and a left
    // edge of 210 give a margin of 10, and Place at width 600 then puts the left edge at 300 + 10
    // = 310.
    child.tlMargin = AnchorPoint(rect.left - Percent(width, tl.cx), rect.top - Percent(height, tl.cy));
    child.brMargin = AnchorPoint(rect.right - Percent(width, br.cx), rect.bottom - Percent(height, br.cy));
    return child;
}

LayoutRect CResizableLayoutModel::Place(const AnchoredChild& c, int32_t width, int32_t height)
{
    return LayoutRect(c.tlMargin.cx + Percent(width, c.tlAnchor.cx), c.tlMargin.cy + Percent(height, c.tlAnchor.cy),
                      c.brMargin.cx + Percent(width, c.brAnchor.cx), c.brMargin.cy + Percent(height, c.brAnchor.cy));
}

void CResizableLayoutModel::AddAnchored(const AnchoredChild& child)
{
    // Inserting at the anchored count keeps the callback entries behind every anchored child.
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(m_anchoredCount), child);
    ++m_anchoredCount;
}

void CResizableLayoutModel::AddCallback(uint32_t id)
{
    AnchoredChild entry;
    entry.callbackId = id;
    m_entries.push_back(entry);
}

void CResizableLayoutModel::RemoveAll()
{
    m_entries.clear();
    m_anchoredCount = 0;
}

void CResizableLayoutModel::Arrange(int32_t width, int32_t height, const ArrangeSteps& steps) const
{
    // Each entry is copied, so whatever a callback fills in lasts only for this pass. A callback
    // entry is skipped when there is no callback, when it returns false, or when it leaves the
    // window null.
    for (AnchoredChild entry : m_entries) {
        // Callback entries come last: every anchored child is in place
        // before any callback is asked.
        if (!entry.window && (!steps.callback || !steps.callback(entry) || !entry.window))
            continue;
        const LayoutRect next = Place(entry, width, height);
        const LayoutRect now = steps.currentRect(entry.window);
        if (next == now)
            continue;
        ChildMove move;
        move.window = entry.window;
        move.rect = next;
        move.fullRedraw = entry.fullRedraw;
        steps.apply(move);
    }
}
