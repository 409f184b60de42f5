// The built-in team directory in the whole window: its members listed by
// name whatever order the list kept from earlier, and every row with its
// picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "base/NoCase.h"
#include "base/Utf8.h"
#include "platform/RegistryKey.h"
#include "shellcore/ListViewState.h"
#include "tests/ui/WindowTreeDriver.h"

namespace {

const wchar_t* const kTeam = L"Tessaline Team";

class TeamDirectoryWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
        // A profile of that name is never saved: one stored under another
        // name is renamed in the settings, as a person's hand would.
        CServerProfile profile = LocalProfile(L"Team", 1, "");
        profile.SetShowOperationalAttributes(1);
        ASSERT_TRUE(profile.SaveProfile());
        platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.Open(profile.GetKeyPath(true)));
        ASSERT_TRUE(key.Write(L"ProfileName", std::wstring(kTeam)));
    }

    // The ink of the picture the list draws at the start of a row: its image
    // of the list's small images, without the white that is not drawn.
    int IconInk(long row)
    {
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        wxImageList* images = m_list->GetImageList(wxIMAGE_LIST_SMALL);
        if (row < 0 || !images || !m_list->GetItem(item) || item.GetImage() < 0)
            return -1;
        return Ink(images->GetBitmap(item.GetImage()));
    }

    static int Ink(const wxBitmap& bitmap)
    {
        const wxImage pixels = bitmap.ConvertToImage();
        int ink = 0;
        for (int y = 0; y < pixels.GetHeight(); ++y)
            for (int x = 0; x < pixels.GetWidth(); ++x)
                if (!pixels.IsTransparent(x, y) &&
                    (pixels.GetRed(x, y) < 230 || pixels.GetGreen(x, y) < 230 || pixels.GetBlue(x, y) < 230))
                    ++ink;
        return ink;
    }

    // The window, active and placed, with the team's server node clicked.
    platform::TreeItem OpenTeam()
    {
        OpenWindow();
        if (!m_frame)
            return platform::TreeItem();
        EXPECT_TRUE(frametest::PumpUntil([this] { return m_frame->IsActive(); })) << "never activated";
        uitest::SyncWithDisplay();
        uitest::RunFor(300);
        const platform::TreeItem team = m_driver->ServerItem(kTeam);
        if (team) {
            m_driver->Click(team);
            m_driver->Settle([&] { return m_list->GetItemCount() >= 8; });
        }
        return team;
    }

    long RowNamed(const std::wstring& name)
    {
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            if (m_list->GetItemText(row, CArbListView::kNameColumn).ToStdWstring() == name)
                return row;
        return -1;
    }
};

TEST_F(TeamDirectoryWindowTest, ListsTheMembersByNameWhateverOrderTheListKept)
{
    struct Kept {
        const char* what;
        int column; // -1: none kept
        bool ascending;
    };
    const Kept cases[] = {{"no order kept", -1, false},
                          {"name descending kept", CArbListView::kNameColumn, false},
                          {"value descending kept", CArbListView::kValueColumn, false}};
    for (const Kept& kept : cases) {
        SCOPED_TRACE(kept.what);
        CListViewState state;
        state.SetSort(kept.column, kept.ascending);
        state.SaveSortState(false);
        ASSERT_TRUE(OpenTeam());
        // The members' rows name their uid in the Value column.
        std::vector<std::string> names;
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            names.push_back(m_list->GetItemText(row, CArbListView::kValueColumn).utf8_string());
        std::vector<std::string> sorted = names;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const std::string& a, const std::string& b) { return StrICmp(a.c_str(), b.c_str()) < 0; });
        EXPECT_EQ(names, sorted);
        frametest::ScreenCapture(m_frame, std::string("team-list-") + std::to_string(kept.column));
        CloseWindow();
    }
}

TEST_F(TeamDirectoryWindowTest, MembersAndOperationalValuesShowTheirPictures)
{
    const platform::TreeItem team = OpenTeam();
    ASSERT_TRUE(team);
    EXPECT_GT(IconInk(0), 20) << "a team member's row";
    const platform::TreeItem first = m_tree->GetPort().GetChildItem(team);
    ASSERT_TRUE(first);
    wxImageList* treeImages = m_tree->GetImageList();
    ASSERT_NE(treeImages, nullptr);
    EXPECT_GT(Ink(treeImages->GetBitmap(m_tree->GetItemImage(m_tree->GetPort().IdOf(first)))), 20)
        << "a team member's tree item";
    const platform::TreeItem member = m_driver->Child(team, L"uid=ada.brennholt");
    ASSERT_TRUE(member) << m_driver->Dump();
    m_driver->Click(member);
    m_driver->Settle([&] { return RowNamed(L"creatorsName") >= 0; });
    EXPECT_GT(IconInk(RowNamed(L"cn")), 20) << "a value's row";
    EXPECT_GT(IconInk(RowNamed(L"creatorsName")), 20) << "an operational value's row";
}

} // namespace
