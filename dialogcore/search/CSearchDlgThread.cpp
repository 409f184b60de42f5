/*
 * Runs the search dialog's search on a worker thread. DoWork turns the request into a base, scope
 * and attribute list, and RunSearch hands each entry to a callback. The callback builds a
 * SearchRow with MakeRow and collects it in m_batch. Flush moves the batch into the shared
 * SearchRowSink and posts WM_SEARCH_ROWS only when the sink was empty, so one message covers every
 * row added until the dialog calls Take. Stop sets m_stop: later entries are then dropped and
 * OnError stays silent.
 */
#include "dialogcore/search/CSearchDlgThread.h"

#include <chrono>

#include "base/Utf8.h"
#include "ldap/FormatLDAPError.h"
#include "ldap/LDAPAttribute.h"
#include "ldap/LDAPEntry.h"
#include "ldap/LDAPResponse.h"
#include "platform/Messages.h"

using namespace arbldap;

namespace {

// Rows are handed on in bunches of at most this many, so that the dialog
// sees the first ones while the rest are still being read.
constexpr size_t kBatchRows = 256;

} // namespace

bool SearchRowSink::Add(std::vector<SearchRow>&& rows)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // An empty sink means no WM_SEARCH_ROWS is waiting, so only the first Add after a Take asks
    // the caller to post one.
    const bool wasEmpty = m_rows.empty();
    if (wasEmpty)
        m_rows = std::move(rows);
    else
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    return wasEmpty;
}

std::vector<SearchRow> SearchRowSink::Take()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<SearchRow> rows;
    // Swapping under the lock leaves the sink empty, so the next Add reports it was empty and a
    // new message goes out.
    rows.swap(m_rows);
    return rows;
}

CSearchDlgThread::CSearchDlgThread(LDAPConnectionPtr connection, SearchRequest request, platform::ReceiverId dialog,
                                   std::shared_ptr<SearchRowSink> sink)
    : CLDAPFetchThread(std::move(connection), nullptr),
      m_request(std::move(request)),
      m_columns(SplitAttributeNames(m_request.attributeText)),
      m_notPrintable(WideToUtf8Text(m_request.notPrintableText)),
      m_dialog(dialog),
      m_sink(std::move(sink))
{
}

CSearchDlgThread::~CSearchDlgThread()
{
    SetConnection(nullptr);
    platform::Post(m_dialog, platform::WM_WORKER_ENDED, 0, 0);
}

void CSearchDlgThread::Stop()
{
    m_stop = true;
    RequestCancel();
}

SearchRow CSearchDlgThread::MakeRow(const LDAPEntry& entry, const SearchColumns& columns,
                                    const std::string& notPrintable)
{
    // The DN's column is made from the DN when shown.
    std::vector<std::string> cells(columns.GetCount() - 1);
    // Find gives 0 for the DN column and -1 for names not asked for; both are skipped. Asked-for
    // attributes the entry lacks keep an empty cell. Example: with columns DN, cn, mail, "mail"
    // gives 2 and lands in cells[1].
    for (const LDAPAttribute& attribute : entry.GetAttributes()) {
        const int column = columns.Find(attribute.GetName());
        if (column > 0)
            cells[static_cast<size_t>(column) - 1] = SearchCellText(attribute, notPrintable);
    }
    return SearchRow(entry.GetDN(), cells);
}

void CSearchDlgThread::Flush()
{
    if (m_batch.empty())
        return;
    std::vector<SearchRow> batch;
    // m_batch is emptied before the rows go on, so the callback starts a fresh batch.
    batch.swap(m_batch);
    if (m_sink && m_sink->Add(std::move(batch)))
        platform::Post(m_dialog, WM_SEARCH_ROWS, 0, 0);
}

void CSearchDlgThread::DoWork()
{
    const std::string base = WideToUtf8Text(SearchBaseFromText(m_request.baseText));
    const StringList attributes = AttributeNamesToRequest(m_request.attributeText);
    // LDAP scope numbers: 1 is one level, 2 is subtree. Any other scope value searches the
    // subtree.
    const int scope = m_request.scope == SearchScope::OneLevel ? 1 : 2;
    auto lastFlush = std::chrono::steady_clock::now();
    try {
        RunSearch(base, scope, WideToUtf8Text(m_request.filter), attributes, false,
                  [&](std::unique_ptr<LDAPEntryResponse> entry) {
                      if (!entry || m_stop)
                          return;
                      m_batch.push_back(MakeRow(entry->GetEntry(), m_columns, m_notPrintable));
                      const auto now = std::chrono::steady_clock::now();
                      // Rows go out after 256 are collected or 20 ms since the last flush,
                      // whichever comes first. A slow server's few rows still show promptly. The
                      // time is only checked when an entry arrives, so a lone row waits until the
                      // next entry or the final Flush.
                      if (m_batch.size() >= kBatchRows || now - lastFlush >= std::chrono::milliseconds(20)) {
                          Flush();
                          lastFlush = now;
                      }
                  });
    } catch (...) {
        // Rows read before a failure still reach the dialog before the exception goes on.
        Flush();
        throw;
    }
    Flush();
}

void CSearchDlgThread::OnError(LDAPException error)
{
    // A search that was stopped ends by the user's choice, so its failure is not reported.
    if (m_stop)
        return;
    platform::Post(m_dialog, WM_SEARCH_ERROR, 0, 0, platform::MakeValuePayload(FormatLDAPError(error)));
}

bool CSearchDlgThread::CheckResult(int)
{
    return true;
}
