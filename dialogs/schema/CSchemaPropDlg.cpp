/*
 * The schema page in the advanced option sheet. Create loads the panel template, and OnInitDialog
 * finds its controls, puts the tree in place and fills the kinds box. Choosing a kind, or ticking
 * the by-OID box, sets the browser's kind or names mode and refreshes the tree. The refresh button
 * marks the schema dirty and disables itself.
 */
#include "dialogs/schema/CSchemaPropDlg.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>

#include "schema/SchemaCache.h"
#include "shellwidgets/UiResources.h"

CSchemaPropDlg::CSchemaPropDlg() = default;

// m_schemaRef holds the host's schema from the cache, and m_schema points at it for the browser.
CSchemaPropDlg::CSchemaPropDlg(arbldap::LDAPConnection* connection)
    : m_schemaRef(GetSchemaCache()->GetSchemaForHost(connection))
{
    m_schema = m_schemaRef.get();
}

wxString CSchemaPropDlg::GetPageTitle()
{
    return ui::ResourceString(kIddSchemaPage);
}

bool CSchemaPropDlg::Create(wxWindow* book)
{
    if (!ui::LoadPanelResource(this, book, kIddSchemaPage))
        return false;
    return OnInitDialog();
}

bool CSchemaPropDlg::OnInitDialog()
{
    m_byOid = dynamic_cast<wxCheckBox*>(FindWindow(kIdcSchemaPageByOid));
    m_kinds = dynamic_cast<wxComboBox*>(FindWindow(kIdcSchemaPageKinds));
    m_refresh = FindWindow(kIdcSchemaPageRefresh);
    // A template missing any of these controls fails the page.
    if (!m_byOid || !m_kinds || !m_refresh || !MakeTree(*this, kIdcSchemaPageTree))
        return false;
    InitImages();
    for (int id : {kIdcSchemaPageNote, kIdcSchemaPageLabel})
        if (wxWindow* label = FindWindow(id))
            label->Hide();

    const int state = m_schema ? m_schema->GetLoadState() : kSchemaFetchInProgress;
    // Without a schema the state reads as in progress, so finished is false and the IsDirty test
    // below never uses the null pointer.
    const bool finished = state != kSchemaFetchInProgress;
    // A refresh already asked for needs no button.
    if (finished && m_schema->IsDirty())
        m_refresh->Hide();
    const std::shared_ptr<const CSchemaContent> content =
        m_schema ? m_schema->GetContent() : std::make_shared<const CSchemaContent>();
    for (const SchemaKindChoice& choice : SchemaKindChoices(*content, finished))
        m_kinds->Append(wxString(choice.name), reinterpret_cast<void*>(static_cast<intptr_t>(choice.kind)));
    m_kinds->SetSelection(0);
    // Disabled while m_kind is still the General summary; OnKindChosen enables it for other kinds.
    m_byOid->Enable(false);
    CSchemaBrowser::Refresh();

    m_kinds->Bind(wxEVT_COMBOBOX, &CSchemaPropDlg::OnKindChosen, this);
    m_byOid->Bind(wxEVT_CHECKBOX, &CSchemaPropDlg::OnByOid, this);
    m_refresh->Bind(wxEVT_BUTTON, &CSchemaPropDlg::OnRefreshSchema, this);
    m_tree->Bind(wxEVT_TREE_ITEM_EXPANDING, [this](wxTreeEvent& event) { ExpandElement(event.GetItem()); });
    m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& event) {
        ShowWholeValue(event.GetItem());
        // Skipped so the tree's own handling of the activation still runs.
        event.Skip();
    });
    // The hidden controls give their room to the tree.
    Layout();
    return true;
}

void CSchemaPropDlg::OnKindChosen(wxCommandEvent&)
{
    const int row = m_kinds->GetSelection();
    if (row < 0)
        return;
    m_kind = static_cast<int>(reinterpret_cast<intptr_t>(m_kinds->GetClientData(static_cast<unsigned>(row))));
    m_byOid->Enable(m_kind != kBrowseGeneral);
    CSchemaBrowser::Refresh();
}

void CSchemaPropDlg::OnByOid(wxCommandEvent&)
{
    m_checkState = m_byOid->GetValue() ? 1 : 0;
    // Checked means OID labels, so names mode is its inverse.
    m_namesMode = m_checkState == 0;
    CSchemaBrowser::Refresh();
}

void CSchemaPropDlg::OnRefreshSchema(wxCommandEvent&)
{
    if (m_schema)
        m_schema->MarkDirty();
    // The button would leave no control holding the keys (F1, Escape): the
    // focus goes on to the next one first.
    if (m_refresh->HasFocus())
        m_refresh->Navigate();
    // Nothing enables it again while the page lives.
    m_refresh->Disable();
}
