/*
 * Binds a text field to a string source through up to two helpers: an inline completer, made only
 * when the options or a quick-complete format ask for it, and a proposal list that is always made.
 * Both end up owned by one binding, whose Enable reaches each of them. A window that is no text
 * entry, or a list that cannot hook in, gives null.
 */
#include "shellwidgets/RecentItemsCompletion.h"

#include <wx/window.h>
#include <wx/textentry.h>

#include "base/RefPtr.h"
#include "shellcore/EnumString.h"
#include "shellcore/InlineCompletion.h"
#include "shellwidgets/CAutoComplete.h"
#include "shellwidgets/CCompletionPopup.h"

namespace ui {

namespace {

// Owns both helpers for as long as the caller keeps the returned object; the inline one may be
// null.
class Binding : public IAutoCompletion {
public:
    Binding(std::unique_ptr<CAutoComplete> inline_, std::unique_ptr<CCompletionPopup> proposals)
        : m_inline(std::move(inline_)), m_proposals(std::move(proposals))
    {
    }
    void Enable(bool enable) override
    {
        // The inline helper is absent when the options did not ask for it or when its Init failed.
        if (m_inline)
            m_inline->Enable(enable);
        m_proposals->Enable(enable);
    }

private:
    std::unique_ptr<CAutoComplete> m_inline;
    std::unique_ptr<CCompletionPopup> m_proposals;
};

} // namespace

std::unique_ptr<IAutoCompletion> BindAutoCompletion(void* edit, IEnumString& source, uint32_t options,
                                                    const std::wstring& quickCompleteFormat)
{
    auto* window = static_cast<wxWindow*>(edit);
    // Only a wxWindow that is also a wxTextEntry is taken; any other window gives null before
    // anything is made.
    if (!dynamic_cast<wxTextEntry*>(window))
        return nullptr;
    std::unique_ptr<CAutoComplete> completion;
    // Example: options with neither kAutoAppend nor kUpDownDropsList and an empty format make no
    // inline helper at all.
    if (options & (kAutoAppend | kUpDownDropsList) || !quickCompleteFormat.empty()) {
        completion = std::make_unique<CAutoComplete>(source, options, quickCompleteFormat);
        // A failed Init drops only the inline helper, and the binding goes on with the proposals
        // alone.
        if (!completion->Init(window))
            completion.reset();
    }
    // The proposals under the field are ours too (the toolkit's list holds
    // the keyboard and the pointer while it shows); hooked last, the list
    // sees the field's keys first.
    auto proposals = std::make_unique<CCompletionPopup>(source, options);
    // Here a failed Init binds nothing, and the inline helper made above is destroyed with its
    // unique_ptr.
    if (!proposals->Init(window))
        return nullptr;
    return std::make_unique<Binding>(std::move(completion), std::move(proposals));
}

} // namespace ui
