/*
 * The resizable schema viewer: a list of schema kinds beside the shared schema tree. OnInitDialog
 * lists the kinds, fills the General summary, binds the events, anchors the controls and widens
 * the window so the opened summary lines fit. Selecting a kind or ticking by-OID sets the
 * browser's state and refreshes the tree.
 */
#include "dialogs/schema/CSchemaViewerDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/listctrl.h>

#include "schema/LDAPSchema.h"

namespace {

// Where the widest text of the tree's open lines ends, in client pixels.
int OpenLinesRight(const wxTreeCtrlBase& tree, const wxTreeItemId& parent)
{
    // Measures label text only and recurses into expanded items; collapsed branches are skipped
    // because their lines are not shown.
    int right = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie)) {
        wxRect text;
        // An item with no rectangle to report adds nothing.
        if (tree.GetBoundingRect(c, text, true))
            right = std::max(right, text.GetRight() + 1);
        if (tree.IsExpanded(c))
            right = std::max(right, OpenLinesRight(tree, c));
    }
    return right;
}

} // namespace

CSchemaViewerDlg::CSchemaViewerDlg(CLDAPSchema* schema, wxWindow* parent)
    : CResizableDialog(kIddSchemaViewer, parent), CSchemaBrowser(schema)
{
}

bool CSchemaViewerDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    m_byOid = dynamic_cast<wxCheckBox*>(FindWindow(kIdcSchemaByOid));
    m_kinds = dynamic_cast<wxListCtrl*>(FindWindow(kIdcSchemaKinds));
    if (!m_byOid || !m_kinds || !MakeTree(*this, kIdcSchemaTree))
        return false;
    InitImages();

    // One column filling the list, less two pixels.
    m_kinds->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, m_kinds->GetClientSize().x - 2);
    const std::shared_ptr<const CSchemaContent> content =
        m_schema ? m_schema->GetContent() : std::make_shared<const CSchemaContent>();
    // Every kind with elements, whatever the load state.
    long row = 0;
    for (const SchemaKindChoice& choice : SchemaKindChoices(*content, true)) {
        m_kinds->InsertItem(row, wxString(choice.name));
        // The kind goes in the row's data, and OnKindSelected reads it back.
        m_kinds->SetItemData(row, choice.kind);
        ++row;
    }
    // Row 0 is selected before the handler is bound, so this triggers no refresh of its own.
    m_kinds->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    CSchemaBrowser::Refresh();
    // Disabled while the General summary shows; OnKindSelected enables it for other kinds.
    m_byOid->Enable(false);

    m_kinds->Bind(wxEVT_LIST_ITEM_SELECTED, &CSchemaViewerDlg::OnKindSelected, this);
    m_byOid->Bind(wxEVT_CHECKBOX, &CSchemaViewerDlg::OnByOid, this);
    m_tree->Bind(wxEVT_TREE_ITEM_EXPANDING, [this](wxTreeEvent& event) { ExpandElement(event.GetItem()); });
    m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& event) {
        ShowWholeValue(event.GetItem());
        event.Skip();
    });

    // The kinds list stretches down only and the tree both ways, while the check box and Cancel
    // keep to the bottom corners.
    AddAnchoredChildren({{kIdcSchemaByOid, AnchorBottomLeft},
                         {kIdcSchemaKinds, AnchorTopLeft, AnchorBottomLeft},
                         {kIdcSchemaTree, AnchorTopLeft, AnchorBottomRight},
                         {wxID_CANCEL, AnchorBottomRight}});
    ShowSizeGrip(true);
    // After Refresh, so the General groups are open and can be measured.
    WidenForOpenLines();
    EnableSaveRestore(L"SchemaViewer");
    return true;
}

void CSchemaViewerDlg::WidenForOpenLines()
{
    // A little room after the text, as between the tree's icon and label.
    constexpr int kTextGap = 4;
    // E.g. text ending at 300 in a 250-wide client: 300 + 4 - 250 = 54 missing.
    const int missing = OpenLinesRight(*m_tree, m_tree->GetRootItem()) + kTextGap - m_tree->GetClientSize().x;
    if (missing <= 0)
        return;
    // A window found on no display falls back to display 0.
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0 : static_cast<unsigned>(display)).GetClientArea();
    // The client area, as the template's size is kept: the frame the window
    // manager adds is not known before the window is mapped.
    const wxSize client = GetClientSize();
    const int frame = GetSize().x - client.x;
    // Grows by missing, but never past the screen width less the frame, and never shrinks. Client
    // 400, missing 100, area 1280, frame 16 gives min(500, 1264) = 500. An area narrower than the
    // client gives 400 and returns.
    const int width = std::min(client.x + missing, std::max(client.x, area.width - frame));
    if (width == client.x)
        return;
    SetClientSize(width, client.y);
    ArrangeChildren();
}

void CSchemaViewerDlg::OnKindSelected(wxListEvent& event)
{
    const long row = event.GetIndex();
    // Selecting the current row again refreshes nothing.
    if (row < 0 || row == m_selectedRow)
        return;
    m_selectedRow = row;
    m_kind = static_cast<int>(m_kinds->GetItemData(row));
    m_byOid->Enable(m_kind != kBrowseGeneral);
    CSchemaBrowser::Refresh();
}

void CSchemaViewerDlg::OnByOid(wxCommandEvent&)
{
    m_checkState = m_byOid->GetValue() ? 1 : 0;
    m_namesMode = m_checkState == 0;
    CSchemaBrowser::Refresh();
}

int ShowSchemaViewer(CLDAPSchema& schema, wxWindow* parent)
{
    CSchemaViewerDlg dialog(&schema, parent);
    // Returns DoModal's result.
    return dialog.DoModal();
}
