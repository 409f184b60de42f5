/*
 * Creates a CBusyAnimation for each resource object of that class, taking its id, size and name,
 * then applies the usual window setup.
 */
#include "widgets/BusyAnimationXmlHandler.h"

#include "widgets/CBusyAnimation.h"

wxObject* BusyAnimationXmlHandler::DoCreateResource()
{
    auto* control = new CBusyAnimation(m_parentAsWindow, GetID(), GetSize());
    control->SetName(GetName());
    SetupWindow(control);
    return control;
}

bool BusyAnimationXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, "CBusyAnimation");
}
