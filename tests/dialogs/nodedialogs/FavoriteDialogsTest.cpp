// The favourite dialogs as a person meets them: the new-favourite dialog
// behind the node dialogs, the add and edit dialog, and the manager with
// its list; what OK stored is read back by a fresh process of this program.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "base/Guid.h"
#include "base/Utf8.h"
#include "dialogs/favorites/CAddNewFavoriteDlg.h"
#include "dialogs/favorites/CCreateFavoriteDlg.h"
#include "dialogs/favorites/CFavoritesManagerDlg.h"
#include "dialogs/nodedialogs/WxNodeDialogs.h"
#include "ids/StringIds.h"
#include "model/services/FavoritesSaving.h"
#include "platform/ResourceText.h"
#include "model/profiles/CServerProfile.h"
#include "platform/ResourceLibrary.h"
#include "platform/ShellPorts.h"
#include "shellcore/CRecentItemsList.h"
#include "tests/support/gui/DialogsFixture.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/RefusingSettings.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

using uitest::Modals;
using uitest::OnNextDialog;
using uitest::WhenShown;

// Carries the saved profile's id from this process to the fresh one: ReadInFreshProcess sets it
// before starting that process, the disabled reader test reads it, and it is unset afterwards so
// no later test inherits it.
const char* const kProfileVariable = "ARB_FAVORITES_PROFILE";

// What pressing OK with the texts typed did; the dialog is cancelled when
// it stayed open.
struct OkAttempt {
    // Read after both texts are typed; OK is clicked only when this is true, so false also means
    // that no click was made.
    bool okEnabled = false;
    // True when the dialog is still modal 50 ms after the click, or when OK stayed greyed and was
    // never clicked.
    bool stayedOpen = false;
    // Zero also when no window holds the focus at all.
    int focus = 0; // the id of the window with the focus afterwards
};

// Works for both favourite dialogs because each defines kIdcName and kIdcDN. It types the name and
// then the DN, records OK's state, and clicks OK. It then runs events so a refusal's message box
// and focus move can happen before modality and focus are read.
template <class Dialog>
OkAttempt TryOk(Dialog& dialog, const wxString& name, const wxString& dn)
{
    OkAttempt attempt;
    uitest::TypeInto(uitest::TextOf(dialog, Dialog::kIdcName), name);
    uitest::TypeInto(uitest::TextOf(dialog, Dialog::kIdcDN), dn);
    attempt.okEnabled = dialog.IsOkEnabled();
    if (attempt.okEnabled)
        uitest::Click(dialog, wxID_OK);
    // Gives the click's handling time to close the dialog or to show its message box and move the
    // focus.
    uitest::RunFor(50);
    attempt.stayedOpen = dialog.IsModal();
    wxWindow* focused = wxWindow::FindFocus();
    attempt.focus = focused ? focused->GetId() : 0;
    // Ends a dialog that refused, so that the DoModal or EditFavorite call that showed it returns
    // and the case loop can go on instead of hanging.
    if (attempt.stayedOpen)
        dialog.EndModal(wxID_CANCEL);
    return attempt;
}

// Copies the list into a vector so that EXPECT_EQ can compare it with a vector of CFavorite, using
// CFavorite's equality.
std::vector<CFavorite> Favorites(const CFavoriteList& list)
{
    return std::vector<CFavorite>(list.begin(), list.end());
}

// Builds the failure text only. For example, People gives "[People = ou=people,o=lab] ", with a
// space after each entry.
std::string Describe(const std::vector<CFavorite>& favorites)
{
    std::string text;
    for (const CFavorite& f : favorites)
        text += "[" + f.GetText() + " = " + f.GetValue() + "] ";
    return text;
}

// Each test gets a headless shell, whose message box records every text shown and hands out queued
// answers, and four stored favourites to check names and DNs against.
class FavoriteDialogsTest : public dialogtest::DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        // Made after the base SetUp, and reset in TearDown before the base TearDown runs, in the
        // reverse order.
        shell = std::make_unique<platform::HeadlessShell>();
        stored.Add(CFavorite("People", "ou=people,o=lab"));
        stored.Add(CFavorite("Ada", "uid=ada,ou=people,o=lab"));
        // The C++ text holds one backslash before the comma, so this DN has an escaped comma
        // inside its first value. The cases therefore cover a DN whose comparison must not split
        // at that comma.
        stored.Add(CFavorite("Smith", "cn=Smith\\, John,ou=people,o=lab"));
        // An empty DN; the manager shows it as "RootDSE", as the first manager test expects.
        stored.Add(CFavorite("Root", ""));
    }
    void TearDown() override
    {
        shell.reset();
        DialogsFixture::TearDown();
    }

    // The texts of every message box shown since the last clear of the recorder, in the order they
    // appeared.
    std::vector<std::wstring> Asked() const
    {
        std::vector<std::wstring> texts;
        for (const auto& asked : shell->MessageBox().asked)
            texts.push_back(asked.text);
        return texts;
    }

    // A stored profile holding the favourites.
    CServerProfile SavedProfile()
    {
        CServerProfile profile;
        profile.SetProfileName(L"Laboratory");
        profile.SetFavorites(stored);
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value; a failed save is recorded and the profile is still returned.
        EXPECT_TRUE(profile.SaveProfile());
        return profile;
    }

    // The profile's favourites as a fresh process of this program loads them.
    std::vector<CFavorite> ReadInFreshProcess(const CServerProfile& profile)
    {
        // The third argument 1 replaces any value already set.
        setenv(kProfileVariable, WideToUtf8Text(GuidToString(profile.GetId())).c_str(), 1);
        std::vector<CFavorite> favorites;
        bool loaded = false;
        std::string kind, rest, name, dn;
        for (const std::string& line :
             testsupport::LinesOfFreshProcess("FavoritesReader.DISABLED_PrintsTheStoredFavourites")) {
            if (line == "loaded")
                loaded = true;
            if (!testsupport::SplitAtTab(line, kind, rest) || kind != "favourite")
                continue;
            // A rest holding no tab is taken as a name alone with an empty DN.
            if (!testsupport::SplitAtTab(rest, name, dn)) {
                name = rest;
                dn.clear();
            }
            favorites.emplace_back(name, dn);
        }
        // Without this check, a process that failed to load would pass for a profile holding no
        // favourites.
        EXPECT_TRUE(loaded) << "the fresh process did not load the profile";
        // Reached even when the check above fails, since EXPECT does not end the function.
        unsetenv(kProfileVariable);
        return favorites;
    }

    std::unique_ptr<platform::HeadlessShell> shell;
    CFavoriteList stored;
};

