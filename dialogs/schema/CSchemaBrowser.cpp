/*
 * Fills and drives the schema tree for the pages that derive from it. MakeTree swaps the
 * template's placeholder for a LazyTreeCtrl. Refresh then rebuilds the whole tree from a fresh
 * content snapshot: either the General summary, or one top item per element of the current kind.
 * Element items carry only an OID and show an expand button, and ExpandElement builds their lines
 * from the same snapshot on first expansion. Lines the content cut short carry their whole value,
 * which ShowWholeValue opens in its own window.
 */
#include "dialogs/schema/CSchemaBrowser.h"

#include <wx/imaglist.h>
#include <wx/menuitem.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "dialogs/schema/CSchemaValueDlg.h"
#include "ids/StringIds.h"
#include "schema/LDAPSchema.h"
#include "shellwidgets/UiResources.h"

namespace {

constexpr unsigned kBitmapImages = 210;

// An element item whose detail lines are still to be built.
class CElementData : public wxTreeItemData {
public:
    explicit CElementData(std::string oid) : m_oid(std::move(oid)) {}
    const std::string& GetOID() const { return m_oid; }

private:
    std::string m_oid;
};

// A line cut in the tree keeps its whole value here.
class CWholeValueData : public wxTreeItemData {
public:
    CWholeValueData(std::wstring name, std::string value) : m_name(std::move(name)), m_value(std::move(value)) {}
    const std::wstring& GetName() const { return m_name; }
    const std::string& GetValue() const { return m_value; }

private:
    std::wstring m_name;
    std::string m_value;
};

std::wstring Word(unsigned id)
{
    // The words are button labels in the library; a tree shows no mnemonics.
    return wxStripMenuCodes(ui::ResourceString(id)).ToStdWstring();
}

} // namespace

CSchemaBrowser::CSchemaBrowser(CLDAPSchema* schema)
    : m_yes(Word(ids::kStrYes)), m_no(Word(ids::kStrNo)), m_schema(schema)
{
}

bool CSchemaBrowser::MakeTree(wxWindow& dialog, int id)
{
    // The template keeps the tree's place: position, size, sizer item and
    // turn in the tab order, all of which the tree takes over.
    wxWindow* place = dialog.FindWindow(id);
    if (!place)
        return false;
    auto* tree =
        new ui::LazyTreeCtrl(place->GetParent(), wxID_ANY, place->GetPosition(), place->GetSize(),
                             wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN);
    // Placed in the tab order while the place still exists to stand after.
    tree->MoveAfterInTabOrder(place);
    // Without a containing sizer the tree keeps only the place's position and size.
    if (wxSizer* sizer = place->GetContainingSizer())
        sizer->Replace(place, tree);
    place->Destroy();
    // The id moves to the tree only after the place is gone, so one window holds it and
    // FindWindow(id) finds the tree.
    tree->SetId(id);
    m_tree = tree;
    return true;
}

void CSchemaBrowser::InitImages()
{
    if (!m_tree)
        return;
    // 16x16 images with a mask. A wider strip is split into 16-pixel images, and white becomes
    // transparent. A missing bitmap leaves the list empty.
    auto images = std::make_unique<wxImageList>(16, 16, true);
    wxBitmap strip = ui::LoadBitmapResource("bitmap", kBitmapImages);
    if (strip.IsOk())
        images->Add(strip, *wxWHITE);
    // The tree takes ownership, hence release.
    m_tree->AssignImageList(images.release());
}

wxTreeItemId CSchemaBrowser::AddItem(const wxTreeItemId& parent, const SchemaTreeItem& item)
{
    // Recursive: a group and all its lines are added in one call, depth first.
    wxTreeItemId id = m_tree->AppendItem(parent, wxString(item.text), item.image, item.selectedImage);
    // Selected shows the selected image, expanded or not.
    m_tree->SetItemImage(id, item.selectedImage, wxTreeItemIcon_SelectedExpanded);
    // Only cut lines carry data, so ShowWholeValue ignores all the others.
    if (item.cut)
        m_tree->SetItemData(id, new CWholeValueData(item.name, item.whole));
    for (const SchemaTreeItem& child : item.children)
        AddItem(id, child);
    return id;
}

