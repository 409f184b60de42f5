/*
 * Builds the certificate viewer sheet with only OK and Cancel buttons.
 */
#include "dialogs/certificates/CX509CertSheet.h"

CX509CertSheet::CX509CertSheet(const wxString& caption, wxWindow* parent, int startPage)
    : CCommonPropertySheet(parent, caption, startPage, SheetButtons::OkCancel)
{
}