// Not run in the suite: the fresh process the tests above start.
TEST(FavoritesReader, DISABLED_PrintsTheStoredFavourites)
{
    // Fails at once when run without the variable, since there is then no profile to load.
    const char* id = getenv(kProfileVariable);
    ASSERT_NE(id, nullptr);
    CServerProfile profile;
    ASSERT_TRUE(profile.SetIdFromString(Utf8ToWideString(id)));
    ASSERT_TRUE(profile.LoadProfile());
    // Printed only after LoadProfile succeeded; the parent requires this line.
    printf("loaded\n");
    for (const CFavorite& f : profile.GetFavorites())
        printf("favourite\t%s\t%s\n", f.GetText().c_str(), f.GetValue().c_str());
    // Pushes the lines out to the reading process before the test ends.
    fflush(stdout);
}

TEST_F(FavoriteDialogsTest, TheNewFavouriteDialogRefusesTakenNamesAndDNsThatDoNotParse)
{
    // Each case types over the proposed texts. "ada" is refused against the stored "Ada", so the
    // name check ignores case. Ada's DN under a new name closes with no question here, unlike in
    // the add dialog. With "blanks only", OK stays greyed, so nothing is clicked and no message
    // appears.
    const struct {
        const char* what;
        std::string name, dn; // typed
        bool okEnabled;
        bool closed;
        unsigned message; // 0: none
        int focus;        // the edit with the focus after a refusal
    } cases[] = {
        {"a new name", "Grace", "uid=grace,ou=people,o=lab", true, true, 0, 0},
        {"the root DSE", "Top", "", true, true, 0, 0},
        {"a DN held already is not asked about", "Ada again", "uid=ada,ou=people,o=lab", true, true, 0, 0},
        {"a stored name", "ada", "uid=grace,o=lab", true, false, ids::kStrFavoriteNameTaken,
         CCreateFavoriteDlg::kIdcName},
        {"a DN that does not parse", "Grace", "grace", true, false, ids::kStrFavoriteNotADN,
         CCreateFavoriteDlg::kIdcDN},
        {"blanks only", "   ", "uid=grace,o=lab", false, false, 0, 0},
    };
    // EditFavorite shows the new-favourite dialog through WxNodeDialogs, and the handler below
    // does the typing while that dialog runs.
    WxNodeDialogs dialogs;
    for (const auto& c : cases) {
        // Cleared for each case so that Asked holds only this case's messages.
        shell->MessageBox().asked.clear();
        bool proposed = false;
        OkAttempt attempt;
        // Registered before the dialog is shown; it runs inside the dialog's modal loop. It first
        // checks that the dialog opens with the name and DN passed in.
        WhenShown<CCreateFavoriteDlg>([&](CCreateFavoriteDlg& dialog) {
            proposed = uitest::TextOf(dialog, CCreateFavoriteDlg::kIdcName).GetValue() == "proposed" &&
                       uitest::TextOf(dialog, CCreateFavoriteDlg::kIdcDN).GetValue() == "o=lab";
            attempt = TryOk(dialog, wxString::FromUTF8(c.name), wxString::FromUTF8(c.dn));
        });
        // These are in and out: they prefill the dialog, and after OK they hold the texts typed.
        std::string name = "proposed", value = "o=lab";
        const bool ok = dialogs.EditFavorite(stored, name, value);
        EXPECT_TRUE(proposed) << c.what;
        EXPECT_EQ(attempt.okEnabled, c.okEnabled) << c.what;
        // EditFavorite's result is true exactly when the dialog closed with OK.
        EXPECT_EQ(ok, c.closed) << c.what;
        EXPECT_EQ(attempt.stayedOpen, !c.closed) << c.what;
        if (c.closed) {
            EXPECT_EQ(name, c.name) << c.what;
            EXPECT_EQ(value, c.dn) << c.what;
        }
        if (c.message) {
            ASSERT_EQ(Asked().size(), 1u) << c.what;
            // The message names the refused text as typed. The "a stored name" case is formatted
            // with "ada", not the stored "Ada", and the parse failure with "grace".
            EXPECT_EQ(Asked()[0],
                      FormatResourceText(c.message,
                                         {Utf8ToWideString(c.message == ids::kStrFavoriteNameTaken ? c.name : c.dn)}))
                << c.what;
            EXPECT_EQ(attempt.focus, c.focus) << c.what;
        } else {
            EXPECT_TRUE(Asked().empty()) << c.what;
        }
    }
}

