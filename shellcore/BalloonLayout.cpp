/*
 * Computes a balloon's geometry from its header and text sizes, the anchor and the desktop.
 * Compute picks the quadrant from the anchor's half of the desktop, sets the tail and the body,
 * then shifts the window onto the desktop. The other functions size the header, centre its title
 * and step the fades.
 */
#include "shellcore/BalloonLayout.h"

#include <algorithm>
#include <cstdlib>

namespace balloon {

// Widths add up with an 8-pixel gap only between parts present: an icon of 16, a close button and
// a title of 80 give 16+8+16+8+80 = 128. The height is the tallest part's.
Size HeaderSize(Size icon, bool closeButton, Size title)
{
    Size s;
    s.width = icon.width;
    if (closeButton) {
        if (s.width > 0)
            s.width += 8;
        s.width += 16;
    }
    if (title.width > 0) {
        if (s.width > 0)
            s.width += 8;
        s.width += title.width;
    }
    s.height = std::max({icon.height, closeButton ? 16 : 0, title.height});
    return s;
}

bool OpensBelow(Point anchor, Rect desktop)
{
    return anchor.y - desktop.top < (desktop.bottom - desktop.top) / 2;
}

Layout Compute(Size header, Size text, Point anchor, Rect desktop)
{
    Layout l;
    int contentW = std::max(header.width, text.width);
    int contentH = header.height + text.height + 8;
    // 16 adds the two side margins, and 36 adds the top and bottom margins plus the 20-pixel tail.
    // A header of {100,20} and a text of {150,40} give a window of 166 by 104.
    int W = contentW + 16, H = contentH + 36;
    l.window = {W, H};

    int deskW = desktop.right - desktop.left;
    int ax = anchor.x - desktop.left;
    bool upper = OpensBelow(anchor, desktop), right = ax >= deskW / 2;
    l.quadrant = upper ? (right ? 0 : 1) : (right ? 2 : 3);

    // q is a quarter of the width left after the 20-pixel tail base; for W 166, q is 36, and
    // quadrant 0 puts the tip at x 128, y 1.
    int q = (W - 20) / 4;
    switch (l.quadrant) {
    case 0: l.tail[0] = {3 * q, 21}, l.tail[1] = {3 * q + 20, 1}, l.tail[2] = {3 * q + 20, 21}; break;
    case 1: l.tail[0] = {q + 20, 21}, l.tail[1] = {q, 1}, l.tail[2] = {q, 21}; break;
    case 2: l.tail[0] = {3 * q, H - 22}, l.tail[1] = {3 * q + 20, H - 2}, l.tail[2] = {3 * q + 20, H - 22}; break;
    default: l.tail[0] = {q + 20, H - 22}, l.tail[1] = {q, H - 2}, l.tail[2] = {q, H - 22}; break;
    }
    for (Point& p : l.tail)
        p.x = std::clamp(p.x, 8, std::max(8, W - 8));
    l.body = upper ? Rect{0, 20, W, H} : Rect{0, 0, W, H - 20};

    // The top left is the anchor less the tip's offset, so the tip lands on the anchor.
    Point pos{anchor.x - l.tail[1].x, anchor.y - l.tail[1].y};
    // Kept on the desktop; the tip moves against a horizontal shift so that
    // it still points at the anchor.
    if (pos.x < desktop.left) {
        int shift = desktop.left - pos.x;
        pos.x += shift;
        l.tail[1].x -= shift;
    } else if (pos.x + W >= desktop.right) {
        int shift = pos.x + W - desktop.right;
        pos.x -= shift;
        l.tail[1].x += shift;
    }
    if (pos.y < desktop.top)
        pos.y = desktop.top;
    else if (pos.y + H >= desktop.bottom)
        pos.y -= pos.y + H - desktop.bottom;
    l.position = pos;

    Rect c{8, 8, W - 8, H - 8};
    if (upper)
        c.top += 20;
    else
        c.bottom -= 20;
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    l.client = c;
    return l;
}

// From 240 a step reaches 265, passes 255 and finishes at 255.
int FadeInStep(int alpha, uint32_t options, bool& finished)
{
    alpha += 25;
    finished = alpha > 255 || (options & kDisableFadeIn);
    return finished ? 255 : alpha;
}

int FadeOutStep(int alpha, uint32_t options, bool& finished)
{
    alpha -= 25;
    finished = alpha < 0 || (options & kDisableFadeOut);
    return finished ? 0 : alpha;
}

bool MovedBeyondTolerance(Point from, Point to, int tolerance)
{
    return std::abs(to.x - from.x) > tolerance || std::abs(to.y - from.y) > tolerance;
}

// With left 10, width 200, an icon of 16, a close button and a title of 50, the space runs from 34
// to 186 and the title starts at 85.
int CentredTitleLeft(int clientLeft, int clientWidth, int iconWidth, bool closeButton, int titleWidth)
{
    int left = clientLeft + iconWidth + (iconWidth > 0 ? 8 : 0);
    int right = clientLeft + clientWidth - (closeButton ? 16 + 8 : 0);
    return left + std::max(0, (right - left - titleWidth) / 2);
}

} // namespace balloon
