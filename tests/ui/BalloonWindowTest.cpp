// Balloon tips on the screen: the shaded edge, the centred title, what the
// setters change, a subclass's own content, and how far the mouse may go.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "shellcore/BalloonLayout.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/CBalloonHelp.h"

namespace {

// Every balloon launched through the fixture gets this background, so the shade colour and the
// body pixel checks can be derived from it.
const wxColour kBackground(90, 120, 150);
// Pure black ink; the title scan also accepts merely dark pixels, so anti-aliased glyphs count
// too.
const wxColour kInk(0, 0, 0);
// Fill of the subclass's block, chosen to differ from both the background and the ink.
const wxColour kContent(0, 160, 0);

// Shows a content area of its own below the header: a green block.
class BlockBalloon : public CBalloonHelp {
protected:
    // The same 180 by 60 size comes back whether or not draw is set, so a measuring call and a
    // painting call agree on the layout.
    wxSize DrawContent(wxDC& dc, int top, bool draw) override
    {
        if (draw) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(kContent));
            // Drawn from the client rectangle's left edge at the top it is given, and exactly as
            // large as the size it returns.
            dc.DrawRectangle(GetClientRectInWindow().left, top, 180, 60);
        }
        return wxSize(180, 60);
    }
};

class BalloonWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frametest::Prepare();
        // The owner frame is shown and pumped before any balloon is launched against it.
        m_owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(50, 50), wxSize(200, 100));
        m_owner->Show();
        frametest::Pump();
    }
    void TearDown() override
    {
        // Weak references skip balloons that a test already destroyed or that closed themselves.
        // Balloons go before their owner frame.
        for (wxWeakRef<CBalloonHelp>& b : m_balloons)
            if (b)
                b->Destroy();
        m_owner->Destroy();
        frametest::Pump();
    }

    // Shown without fading, in the balloon colours of these tests.
    CBalloonHelp* Launch(const wxString& title, const wxString& text, uint32_t options, const wxPoint& anchor)
    {
        // The fade is always disabled, so no fade is still under way when pixels are read.
        CBalloonHelp* b = CBalloonHelp::LaunchBalloon(title, text, anchor, wxArtID(), options | balloon::kDisableFade,
                                                      m_owner, "", 0);
        // A failed launch is returned as null, and the tests stop on it with ASSERT_NE.
        if (!b)
            return nullptr;
        Colour(*b);
        // Recorded only once the launch succeeded, so TearDown destroys exactly the balloons that
        // exist.
        m_balloons.emplace_back(b);
        return b;
    }
    void Colour(CBalloonHelp& b)
    {
        b.SetBackgroundColour(kBackground);
        b.SetForegroundColour(kInk);
        Settle(b);
    }
    static void Settle(CBalloonHelp& b)
    {
        // Waits until the window is on screen, then forces a repaint. It syncs with the display
        // and runs the loop for 100 ms so that a screenshot sees the last paint.
        frametest::PumpUntil([&] { return b.IsShownOnScreen(); });
        b.Refresh();
        b.Update();
        uitest::SyncWithDisplay();
        uitest::RunFor(100);
    }
    // Captures the whole window in its own coordinates, so layout rectangles index the image
    // directly.
    static wxImage Shot(CBalloonHelp& b) { return uitest::Pixels(b, wxRect(wxPoint(0, 0), b.GetSize())); }
    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxFrame* m_owner = nullptr;
    std::vector<wxWeakRef<CBalloonHelp>> m_balloons;
};

TEST_F(BalloonWindowTest, TheShadedEdgeShowsOnlyWithItsOption)
{
    // The expected shade is worked out per channel from the background, so no colour is
    // hard-coded.
    const wxColour shade(balloon::ShadeComponent(kBackground.Red()), balloon::ShadeComponent(kBackground.Green()),
                         balloon::ShadeComponent(kBackground.Blue()));
    for (bool shaded : {false, true}) {
        SCOPED_TRACE(shaded);
        CBalloonHelp* b =
            Launch("Edge", "A balloon with an edge", shaded ? balloon::kShowInnerShadow : 0, wxPoint(300, 300));
        ASSERT_NE(b, nullptr);
        const wxImage image = Shot(*b);
        uitest::Screenshot(*b, shaded ? "balloon-shaded" : "balloon-plain");
        const balloon::Rect& body = b->GetLayout().body;
        const int middle = (body.top + body.bottom) / 2;
        int shadePixels = 0;
        // Six pixels inward from the left border along the middle row, then six down from the top
        // border along the middle column: twelve samples in all.
        for (int x = body.left; x < body.left + 6; ++x)
            shadePixels += At(image, x, middle) == shade;
        for (int y = body.top; y < body.top + 6; ++y)
            shadePixels += At(image, (body.left + body.right) / 2, y) == shade;
        if (shaded)
            EXPECT_GT(shadePixels, 0) << "no pixel of the shade inside the left or top border";
        else
            EXPECT_EQ(shadePixels, 0);
        // Ten pixels in from the left border lies past the sampled band, where plain background is
        // expected either way.
        EXPECT_EQ(At(image, body.left + 10, middle), kBackground) << "the body inside the edge";
        // Destroyed each round so the second balloon does not lie over the first; its weak
        // reference then reads null in TearDown.
        b->Destroy();
        frametest::Pump();
    }
}