TEST_F(FavoriteDialogsTest, TheAddAndEditDialogChecksNamesAndDNsAgainstTheStartingOnes)
{
    // startName and startDN are what the dialog opens with. "PEOPLE" is refused against "People".
    // "UID=ada, ou=people, o=lab" still draws the question about Ada, so the cases expect the DN
    // check to ignore case and the blanks after commas. Yes to the question closes the dialog, and
    // No keeps it open.
    const struct {
        const char* what;
        std::wstring startName, startDN, name, dn;
        int answer;            // to a question, 0 for none
        const wchar_t* holder; // named in the question
        bool okEnabled;
        bool closed;
        unsigned message;
        int focus;
    } cases[] = {
        {"new", L"", L"", L"Grace", L"uid=grace,o=lab", 0, L"", true, true, 0, 0},
        // A DN is needed: blanks are none.
        {"new without a DN", L"", L"", L"Top", L"", 0, L"", false, false, 0, 0},
        {"new with blanks as DN", L"", L"", L"Top", L"   ", 0, L"", false, false, 0, 0},
        {"new without a name", L"", L"", L"", L"uid=grace,o=lab", 0, L"", false, false, 0, 0},
        {"new with a stored name", L"", L"", L"PEOPLE", L"uid=grace,o=lab", 0, L"", true, false,
         ids::kStrFavoriteNameTaken, CAddNewFavoriteDlg::kIdcName},
        {"new with a stored DN, Yes", L"", L"", L"Ada 2", L"UID=ada, ou=people, o=lab", platform::kIdYes, L"Ada", true,
         true, ids::kStrFavoriteDNHeld, 0},
        {"new with a stored DN, No", L"", L"", L"Ada 2", L"uid=ada,ou=people,o=lab", platform::kIdNo, L"Ada", true,
         false, ids::kStrFavoriteDNHeld, 0},
        {"new with an escaped stored DN", L"", L"", L"John", L"cn=Smith\\, John,ou=people,o=lab", platform::kIdNo,
         L"Smith", true, false, ids::kStrFavoriteDNHeld, 0},
        {"new with a DN that does not parse", L"", L"", L"Grace", L"cn=Smith\\", 0, L"", true, false,
         ids::kStrFavoriteNotADN, CAddNewFavoriteDlg::kIdcDN},
        {"edit without a change", L"Ada", L"uid=ada,ou=people,o=lab", L"Ada", L"uid=ada,ou=people,o=lab", 0, L"", true,
         true, 0, 0},
        {"edit to another stored name", L"Ada", L"uid=ada,ou=people,o=lab", L"Smith", L"uid=ada,ou=people,o=lab", 0,
         L"", true, false, ids::kStrFavoriteNameTaken, CAddNewFavoriteDlg::kIdcName},
        {"edit to another stored DN, Yes", L"Ada", L"uid=ada,ou=people,o=lab", L"Ada", L"ou=people,o=lab",
         platform::kIdYes, L"People", true, true, ids::kStrFavoriteDNHeld, 0},
    };
    for (const auto& c : cases) {
        shell->MessageBox().asked.clear();
        // Queued before the dialog runs, so the DN-held question gets this answer instead of a
        // default one.
        if (c.answer)
            shell->MessageBox().Answer(c.answer);
        OkAttempt attempt;
        WhenShown<CAddNewFavoriteDlg>([&](CAddNewFavoriteDlg& dialog) { attempt = TryOk(dialog, c.name, c.dn); });
        // An empty label and the caption "Add". The fields set next become the starting texts the
        // checks compare against.
        CAddNewFavoriteDlg dialog(stored, L"", L"Add", nullptr);
        dialog.m_name = c.startName;
        dialog.m_dn = c.startDN;
        const int result = dialog.DoModal();
        EXPECT_EQ(attempt.okEnabled, c.okEnabled) << c.what;
        EXPECT_EQ(result == wxID_OK, c.closed) << c.what;
        EXPECT_EQ(attempt.stayedOpen, !c.closed) << c.what;
        if (c.message) {
            ASSERT_EQ(Asked().size(), 1u) << c.what;
            // The argument depends on the message: the typed name when the name is taken, the
            // typed DN when it does not parse, and otherwise the holder. For example, "Ada 2" with
            // Ada's DN forms the question with L"Ada".
            const std::wstring argument = c.message == ids::kStrFavoriteNameTaken ? c.name
                                          : c.message == ids::kStrFavoriteNotADN  ? c.dn
                                                                                  : c.holder;
            EXPECT_EQ(Asked()[0], FormatResourceText(c.message, {argument})) << c.what;
            // Checked only where the case names an edit; the DN-held cases leave the focus
            // unchecked.
            if (c.focus) {
                EXPECT_EQ(attempt.focus, c.focus) << c.what;
            }
        } else {
            EXPECT_TRUE(Asked().empty()) << c.what;
        }
        // After OK the fields hold the texts as typed. In the Yes case, m_dn keeps "UID=ada,
        // ou=people, o=lab" unchanged even though it matched Ada's DN.
        if (c.closed) {
            EXPECT_EQ(dialog.m_name, c.name) << c.what;
            EXPECT_EQ(dialog.m_dn, c.dn) << c.what;
        }
    }
}

