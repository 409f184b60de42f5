/*
 * An in-memory catalog for tests, kept in a shared CatalogState. FakeCatalog::GetCollection hands
 * out a Packages collection over that state, and Packages::GetCollection hands out a Components
 * collection for one application ID. Populate copies the state into owned Object working copies,
 * edits change only those copies, and SaveChanges writes them back, so nothing is seen before
 * Populate and nothing persists without SaveChanges. The Util from Components::GetUtilInterface
 * logs every InstallComponent call in state.installs and appends the components that
 * state.dllComponents lists for the DLL's file name.
 */
#include "tests/installer/setrune/FakeCatalog.h"

#include <memory>

namespace setrunetest {
namespace {

// A property map read and written by name; Key reports the entry stored under "ID", which is how
// CatalogState::App and Packages::GetCollection identify an application.
class Object : public msi::CatalogObject {
public:
    explicit Object(Values values, int origin = -1) : values(std::move(values)), origin(origin) {}
    bool GetValue(const std::wstring& property, msi::CatalogValue* value) override
    {
        auto it = values.find(property);
        if (it == values.end())
            return false;
        *value = it->second;
        return true;
    }
    bool SetValue(const std::wstring& property, const msi::CatalogValue& value) override
    {
        values[property] = value;
        return true;
    }
    msi::CatalogValue Key() override { return values[L"ID"]; }

    // This map is what SaveChanges copies back into the state; changes made through SetValue stay
    // here until then.
    Values values;
    int origin; // index in the state it was read from; -1 when added
};

// Shared by both collections: a working copy read by Populate.
class Collection : public msi::CatalogCollection {
public:
    long Count() override { return static_cast<long>(items_.size()); }
    msi::CatalogObject* Item(long index) override
    {
        // Indexes outside 0..Count()-1 give null. The pointer stays valid until Remove erases that
        // item or Populate clears the list; Add leaves earlier pointers valid because each item
        // sits behind its own unique_ptr.
        return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
    }
    msi::CatalogObject* Add() override
    {
        // A new object starts empty with origin -1, so Packages::SaveChanges gives it no
        // components.
        items_.push_back(std::make_unique<Object>(Values{}));
        return items_.back().get();
    }
    bool Remove(long index) override
    {
        if (index < 0 || index >= Count())
            return false;
        // Later items move down one index, so callers removing several items must account for the
        // shift.
        items_.erase(items_.begin() + index);
        return true;
    }
    // The base collection has no child collections and no util; Packages and Components override
    // the one each needs.
    std::unique_ptr<msi::CatalogCollection> GetCollection(const std::wstring&, const msi::CatalogValue&) override
    {
        return nullptr;
    }
    std::unique_ptr<msi::ComponentUtil> GetUtilInterface() override { return nullptr; }

protected:
    std::vector<std::unique_ptr<Object>> items_;
};

class Util : public msi::ComponentUtil {
public:
    Util(CatalogState& state, std::wstring appId) : state_(state), appId_(std::move(appId)) {}
    bool InstallComponent(const std::wstring& dll, const std::wstring& typeLib, const std::wstring& proxyStub) override
    {
        // Every call is recorded: one for an application that does not exist is a fault too.
        state_.installs.push_back({appId_, dll, typeLib, proxyStub});
        // The call is logged before this check, so a missing application still shows up in
        // installs and the method returns false.
        CatalogApp* app = state_.App(appId_);
        if (!app)
            return false;
        // Keeps the part after the last slash or backslash; with neither, npos + 1 wraps to 0 and
        // the whole string is kept. For example, "C:\dir\a.dll" gives "a.dll".
        std::wstring name = dll.substr(dll.find_last_of(L"\\/") + 1);
        for (const auto& clsid : state_.dllComponents[name])
            app->components.push_back({{L"CLSID", Text(clsid)}, {L"DLL", Text(dll)}});
        return true;
    }

private:
    CatalogState& state_;
    std::wstring appId_;
};

class Components : public Collection {
public:
    Components(CatalogState& state, std::wstring appId) : state_(state), appId_(std::move(appId)) {}
    bool Populate() override
    {
        // Discards unsaved edits. A missing application gives an empty list and still succeeds.
        items_.clear();
        if (CatalogApp* app = state_.App(appId_))
            for (const auto& c : app->components)
                items_.push_back(std::make_unique<Object>(c));
        return true;
    }
    bool SaveChanges() override
    {
        // Fails if the application is gone from the state; otherwise the stored component list is
        // replaced as a whole, in working-copy order.
        CatalogApp* app = state_.App(appId_);
        if (!app)
            return false;
        app->components.clear();
        for (const auto& item : items_)
            app->components.push_back(item->values);
        return true;
    }
    std::unique_ptr<msi::ComponentUtil> GetUtilInterface() override { return std::make_unique<Util>(state_, appId_); }

private:
    CatalogState& state_;
    std::wstring appId_;
};

class Packages : public Collection {
public:
    explicit Packages(CatalogState& state) : state_(state) {}
    bool Populate() override
    {
        items_.clear();
        // origin records each application's index at read time so SaveChanges can carry its
        // components along.
        for (size_t i = 0; i < state_.apps.size(); ++i)
            items_.push_back(std::make_unique<Object>(state_.apps[i].values, static_cast<int>(i)));
        return true;
    }
    bool SaveChanges() override
    {
        // Any refused item aborts the save before the state is touched, so a save either changes
        // everything or nothing.
        for (const auto& item : items_)
            if (state_.refuseApp && state_.refuseApp(item->values)) {
                ++state_.refusedSaves;
                return false;
            }
        std::vector<CatalogApp> apps;
        for (const auto& item : items_) {
            CatalogApp app;
            app.values = item->values;
            // Only values live in the working copies, so components are copied from the old
            // position named by origin; state_.apps is replaced only after this loop, so the
            // origins still index the old vector.
            if (item->origin >= 0)
                app.components = state_.apps[static_cast<size_t>(item->origin)].components;
            apps.push_back(std::move(app));
        }
        state_.apps = std::move(apps);
        // Origins are renumbered to the new positions so a second save without Populate still maps
        // correctly. For example, if A is removed from [A, B], B's origin changes from 1 to 0.
        for (size_t i = 0; i < items_.size(); ++i)
            items_[i]->origin = static_cast<int>(i);
        return true;
    }
    std::unique_ptr<msi::CatalogCollection> GetCollection(const std::wstring& name,
                                                          const msi::CatalogValue& key) override
    {
        // Only ComponentsInPackage with a text key is served; the key text is the application ID,
        // which Components looks up on each Populate and SaveChanges.
        if (name != L"ComponentsInPackage" || !key.isText)
            return nullptr;
        return std::make_unique<Components>(state_, key.text);
    }

private:
    CatalogState& state_;
};

} // namespace

msi::CatalogValue Text(const std::wstring& text)
{
    return msi::CatalogValue::Text(text);
}

// Linear search that returns the first application whose ID is text equal to id. The pointer
// becomes invalid when apps is reassigned, as Packages::SaveChanges does.
CatalogApp* CatalogState::App(const std::wstring& id)
{
    for (auto& app : apps) {
        auto it = app.values.find(L"ID");
        if (it != app.values.end() && it->second.isText && it->second.text == id)
            return &app;
    }
    return nullptr;
}

std::unique_ptr<msi::CatalogCollection> FakeCatalog::GetCollection(const std::wstring& name)
{
    if (name != L"Packages")
        return nullptr;
    // Each call returns a new Packages sharing state_, so two collections hold independent working
    // copies and the last SaveChanges wins.
    return std::make_unique<Packages>(state_);
}

} // namespace setrunetest
