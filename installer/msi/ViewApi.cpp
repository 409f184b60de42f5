// Views over the database and the records they give.

#include "installer/msi/HandleObjects.h"
#include "installer/msi/TextOut.h"

using namespace msi;

extern "C" {

UINT MsiDatabaseOpenViewA(MSIHANDLE hDatabase, const char* szQuery, MSIHANDLE* phView)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto db = Find<DatabaseObject>(hDatabase);
    if (!db)
        return ERROR_INVALID_HANDLE;
    if (!szQuery || !phView)
        return ERROR_INVALID_PARAMETER;
    Query query;
    auto view = std::make_shared<ViewObject>();
    // The view keeps its own reference to the database it was opened on.
    view->database = db->database;
    // Parsing and opening run in order, and any failure returns before a handle is registered,
    // leaving *phView unchanged.
    UINT r = ParseQuery(szQuery, &query);
    if (r == ERROR_SUCCESS)
        r = View::Open(*db->database, query, &view->view);
    if (r != ERROR_SUCCESS)
        return r;
    *phView = AddHandle(view);
    return ERROR_SUCCESS;
}

UINT MsiViewExecute(MSIHANDLE hView, MSIHANDLE hRecord)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto view = Find<ViewObject>(hView);
    if (!view)
        return ERROR_INVALID_HANDLE;
    std::shared_ptr<RecordObject> params;
    // A record handle of 0 means the query has no parameters; any other value must be a live
    // record handle.
    if (hRecord) {
        params = Find<RecordObject>(hRecord);
        if (!params)
            return ERROR_INVALID_HANDLE;
    }
    return view->view.Execute(params ? &params->record : nullptr);
}

UINT MsiViewFetch(MSIHANDLE hView, MSIHANDLE* phRecord)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto view = Find<ViewObject>(hView);
    if (!view)
        return ERROR_INVALID_HANDLE;
    if (!phRecord)
        return ERROR_INVALID_PARAMETER;
    // An empty record that Fetch fills; a handle is made only on success, and other results such
    // as the end of the rows pass through with *phRecord unchanged.
    Record row(0);
    UINT r = view->view.Fetch(&row);
    if (r == ERROR_SUCCESS)
        *phRecord = AddHandle(std::make_shared<RecordObject>(std::move(row)));
    return r;
}

UINT MsiViewClose(MSIHANDLE hView)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto view = Find<ViewObject>(hView);
    if (!view)
        return ERROR_INVALID_HANDLE;
    // Only the query is closed; the view handle stays valid until the caller closes it.
    view->view.Close();
    return ERROR_SUCCESS;
}

MSIHANDLE MsiCreateRecord(UINT cParams)
{
    // More than 65535 fields gives 0 and registers no handle.
    if (cParams > 65535)
        return 0;
    return AddHandle(std::make_shared<RecordObject>(Record(cParams)));
}

UINT MsiRecordGetFieldCount(MSIHANDLE hRecord)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto rec = Find<RecordObject>(hRecord);
    // A bad handle gives static_cast<UINT>(-1), which no real field count can equal.
    return rec ? rec->record.Count() : static_cast<UINT>(-1);
}

BOOL MsiRecordIsNull(MSIHANDLE hRecord, UINT iField)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto rec = Find<RecordObject>(hRecord);
    // A bad handle and a field out of range both read as null.
    return !rec || !rec->record.Has(iField) || rec->record.Get(iField).IsNull() ? TRUE : FALSE;
}

int MsiRecordGetInteger(MSIHANDLE hRecord, UINT iField)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto rec = Find<RecordObject>(hRecord);
    if (!rec || !rec->record.Has(iField))
        return MSI_NULL_INTEGER;
    // A text field is converted by AsInteger, so "12" gives 12 and "x" gives MSI_NULL_INTEGER.
    return rec->record.Get(iField).AsInteger();
}

UINT MsiRecordSetInteger(MSIHANDLE hRecord, UINT iField, int iValue)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto rec = Find<RecordObject>(hRecord);
    if (!rec)
        return ERROR_INVALID_HANDLE;
    if (!rec->record.Has(iField))
        return ERROR_INVALID_PARAMETER;
    // Setting MSI_NULL_INTEGER stores a null value, which is the same as clearing the field.
    rec->record.Set(iField, iValue == MSI_NULL_INTEGER ? Value() : Value(iValue));
    return ERROR_SUCCESS;
}

UINT MsiRecordGetStringA(MSIHANDLE hRecord, UINT iField, char* szValueBuf, DWORD* pcchValueBuf)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto rec = Find<RecordObject>(hRecord);
    if (!rec)
        return ERROR_INVALID_HANDLE;
    // A field past the count copies out as an empty string with the usual CopyOut result.
    if (!rec->record.Has(iField))
        return CopyOut(std::string(), szValueBuf, pcchValueBuf);
    const Value& v = rec->record.Get(iField);
    // Stream fields can't be read as text, and integers come out as decimal digits.
    if (v.kind() == Value::Kind::Stream)
        return ERROR_INVALID_DATATYPE;
    return CopyOut(v.AsText(), szValueBuf, pcchValueBuf);
}

UINT MsiRecordSetStringA(MSIHANDLE hRecord, UINT iField, const char* szValue)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto rec = Find<RecordObject>(hRecord);
    if (!rec)
        return ERROR_INVALID_HANDLE;
    if (!rec->record.Has(iField))
        return ERROR_INVALID_PARAMETER;
    // A null or empty string stores a null value.
    rec->record.Set(iField, szValue && *szValue ? Value(szValue) : Value());
    return ERROR_SUCCESS;
}

UINT MsiRecordReadStream(MSIHANDLE hRecord, UINT iField, char* szDataBuf, DWORD* pcbDataBuf)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    auto rec = Find<RecordObject>(hRecord);
    if (!rec)
        return ERROR_INVALID_HANDLE;
    if (!pcbDataBuf || !rec->record.Has(iField))
        return ERROR_INVALID_PARAMETER;
    const Value& v = rec->record.Get(iField);
    // Both a stream field and a null field are accepted here.
    if (v.kind() != Value::Kind::Stream && !v.IsNull())
        return ERROR_INVALID_DATATYPE;
    // A null buffer is a size query that reads nothing and reports the bytes still left in the
    // field.
    if (!szDataBuf) {
        *pcbDataBuf = static_cast<DWORD>(rec->record.Remaining(iField));
        return ERROR_SUCCESS;
    }
    *pcbDataBuf =
        static_cast<DWORD>(rec->record.Read(iField, reinterpret_cast<unsigned char*>(szDataBuf), *pcbDataBuf));
    return ERROR_SUCCESS;
}

} // extern "C"