TEST_F(FavoriteDialogsTest, TheEditDialogShowsItsLabelAndCaptionAndRecordsTheDN)
{
    WhenShown<CAddNewFavoriteDlg>([&](CAddNewFavoriteDlg& dialog) {
        EXPECT_EQ(dialog.GetTitle(), LoadResourceText(ids::kStrEditFavoriteCaption));
        EXPECT_EQ(uitest::LabelOf(dialog, CAddNewFavoriteDlg::kIdcLabel), LoadResourceText(ids::kStrEditFavoriteLabel));
        EXPECT_EQ(uitest::TextOf(dialog, CAddNewFavoriteDlg::kIdcName).GetValue(), "Ada");
        EXPECT_EQ(uitest::TextOf(dialog, CAddNewFavoriteDlg::kIdcDN).GetValue(), "uid=ada,ou=people,o=lab");
        // Only the DN changes. The name stays "Ada", equal to the starting name, so it is not
        // refused although it is stored.
        uitest::TypeInto(uitest::TextOf(dialog, CAddNewFavoriteDlg::kIdcDN), "uid=ada,ou=staff,o=lab");
        uitest::Screenshot(dialog, "favorite-edit");
        uitest::Click(dialog, wxID_OK);
    });
    CAddNewFavoriteDlg dialog(stored, LoadResourceText(ids::kStrEditFavoriteLabel),
                              LoadResourceText(ids::kStrEditFavoriteCaption), nullptr);
    dialog.m_name = L"Ada";
    dialog.m_dn = L"uid=ada,ou=people,o=lab";
    ASSERT_EQ(dialog.DoModal(), wxID_OK);
    // No question is asked, because the new DN is held by no stored favourite.
    EXPECT_TRUE(Asked().empty());

    // After OK, the current user's recent-DN list holds only the DN typed, not the starting one.
    CRecentItemsList recent(platform::RegRoot::CurrentUser, RecentDNsKey());
    std::vector<std::wstring> texts;
    recent.GetRecentStrings(texts, -1);
    EXPECT_EQ(texts, std::vector<std::wstring>{L"uid=ada,ou=staff,o=lab"});
}

class FavoritesManagerTest : public FavoriteDialogsTest {
protected:
    // The names in row order. The empty new row is not counted: with four stored favourites, four
    // names come back.
    std::vector<std::string> Rows(CFavoritesManagerDlg& dialog)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < dialog.GetList()->GetCount(); ++i)
            rows.push_back(dialog.GetList()->GetItemText(i).utf8_string());
        return rows;
    }
    std::string Shown(CFavoritesManagerDlg& dialog) { return dialog.GetDNDisplay()->GetValue().utf8_string(); }
    // Returns -1 when no row has that name; names are compared exactly, with case.
    int Row(CFavoritesManagerDlg& dialog, const std::string& name)
    {
        for (int i = 0; i < dialog.GetList()->GetCount(); ++i)
            if (dialog.GetList()->GetItemText(i).utf8_string() == name)
                return i;
        return -1;
    }
    // The key pressed in the list, or in the open rename's editor.
    void Press(CFavoritesManagerDlg& dialog, int key, int modifiers = wxMOD_NONE)
    {
        // An open rename editor takes the key before the list does.
        wxWindow* target = dialog.GetList()->GetListCtrl()->GetEditControl();
        if (!target)
            target = dialog.GetList()->GetListCtrl();
        // Without a window manager the keyboard goes where the pointer is.
        wxUIActionSimulator keys;
        const wxRect area = target->GetScreenRect();
        // Puts the pointer over the centre of the target, since that is where the keys will go.
        keys.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
        target->SetFocus();
        // Waits up to 3000 ms for the focus. On failure, the message names the class of the window
        // holding it.
        EXPECT_TRUE(uitest::RunUntil([&] { return target->HasFocus(); }, 3000))
            << "focus on " << (wxWindow::FindFocus() ? typeid(*wxWindow::FindFocus()).name() : "nothing");
        keys.Char(key, modifiers);
        // Time for the key's handling, including any dialog or message it opens.
        uitest::RunFor(150);
    }
    void Select(CFavoritesManagerDlg& dialog, const std::string& name)
    {
        const int row = Row(dialog, name);
        // This ASSERT ends only this helper; the calling test goes on after the failure is
        // recorded.
        ASSERT_GE(row, 0) << name;
        dialog.GetList()->SelectItem(row);
        uitest::RunFor(50);
    }
    // The index counts the list's buttons in the order the first manager test checks: new, edit,
    // delete, move up, move down.
    void ClickListButton(CFavoritesManagerDlg& dialog, size_t index)
    {
        wxBitmapButton* button = dialog.GetList()->GetButton(index);
        ASSERT_NE(button, nullptr);
        uitest::ClickWithMouse(*button);
    }
};