TEST_F(BalloonWindowTest, TheTitleStandsCentredOverAWiderText)
{
    CBalloonHelp* b =
        Launch("Title", "A text that is a good deal wider than the balloon's title", 0, wxPoint(300, 300));
    ASSERT_NE(b, nullptr);
    const wxImage image = Shot(*b);
    uitest::Screenshot(*b, "balloon-centred-title");
    const balloon::Rect& c = b->GetLayout().client;
    // The ink of the header's first line of pixels that holds any.
    int first = -1, last = -1;
    // Looks at no more than 12 rows below the client top and stops after the first row that holds
    // ink. A pixel counts as ink when it is black or its channels sum below 120.
    for (int y = c.top; y < c.top + 12 && first < 0; ++y)
        for (int x = c.left; x < c.right; ++x)
            if (At(image, x, y) == kInk || image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 120) {
                if (first < 0)
                    first = x;
                last = x;
            }
    ASSERT_GE(first, 0) << "no title";
    // For example, ink from 60 to 100 gives 80, which must lie within 8 of the client rectangle's
    // middle.
    const int centre = (first + last) / 2;
    EXPECT_NEAR(centre, (c.left + c.right) / 2, 8) << "ink from " << first << " to " << last;
    // The text is wider than the title, so a left-aligned title would start at the client's left
    // edge.
    EXPECT_GT(first, c.left + 20) << "not at the left edge";
}

TEST_F(BalloonWindowTest, FontsLayTheBalloonOutAgainAndColoursRepaintIt)
{
    CBalloonHelp* b = Launch("Fonts", "Some text", 0, wxPoint(300, 300));
    ASSERT_NE(b, nullptr);
    const wxSize before = b->GetSize();
    wxFont big = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // Three times the default GUI font size, so the growth is far larger than any rounding.
    big.SetPointSize(big.GetPointSize() * 3);
    // A bold title font must widen and heighten the balloon at once; the body font then only has
    // to add height.
    b->SetTitleFont(big.Bold());
    const wxSize titled = b->GetSize();
    EXPECT_GT(titled.y, before.y);
    EXPECT_GT(titled.x, before.x);
    b->SetTextFont(big);
    EXPECT_GT(b->GetSize().y, titled.y);

    // Size and body are taken before the colour changes, so the check shows that a colour alone
    // leaves both as they were.
    const wxSize size = b->GetSize();
    const balloon::Rect& body = b->GetLayout().body;
    b->SetBackgroundColour(wxColour(220, 40, 40));
    EXPECT_EQ(b->GetSize(), size) << "a colour changes no size";
    Settle(*b);
    EXPECT_EQ(At(Shot(*b), body.left + 10, (body.top + body.bottom) / 2), wxColour(220, 40, 40));
}

TEST_F(BalloonWindowTest, ASubclassDrawsAndSizesItsOwnContent)
{
    // Built and created directly instead of through Launch, so the colours are set here and the
    // balloon is recorded by hand.
    auto* b = new BlockBalloon;
    b->SetBackgroundColour(kBackground);
    b->SetForegroundColour(kInk);
    ASSERT_TRUE(b->Create("Own", "ignored", wxPoint(300, 300), balloon::kDisableFade | balloon::kDeleteWhenClosed,
                          m_owner, "", 0, wxBitmap()));
    m_balloons.emplace_back(b);
    Settle(*b);
    // Width: the block (wider than the title) plus 16; height: header,
    // block and the 8 between them, plus 36.
    EXPECT_EQ(b->GetSize().x, 180 + 16);
    const balloon::Rect& c = b->GetLayout().client;
    // The height left after the 36 of frame, the 8 gap and the 60 block; a height of 130, for
    // example, gives a header of 26.
    const int titleHeight = b->GetSize().y - 36 - 8 - 60;
    EXPECT_GT(titleHeight, 5);
    const wxImage image = Shot(*b);
    uitest::Screenshot(*b, "balloon-own-content");
    // The centre of the block: 90 of its 180 across, and 30 of its 60 below the header and gap.
    EXPECT_EQ(At(image, c.left + 90, c.top + titleHeight + 8 + 30), kContent);
}

TEST_F(BalloonWindowTest, TheMouseMayMoveAsFarAsTheToleranceAllows)
{
    wxUIActionSimulator mouse;
    const wxPoint start(400, 400);
    mouse.MouseMove(start);
    // Waits up to 2000 ms for the pointer to rest at the start before the balloon opens.
    uitest::RunUntil([&] { return wxGetMousePosition() == start; }, 2000);
    wxWeakRef<CBalloonHelp> b(
        Launch("Mouse", "Stays while the mouse rests", balloon::kCloseOnMouseMove, wxPoint(300, 200)));
    ASSERT_TRUE(b);
    b->SetMouseTolerance(40);
    // 20 pixels on each axis stays inside the tolerance of 40.
    mouse.MouseMove(start + wxPoint(20, 20));
    // Gives the balloon 400 ms to close if it were going to.
    uitest::RunFor(400);
    EXPECT_TRUE(b) << "within 40 pixels";
    // 60 pixels across is beyond the tolerance, so the weak reference should go null once the
    // balloon destroys itself.
    mouse.MouseMove(start + wxPoint(60, 0));
    EXPECT_TRUE(frametest::PumpUntil([&] { return !b; })) << "beyond 40 pixels";
}

} // namespace
