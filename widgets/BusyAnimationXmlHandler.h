#pragma once
// Makes a CBusyAnimation from a resource file's
// <object class="CBusyAnimation">, with the object's name and size.

#include <wx/xrc/xmlres.h>

class BusyAnimationXmlHandler : public wxXmlResourceHandler {
public:
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;
};