TEST_F(FavoritesManagerTest, EveryChangeThenOkStoresTheRowsInTheirOrder)
{
    // Saved first, so the manager opens with the four stored rows and the fresh process has
    // something to read.
    CServerProfile profile = SavedProfile();
    bool reached = false;
    WhenShown<CFavoritesManagerDlg>([&](CFavoritesManagerDlg& dialog) {
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"People", "Ada", "Smith", "Root"}));
        // The buttons: images 13 by 12, tooltips with their keys.
        const std::vector<std::wstring> tips = {
            LoadResourceText(ids::kStrNew) + L" (Insert)", LoadResourceText(ids::kStrEdit) + L" (F2)",
            LoadResourceText(ids::kStrDeleteItem) + L" (Delete)", LoadResourceText(ids::kStrMoveUp) + L" (Alt+Up)",
            LoadResourceText(ids::kStrMoveDown) + L" (Alt+Down)"};
        // The five buttons, in the order of the tooltips above.
        ASSERT_EQ(dialog.GetList()->GetButtonCount(), tips.size());
        for (size_t i = 0; i < tips.size(); ++i) {
            EXPECT_EQ(dialog.GetList()->GetButton(i)->GetToolTipText().ToStdWstring(), tips[i]);
            EXPECT_EQ(dialog.GetList()->GetButton(i)->GetBitmapLabel().GetSize(), wxSize(13, 12)) << i;
        }
        // The DN display follows the selection.
        EXPECT_EQ(Shown(dialog), "ou=people,o=lab");
        Select(dialog, "Smith");
        EXPECT_EQ(Shown(dialog), "cn=Smith\\, John,ou=people,o=lab");
        Select(dialog, "Root");
        // Root's empty DN is shown as "RootDSE".
        EXPECT_EQ(Shown(dialog), "RootDSE");
        uitest::Screenshot(dialog, "favorites-manager");

        // Insert: the add dialog; the new row is selected.
        bool added = false;
        // Watches for the next add dialog only; the later steps register their own handlers.
        auto adding = std::make_unique<OnNextDialog<CAddNewFavoriteDlg>>([&](CAddNewFavoriteDlg& add) {
            EXPECT_EQ(add.GetTitle(), LoadResourceText(ids::kStrAddFavoriteCaption));
            uitest::TypeInto(uitest::TextOf(add, CAddNewFavoriteDlg::kIdcName), "Grace");
            uitest::TypeInto(uitest::TextOf(add, CAddNewFavoriteDlg::kIdcDN), "uid=grace,ou=people,o=lab");
            uitest::Screenshot(add, "favorite-add");
            uitest::Click(add, wxID_OK);
            added = true;
        });
        Press(dialog, WXK_INSERT);
        // The new favourite is appended after the four stored rows, at index 4.
        EXPECT_TRUE(uitest::RunUntil([&] { return added && Row(dialog, "Grace") == 4; }, 10000));
        EXPECT_EQ(dialog.GetList()->GetSelItem(), 4);
        EXPECT_EQ(Shown(dialog), "uid=grace,ou=people,o=lab");

        // F2: the edit dialog with the row's name and DN.
        Select(dialog, "Ada");
        bool edited = false;
        OnNextDialog<CAddNewFavoriteDlg> editing([&](CAddNewFavoriteDlg& edit) {
            EXPECT_EQ(edit.GetTitle(), LoadResourceText(ids::kStrEditFavoriteCaption));
            EXPECT_EQ(uitest::TextOf(edit, CAddNewFavoriteDlg::kIdcName).GetValue(), "Ada");
            EXPECT_EQ(uitest::TextOf(edit, CAddNewFavoriteDlg::kIdcDN).GetValue(), "uid=ada,ou=people,o=lab");
            uitest::TypeInto(uitest::TextOf(edit, CAddNewFavoriteDlg::kIdcName), "Ada L.");
            uitest::TypeInto(uitest::TextOf(edit, CAddNewFavoriteDlg::kIdcDN), "uid=ada,ou=staff,o=lab");
            uitest::Click(edit, wxID_OK);
            edited = true;
        });
        Press(dialog, WXK_F2);
        // The edit changes the row in place, so "Ada L." keeps index 1.
        EXPECT_TRUE(uitest::RunUntil([&] { return edited && Row(dialog, "Ada L.") == 1; }, 10000));
        EXPECT_EQ(Shown(dialog), "uid=ada,ou=staff,o=lab");

        // Opening the empty last row adds too.
        OnNextDialog<CAddNewFavoriteDlg> addingFromTheRow([&](CAddNewFavoriteDlg& add) {
            uitest::TypeInto(uitest::TextOf(add, CAddNewFavoriteDlg::kIdcName), "Top");
            uitest::TypeInto(uitest::TextOf(add, CAddNewFavoriteDlg::kIdcDN), "o=lab");
            uitest::Click(add, wxID_OK);
        });
        // Selecting the empty row and pressing Return opens the add dialog too. "Top" then lands
        // at 5, after Grace.
        dialog.GetList()->SelectItem(dialog.GetList()->GetNewItemRow());
        Press(dialog, WXK_RETURN);
        EXPECT_TRUE(uitest::RunUntil([&] { return Row(dialog, "Top") == 5; }, 10000));

        // Rename in place: a stored name is refused and the old one kept.
        dialog.GetList()->BeginRename(Row(dialog, "Grace"));
        wxTextCtrl* editor = dialog.GetList()->GetListCtrl()->GetEditControl();
        ASSERT_NE(editor, nullptr);
        // "people" differs from the stored "People" only in case, and it is still refused; the
        // message quotes the text as typed.
        editor->SetValue("people");
        Press(dialog, WXK_RETURN);
        // Grace keeps its row and its name after the refusal.
        EXPECT_EQ(Row(dialog, "Grace"), 4);
        // There is exactly one message, since no earlier step asked anything.
        ASSERT_EQ(Asked().size(), 1u);
        EXPECT_EQ(Asked()[0], FormatResourceText(ids::kStrFavoriteNameTaken, {L"people"}));
        dialog.GetList()->BeginRename(Row(dialog, "Grace"));
        editor = dialog.GetList()->GetListCtrl()->GetEditControl();
        ASSERT_NE(editor, nullptr);
        editor->SetValue("Grace H.");
        Press(dialog, WXK_RETURN);
        EXPECT_EQ(Row(dialog, "Grace H."), 4);

        // Delete by its key and by its button.
        Select(dialog, "Root");
        // Root goes by the Delete key and Smith by button 2, leaving four rows.
        Press(dialog, WXK_DELETE);
        Select(dialog, "Smith");
        ClickListButton(dialog, 2);
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"People", "Ada L.", "Grace H.", "Top"}));

        // Move up and down by their keys and their buttons.
        Select(dialog, "Grace H.");
        // Two moves take Grace H. from index 2 to 0, and the DN display follows it.
        Press(dialog, WXK_UP, wxMOD_ALT);
        Press(dialog, WXK_UP, wxMOD_ALT);
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Grace H.", "People", "Ada L.", "Top"}));
        EXPECT_EQ(Shown(dialog), "uid=grace,ou=people,o=lab");
        Select(dialog, "People");
        // People moves down to {Grace H., Ada L., People, Top}. Top moves up by button 3 to {Grace
        // H., Ada L., Top, People}. Grace H. moves down by button 4, giving the result checked
        // below.
        Press(dialog, WXK_DOWN, wxMOD_ALT);
        Select(dialog, "Top");
        ClickListButton(dialog, 3);
        Select(dialog, "Grace H.");
        ClickListButton(dialog, 4);
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Ada L.", "Grace H.", "Top", "People"}));
        // Grace H. is still selected after its move, so its DN is still shown.
        EXPECT_EQ(Shown(dialog), "uid=grace,ou=people,o=lab");
        uitest::Screenshot(dialog, "favorites-manager-changed");
        reached = true;
        uitest::Click(dialog, wxID_OK);
    });
    CFavoritesManagerDlg dialog(profile, nullptr);
    EXPECT_EQ(dialog.DoModal(), wxID_OK);
    EXPECT_TRUE(reached);

    const std::vector<CFavorite> expected = {CFavorite("Ada L.", "uid=ada,ou=staff,o=lab"),
                                             CFavorite("Grace H.", "uid=grace,ou=people,o=lab"),
                                             CFavorite("Top", "o=lab"), CFavorite("People", "ou=people,o=lab")};
    // After OK, the profile in memory holds the rows in their final order and with their edited
    // texts.
    EXPECT_EQ(Favorites(profile.GetFavorites()), expected) << Describe(Favorites(profile.GetFavorites()));
    // The fresh process proves the same list was written to the settings, not just kept in memory.
    const std::vector<CFavorite> read = ReadInFreshProcess(profile);
    EXPECT_EQ(read, expected) << Describe(read);
}

