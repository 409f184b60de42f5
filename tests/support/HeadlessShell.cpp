/*
 * Provides test doubles for the list view and message box, and a HeadlessShell that installs them
 * together with a document as the active ports for its lifetime. The list view counts animation
 * shows and hides and logs each selection-suspend call; the message box answers from a queue.
 */
#include "tests/support/HeadlessShell.h"

namespace platform {

void HeadlessListView::ShowAnimation()
{
    animationShown = true;
    ++animationShows;
}

void HeadlessListView::HideAnimation()
{
    animationShown = false;
    ++animationHides;
}

void HeadlessListView::SuspendSelectionHandling(bool suspend)
{
    selectionSuspended = suspend;
    // Every call is logged, so tests can check the order of suspends and resumes.
    suspendCalls.push_back(suspend);
}

int ScriptedMessageBox::Show(const std::wstring& text, uint32_t style)
{
    return ShowCaptioned(text, std::wstring(), style);
}

int ScriptedMessageBox::ShowCaptioned(const std::wstring& text, const std::wstring& caption, uint32_t style)
{
    // Each question is recorded before answering, even when no answer is queued.
    asked.push_back(Asked{text, style, caption});
    if (m_answers.empty())
        return kIdCancel;
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

HeadlessShell::HeadlessShell()
    : m_previousDocument(SetDocumentPort(m_document)),
      m_previousListView(SetListViewPort(m_listView)),
      m_previousMessageBox(SetMessageBoxPort(m_messageBox))
{
}

HeadlessShell::~HeadlessShell()
{
    // The previous ports are put back in the reverse order of installation.
    SetMessageBoxPort(std::move(m_previousMessageBox));
    SetListViewPort(std::move(m_previousListView));
    SetDocumentPort(std::move(m_previousDocument));
}

} // namespace platform