wxTreeItemId CSchemaBrowser::AddGroup(const wxTreeItemId& parent, const std::wstring& title, const StringList& lines)
{
    return AddItem(parent, SchemaGroupItem(title, lines));
}

void CSchemaBrowser::Refresh()
{
    if (!m_tree)
        return;
    wxBusyCursor wait;
    // Frozen so thousands of appended items are painted once, at Thaw.
    m_tree->Freeze();
    m_tree->DeleteAllItems();
    // The root stays hidden under wxTR_HIDE_ROOT, so its children show as top-level items.
    m_tree->AddRoot(wxString());
    // A new snapshot on each refresh, and an empty content without a schema. Later expansions read
    // this snapshot, so labels and details agree.
    m_content = m_schema ? m_schema->GetContent() : std::make_shared<const CSchemaContent>();
    if (m_kind == kBrowseGeneral)
        FillGeneral();
    else
        FillElements();
    m_tree->Thaw();
}

void CSchemaBrowser::FillGeneral()
{
    // Without a schema the summary shows as still being fetched, with timestamp 0.
    const int state = m_schema ? m_schema->GetLoadState() : kSchemaFetchInProgress;
    const int64_t stamp = m_schema ? m_schema->GetTimestamp() : 0;
    const wxTreeItemId root = m_tree->GetRootItem();
    for (const SchemaTreeItem& item :
         SchemaGeneralItems(state, *m_content, stamp, ui::ResourceString(ids::kStrSchemaSummaryGroup).ToStdWstring())) {
        wxTreeItemId id = AddItem(root, item);
        if (item.IsGroup()) {
            // In a single-selection tree the last group ends up selected.
            m_tree->SelectItem(id);
            m_tree->Expand(id);
        }
    }
}

void CSchemaBrowser::FillElements()
{
    const wxTreeItemId root = m_tree->GetRootItem();
    for (const SchemaElementLabel& element : SchemaElementLabels(*m_content, m_kind, m_namesMode)) {
        wxTreeItemId id = m_tree->AppendItem(root, wxString(element.label), kSchemaImageGroup,
                                             kSchemaImageGroupSelected, new CElementData(element.oid));
        m_tree->SetItemImage(id, kSchemaImageGroupSelected, wxTreeItemIcon_SelectedExpanded);
        // Marked as having children before it has any, so the expand button shows and the
        // expanding event reaches ExpandElement.
        m_tree->SetItemHasChildren(id, true);
    }
}

void CSchemaBrowser::ExpandElement(const wxTreeItemId& item)
{
    if (!m_tree || !item.IsOk())
        return;
    // Null for an item already expanded once and for any line, so those return.
    auto* data = dynamic_cast<CElementData*>(m_tree->GetItemData(item));
    if (!data)
        return;
    // Copied, not referenced: the data holding it is freed on the next line.
    const std::string oid = data->GetOID();
    // Built once: the item no longer names its record (the tree frees the data).
    m_tree->SetItemData(item, nullptr);
    for (const SchemaTreeItem& line : SchemaElementDetails(*m_content, m_kind, oid, m_namesMode, m_yes, m_no))
        AddItem(item, line);
}

void CSchemaBrowser::ShowWholeValue(const wxTreeItemId& item)
{
    if (!m_tree || !item.IsOk())
        return;
    // Element items and uncut lines fail this cast and open nothing.
    auto* data = dynamic_cast<CWholeValueData*>(m_tree->GetItemData(item));
    if (!data)
        return;
    // Opened over the top-level window rather than the tree itself.
    CSchemaValueDlg dialog(wxGetTopLevelParent(m_tree), data->GetName(), data->GetValue());
    dialog.ShowModal();
}