// Settings that refuse the favourites (a trigger stands in for a full disk):
// a message says so, and the stored list stays whole as it was.
TEST_F(FavoritesManagerTest, FavouritesTheSettingsRefuseAreReportedAndTheStoredListStays)
{
    CServerProfile profile = SavedProfile();
    // Armed only after the profile is saved, so only the manager's save on OK meets the refusal.
    ASSERT_TRUE(testsupport::RefuseSettingsValues(UserFile(), "0001 : %"));
    WhenShown<CFavoritesManagerDlg>([&](CFavoritesManagerDlg& dialog) {
        Select(dialog, "Ada");
        Press(dialog, WXK_DELETE);
        uitest::Click(dialog, wxID_OK);
    });
    CFavoritesManagerDlg dialog(profile, nullptr);
    EXPECT_EQ(dialog.DoModal(), wxID_OK);
    // OK still closes the dialog; the one message says the favourites were not saved.
    EXPECT_EQ(Asked(), std::vector<std::wstring>{LoadResourceText(ids::kStrFavoritesNotSaved)});
    // Deleting Ada leaves three favourites in memory even though they were not stored.
    EXPECT_EQ(profile.GetFavorites().GetCount(), 3u) << "kept in memory";
    const std::vector<CFavorite> read = ReadInFreshProcess(profile);
    // The fresh process still reads all four favourites as first saved.
    EXPECT_EQ(read, Favorites(stored)) << Describe(read);
}

// With a window manager, as a person meets it: the mouse and the keys.
class FavoritesManagerWindowTest : public FavoritesManagerTest {
protected:
    // Moves to the window's centre, pauses so the move registers, clicks once or twice, then waits
    // 300 ms for the click's effect.
    static void ClickOn(wxWindow& window, bool twice = false)
    {
        const wxRect place = window.GetScreenRect();
        wxUIActionSimulator mouse;
        mouse.MouseMove(place.x + place.width / 2, place.y + place.height / 2);
        uitest::RunFor(100);
        if (twice)
            mouse.MouseDblClick();
        else
            mouse.MouseClick();
        uitest::RunFor(300);
    }
};

