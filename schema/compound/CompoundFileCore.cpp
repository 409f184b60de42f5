/*
 * Holds one open store's connection and transaction state, and runs element lookups, handle checks
 * and subtree deletions against its elements and chunks tables. A handle carries the core, an
 * element id and the epoch it was made in; Validate rejects it once Revert has raised the epoch,
 * or once its row is gone or holds another type. Each change goes through Change: its own
 * transaction on a direct file, or a savepoint inside one pending transaction on a transacted
 * file, which Commit ends, Revert drops and the destructor rolls back.
 */
#include "schema/compound/CompoundFileCore.h"

#include <sqlite3.h>

#include "schema/compound/CompoundFileFormat.h"
#include "schema/compound/CompoundOpenFiles.h"

namespace platform {

CompoundFileCore::CompoundFileCore(SqliteDb db, std::string key, bool transacted, bool writable)
    : m_db(std::move(db)), m_key(std::move(key)), m_transacted(transacted), m_writable(writable)
{
}

CompoundFileCore::~CompoundFileCore()
{
    // Uncommitted changes of a transacted file are dropped, as when it is reverted.
    if (m_inTransaction)
        SqliteExec(m_db.get(), "ROLLBACK");
    // The connection closes before the registration is removed, so the entry's whole-file lock,
    // which goes with the key's last registration, is still held while it closes.
    m_db.reset();
    CompoundOpenFiles::Instance().Remove(m_key);
}

bool CompoundFileCore::Lookup(int64_t id, uint32_t& type, uint64_t& size)
{
    SqliteStatement s(Db(), "SELECT type, size FROM elements WHERE id=?");
    if (s.Bind(1, id).Step() != SQLITE_ROW)
        return false;
    type = static_cast<uint32_t>(s.Int(0));
    size = static_cast<uint64_t>(s.Int(1));
    return true;
}

HRESULT CompoundFileCore::Validate(int64_t id, uint64_t epoch, uint32_t type, uint64_t* size)
{
    // The root id skips the epoch test, so root handles survive a Revert while every other handle
    // made before it fails here.
    if (id != kCompoundRootId && epoch != m_epoch)
        return STG_E_REVERTED;
    uint32_t t = 0;
    uint64_t n = 0;
    if (!Lookup(id, t, n) || t != type)
        return STG_E_REVERTED;
    if (size)
        *size = n;
    return S_OK;
}

HRESULT CompoundFileCore::FindChild(int64_t parent, const std::string& name, int64_t& id, uint32_t* type)
{
    SqliteStatement find(Db(), "SELECT id, type FROM elements WHERE parent=? AND fold=?");
    int rc = find.Bind(1, parent).BindText(2, FoldElementName(name)).Step();
    if (rc == SQLITE_DONE)
        return STG_E_FILENOTFOUND;
    if (rc != SQLITE_ROW)
        return StorageResult(rc, STG_E_READFAULT);
    id = find.Int(0);
    if (type)
        *type = static_cast<uint32_t>(find.Int(1));
    return S_OK;
}

HRESULT CompoundFileCore::Change(const std::function<HRESULT()>& body)
{
    if (!m_writable)
        return STG_E_ACCESSDENIED;
    sqlite3* db = Db();
    if (!m_transacted) {
        SqliteTransaction t(db);
        if (!t.Began())
            return StorageResult(t.BeginResult(), STG_E_WRITEFAULT);
        HRESULT hr = body();
        if (FAILED(hr))
            return hr;
        int rc = t.Commit();
        return rc == SQLITE_OK ? hr : StorageResult(rc, STG_E_WRITEFAULT);
    }
    // The first change of a transacted file opens one IMMEDIATE transaction, taking the write lock
    // at once; it stays open across changes until Commit, Revert or the destructor.
    if (!m_inTransaction) {
        int rc = SqliteExec(db, "BEGIN IMMEDIATE");
        if (rc != SQLITE_OK)
            return StorageResult(rc, STG_E_WRITEFAULT);
        m_inTransaction = true;
    }
    // A savepoint per change lets a failing body undo only its own steps while earlier pending
    // changes stay. RELEASE runs after ROLLBACK TO as well, since the rollback leaves the
    // savepoint in place.
    int rc = SqliteExec(db, "SAVEPOINT change");
    if (rc != SQLITE_OK)
        return StorageResult(rc, STG_E_WRITEFAULT);
    HRESULT hr = body();
    if (FAILED(hr))
        SqliteExec(db, "ROLLBACK TO change");
    SqliteExec(db, "RELEASE change");
    return hr;
}

HRESULT CompoundFileCore::Commit()
{
    if (!m_inTransaction)
        return S_OK;
    int rc = SqliteExec(Db(), "COMMIT");
    // On failure m_inTransaction stays true, so the pending changes can still be committed again
    // or reverted.
    if (rc != SQLITE_OK)
        return StorageResult(rc, STG_E_WRITEFAULT);
    m_inTransaction = false;
    return S_OK;
}

HRESULT CompoundFileCore::Revert()
{
    if (!m_transacted)
        return S_OK;
    if (m_inTransaction) {
        SqliteExec(Db(), "ROLLBACK");
        m_inTransaction = false;
    }
    // Raised even when nothing was pending: every non-root handle made before this call is dead
    // from now on.
    ++m_epoch;
    return S_OK;
}

HRESULT CompoundFileCore::DestroyTree(int64_t id)
{
    // Chunks go first because both steps find the subtree by walking elements; with the element
    // rows gone first, their chunks could no longer be reached. The set includes id itself.
    static const char* const kSteps[] = {
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT e.id FROM elements e JOIN sub ON e.parent=sub.id) "
        "DELETE FROM chunks WHERE element IN sub",
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT e.id FROM elements e JOIN sub ON e.parent=sub.id) "
        "DELETE FROM elements WHERE id IN sub",
    };
    for (const char* sql : kSteps) {
        SqliteStatement s(Db(), sql);
        int rc = s.Bind(1, id).Step();
        if (rc != SQLITE_DONE)
            return StorageResult(rc, STG_E_WRITEFAULT);
    }
    return S_OK;
}

} // namespace platform