// A row deleted while its name is edited in place takes the editing with
// it: the next row keeps its name. The manager's add dialog keeps OK greyed
// while its DN is empty or blanks, as the person types it. OK stores what
// the rows show.
TEST_F(FavoritesManagerWindowTest, DeletingARowEndsItsNameEditingAndTheAddDialogWantsADN)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    // Only three favourites this time, with no Root row.
    stored = CFavoriteList();
    stored.Add(CFavorite("People", "ou=people,o=lab"));
    stored.Add(CFavorite("Ada", "uid=ada,ou=people,o=lab"));
    stored.Add(CFavorite("Smith", "cn=Smith\\, John,ou=people,o=lab"));
    CServerProfile profile = SavedProfile();
    bool editorGone = false, addClosed = false;
    // OK's state after each step of the typing in the add dialog.
    std::vector<std::string> okWhileTyping;
    std::vector<std::string> rowsAfterDelete;
    WhenShown<CFavoritesManagerDlg>([&](CFavoritesManagerDlg& dialog) {
        // Raised and waited for until active, so the simulated input reaches this dialog.
        dialog.Raise();
        uitest::RunUntil([&] { return dialog.IsActive(); }, 5000);
        uitest::RunFor(300);
        wxListCtrl& list = *dialog.GetList()->GetListCtrl();
        wxRect row;
        // Aims 10 pixels into Ada's label, halfway down the row; a double click there opens the
        // name editor.
        list.GetItemRect(Row(dialog, "Ada"), row, wxLIST_RECT_LABEL);
        wxUIActionSimulator input;
        input.MouseMove(list.ClientToScreen(row.GetLeftTop() + wxPoint(10, row.height / 2)));
        uitest::RunFor(100);
        input.MouseDblClick();
        uitest::RunUntil([&] { return list.GetEditControl() != nullptr; }, 3000);
        ASSERT_NE(list.GetEditControl(), nullptr) << "no name editor";
        uitest::RunFor(200);
        // Typed into the open editor, so the rename is pending when the row is deleted.
        input.Text("Lovelace");
        uitest::RunFor(300);
        // Button 2 deletes the row.
        ClickOn(*dialog.GetList()->GetButton(2)); // Delete
        uitest::RunFor(300);
        // Both are read right after the delete, before the add dialog can change anything.
        editorGone = list.GetEditControl() == nullptr;
        rowsAfterDelete = Rows(dialog);
        uitest::Screenshot(dialog, "favorites-manager-deleted-while-renaming");

        // Insert: the add dialog; a name, then the DN typed a key at a time.
        OnNextDialog<CAddNewFavoriteDlg> adding([&](CAddNewFavoriteDlg& add) {
            add.Raise();
            uitest::RunUntil([&] { return add.IsActive(); }, 5000);
            wxWindow& ok = *add.FindWindow(wxID_OK);
            // Waits for the typing to be handled, then records OK's state under the step's label.
            auto step = [&](const char* what) {
                uitest::RunFor(300);
                okWhileTyping.push_back(std::string(what) + (ok.IsEnabled() ? " enabled" : " greyed"));
            };
            ClickOn(uitest::TextOf(add, CAddNewFavoriteDlg::kIdcName));
            wxUIActionSimulator().Text("Top");
            step("name");
            ClickOn(uitest::TextOf(add, CAddNewFavoriteDlg::kIdcDN));
            // Blanks alone leave OK greyed, because they count as no DN.
            wxUIActionSimulator().Text("  ");
            step("blanks");
            wxUIActionSimulator().Text("o");
            step("o");
            // Backspace removes the "o", leaving only blanks, so OK greys again.
            wxUIActionSimulator().Char(WXK_BACK);
            step("back");
            // The blanks selected and typed over.
            wxUIActionSimulator().Char('A', wxMOD_CONTROL);
            wxUIActionSimulator().Text("o=lab");
            step("o=lab");
            uitest::Screenshot(add, "favorite-add-with-dn");
            ClickOn(ok);
            uitest::RunFor(200);
            addClosed = !add.IsModal();
            // Ends a dialog that refused the DN, so the manager's handler can finish.
            if (add.IsModal())
                add.EndModal(wxID_CANCEL);
        });
        // Button 0 opens the add dialog.
        ClickOn(*dialog.GetList()->GetButton(0));
        uitest::RunUntil([&] { return Row(dialog, "Top") >= 0; }, 10000);
        EXPECT_EQ(Shown(dialog), "o=lab");
        ClickOn(*dialog.FindWindow(wxID_OK));
        // A fallback that ends the manager if the OK click was missed; the DoModal check below
        // then fails instead of the test hanging.
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    CFavoritesManagerDlg dialog(profile, nullptr);
    EXPECT_EQ(dialog.DoModal(), wxID_OK);
    EXPECT_TRUE(editorGone) << "the name editor stayed open";
    EXPECT_TRUE(addClosed) << "the add dialog refused the DN";
    EXPECT_EQ(okWhileTyping,
              (std::vector<std::string>{"name greyed", "blanks greyed", "o enabled", "back greyed", "o=lab enabled"}));
    // The deleted row took the pending "Lovelace" with it, and Smith keeps its own name.
    EXPECT_EQ(rowsAfterDelete, (std::vector<std::string>{"People", "Smith"}));
    const std::vector<CFavorite> expected = {CFavorite("People", "ou=people,o=lab"),
                                             CFavorite("Smith", "cn=Smith\\, John,ou=people,o=lab"),
                                             CFavorite("Top", "o=lab")};
    const std::vector<CFavorite> read = ReadInFreshProcess(profile);
    EXPECT_EQ(read, expected) << Describe(read);
}

// A new, empty manager shows its empty row selected, as a field to type
// in. What a person types there at once, before the manager has even been
// given the keyboard, is the new favourite's name: Tab goes on to its DN
// and Return adds it; OK stores it whole.
TEST_F(FavoritesManagerWindowTest, KeysTypedAtOnceIntoAnEmptyManagerMakeTheWholeFavourite)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    // An empty list, so the manager opens showing only its empty row.
    stored = CFavoriteList();
    CServerProfile profile = SavedProfile();
    // An owner window that is already active when the manager appears.
    const dialogtest::OwnerFrame owner(dialogtest::OwnerPlace::WhereTheManagerPutsIt);
    ASSERT_TRUE(owner.IsActive()) << "the owner window did not come up";
    bool added = false;
    std::string shown;
    WhenShown<CFavoritesManagerDlg>([&](CFavoritesManagerDlg& dialog) {
        // Typed as soon as the manager shows, with no raise or wait first.
        wxUIActionSimulator keys;
        keys.Text("Walk fav");
        keys.Char(WXK_TAB);
        keys.Text("ou=people,o=lab");
        keys.Char(WXK_RETURN);
        added = uitest::RunUntil(
            [&] { return dialog.GetList()->GetCount() > 0 && uitest::Modals().running.back() == &dialog; }, 10000);
        uitest::RunFor(300);
        shown = Shown(dialog);
        uitest::Screenshot(dialog, "favorites-manager-typed-at-once");
        // Ends any other dialog still running, so the manager's OK can be reached.
        for (wxDialog* running : uitest::Modals().running)
            if (running != &dialog && running->IsModal())
                running->EndModal(wxID_CANCEL);
        ClickOn(*dialog.FindWindow(wxID_OK));
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    // The owner frame is passed as the parent.
    CFavoritesManagerDlg dialog(profile, &owner.Frame());
    EXPECT_EQ(dialog.DoModal(), wxID_OK);
    EXPECT_TRUE(added) << "no favourite was added";
    EXPECT_EQ(shown, "ou=people,o=lab");
    const std::vector<CFavorite> expected = {CFavorite("Walk fav", "ou=people,o=lab")};
    const std::vector<CFavorite> read = ReadInFreshProcess(profile);
    EXPECT_EQ(read, expected) << Describe(read);
}

// A second click on the selected empty row, where the list would edit a
// name in place, opens the add dialog: no row is made without a DN, and
// OK stores every row the manager shows, in its order.
TEST_F(FavoritesManagerWindowTest, ASecondClickOnTheEmptyRowAddsAWholeFavouriteAndOkStoresEveryRowShown)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager";
    CServerProfile profile = SavedProfile();
    bool addOpened = false;
    std::vector<std::string> shown;
    WhenShown<CFavoritesManagerDlg>([&](CFavoritesManagerDlg& dialog) {
        dialog.Raise();
        uitest::RunUntil([&] { return dialog.IsActive(); }, 5000);
        uitest::RunFor(300);
        wxListCtrl& list = *dialog.GetList()->GetListCtrl();
        // Records whether the second click opened the add dialog, then fills in a whole favourite
        // and presses OK.
        OnNextDialog<CAddNewFavoriteDlg> adding([&](CAddNewFavoriteDlg& add) {
            addOpened = true;
            add.Raise();
            uitest::RunUntil([&] { return add.IsActive(); }, 5000);
            ClickOn(uitest::TextOf(add, CAddNewFavoriteDlg::kIdcName));
            wxUIActionSimulator().Text("Grace");
            uitest::RunFor(200);
            ClickOn(uitest::TextOf(add, CAddNewFavoriteDlg::kIdcDN));
            wxUIActionSimulator().Text("uid=grace,o=lab");
            uitest::RunFor(300);
            ClickOn(*add.FindWindow(wxID_OK));
            uitest::RunFor(200);
            if (add.IsModal())
                add.EndModal(wxID_CANCEL);
        });
        // A click selects the empty row; a second one, slower than a
        // double click, on the selected row.
        wxRect row;
        // The label area of the empty row, aimed at 10 pixels in and halfway down, as in the
        // rename test.
        list.GetItemRect(dialog.GetList()->GetNewItemRow(), row, wxLIST_RECT_LABEL);
        wxUIActionSimulator mouse;
        mouse.MouseMove(list.ClientToScreen(row.GetLeftTop() + wxPoint(10, row.height / 2)));
        uitest::RunFor(100);
        mouse.MouseClick();
        // The one-second gap keeps the two clicks from counting as a double click.
        uitest::RunFor(1000);
        mouse.MouseClick();
        uitest::RunUntil([&] { return addOpened || list.GetEditControl() != nullptr; }, 5000);
        // If an editor opened instead, a name is typed in place. "Half" then shows among the rows,
        // and the addOpened check fails with its message.
        if (list.GetEditControl()) {
            // A name typed in place, as the list offers it.
            uitest::RunFor(200);
            wxUIActionSimulator().Text("Half");
            uitest::RunFor(200);
            wxUIActionSimulator().Char(WXK_RETURN);
            uitest::RunFor(300);
        }
        // Waits for either outcome, so the test ends in both cases.
        uitest::RunUntil([&] { return Row(dialog, "Grace") >= 0 || Row(dialog, "Half") >= 0; }, 10000);
        uitest::RunFor(300);
        shown = Rows(dialog);
        uitest::Screenshot(dialog, "favorites-manager-second-click-on-the-empty-row");
        ClickOn(*dialog.FindWindow(wxID_OK));
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    CFavoritesManagerDlg dialog(profile, nullptr);
    EXPECT_EQ(dialog.DoModal(), wxID_OK);
    EXPECT_TRUE(addOpened) << "the second click edited a name in place";
    // Every stored row, Root included, followed by the new favourite at the end.
    EXPECT_EQ(shown, (std::vector<std::string>{"People", "Ada", "Smith", "Root", "Grace"}));
    // This local shadows the fixture's list and holds only the names read back.
    std::vector<std::string> stored;
    for (const CFavorite& favorite : ReadInFreshProcess(profile))
        stored.push_back(favorite.GetText());
    // Checks that the stored order matches the rows shown, name for name.
    EXPECT_EQ(stored, shown) << "the rows shown and the favourites stored";
}

TEST_F(FavoritesManagerTest, CancelChangesNothing)
{
    CServerProfile profile = SavedProfile();
    WhenShown<CFavoritesManagerDlg>([&](CFavoritesManagerDlg& dialog) {
        Select(dialog, "Ada");
        Press(dialog, WXK_DELETE);
        Select(dialog, "Root");
        // After Ada's deletion the rows are People, Smith, Root; moving Root up puts it before
        // Smith.
        Press(dialog, WXK_UP, wxMOD_ALT);
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"People", "Root", "Smith"}));
        uitest::Click(dialog, wxID_CANCEL);
    });
    CFavoritesManagerDlg dialog(profile, nullptr);
    EXPECT_EQ(dialog.DoModal(), wxID_CANCEL);
    // Cancel leaves the profile in memory as it was saved.
    EXPECT_EQ(Favorites(profile.GetFavorites()), Favorites(stored));
    const std::vector<CFavorite> read = ReadInFreshProcess(profile);
    // The settings still hold the original four favourites.
    EXPECT_EQ(read, Favorites(stored)) << Describe(read);
}

} // namespace
