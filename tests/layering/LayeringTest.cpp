// The layers may only include downwards: every include of a project header
// (quoted, or in angle brackets naming a folder of the tree) names a folder
// that the including folder's library depends on (directly or through
// another), <ldap.h> stays inside the LDAP layer's sources, the toolkit's
// headers stay in the GUI folders, no program source reaches into tests/,
// and the installer's libraries use nothing of the program. Inside one
// folder the units (a header and its source, by file stem) include each
// other without a ring. The pieces of the test support are held to their
// DEPENDS in the same way, and a test folder uses only the pieces made for
// its layer and those below it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layer {
    std::string folder;
    std::vector<std::string> depends; // library names
    bool gui = false;
};

// A piece of the test support: some units (file stems) of a folder of
// tests/support, as one library.
struct Piece {
    std::string folder;
    std::vector<std::string> depends; // layer libraries and pieces
    bool gui = false;
    std::string forLibrary; // the layer whose tests may use it; empty: none
    std::set<std::string> units;
};

struct Layers {
    std::map<std::string, Layer> byLibrary;
    std::map<std::string, std::string> libraryOfFolder;
    std::set<std::string> everywhere; // folders every layer may include (the named ids)
    std::map<std::string, Piece> pieces;
};

// A piece's line: library, folder, DEPENDS, [GUI], [FOR library], UNITS stems.
Piece ReadPiece(const std::string& folder, std::istringstream& words)
{
    Piece piece;
    piece.folder = folder;
    std::string word;
    bool units = false;
    while (words >> word) {
        if (units)
            piece.units.insert(word);
        else if (word == "UNITS")
            units = true;
        else if (word == "GUI")
            piece.gui = true;
        else if (word == "FOR")
            words >> piece.forLibrary;
        else
            piece.depends.push_back(word);
    }
    return piece;
}

Layers ReadLayers()
{
    Layers layers;
    std::ifstream in(ARB_LAYERS_FILE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string library, folder, word;
        if (!(words >> library >> folder))
            continue;
        if (line.find(" UNITS ") != std::string::npos) {
            layers.pieces[library] = ReadPiece(folder, words);
            continue;
        }
        Layer layer;
        layer.folder = folder;
        while (words >> word) {
            if (word == "GUI")
                layer.gui = true;
            else if (word == "EVERYWHERE")
                layers.everywhere.insert(folder);
            else
                layer.depends.push_back(word);
        }
        layers.libraryOfFolder[folder] = library;
        layers.byLibrary[library] = layer;
    }
    return layers;
}

// The folders a library may include: its own and every library it reaches.
std::set<std::string> Reachable(const Layers& layers, const std::string& library)
{
    std::set<std::string> seen;
    std::function<void(const std::string&)> visit = [&](const std::string& lib) {
        auto it = layers.byLibrary.find(lib);
        if (it == layers.byLibrary.end() || !seen.insert(it->second.folder).second)
            return;
        for (const auto& d : it->second.depends)
            visit(d);
    };
    visit(library);
    return seen;
}

// The folders a library's files may include: those it reaches, and the
// folders every layer may use. Nothing comes with the latter: a folder used
// everywhere reaches only what its own list says.
std::set<std::string> Allowed(const Layers& layers, const std::string& library)
{
    auto allowed = Reachable(layers, library);
    allowed.insert(layers.everywhere.begin(), layers.everywhere.end());
    return allowed;
}

// What a piece's units may include: the folders of the layers its DEPENDS
// reach, and itself with the pieces its DEPENDS reach.
struct PieceReach {
    std::set<std::string> folders;
    std::set<std::string> pieces;
};

PieceReach ReachOfPiece(const Layers& layers, const std::string& name)
{
    PieceReach reach;
    reach.folders.insert(layers.everywhere.begin(), layers.everywhere.end());
    std::function<void(const std::string&)> visit = [&](const std::string& piece) {
        auto it = layers.pieces.find(piece);
        if (it == layers.pieces.end() || !reach.pieces.insert(piece).second)
            return;
        for (const auto& d : it->second.depends) {
            if (layers.pieces.count(d)) {
                visit(d);
            } else {
                auto folders = Reachable(layers, d);
                reach.folders.insert(folders.begin(), folders.end());
            }
        }
    };
    visit(name);
    return reach;
}

// The piece a file of the test support belongs to ("tests/support/TempHome.h");
// empty when none does.
std::string PieceOf(const Layers& layers, const std::string& file)
{
    fs::path path(file);
    for (const auto& [name, piece] : layers.pieces)
        if (path.parent_path().string() == piece.folder && piece.units.count(path.stem().string()))
            return name;
    return {};
}

struct Include {
    std::string file; // relative to the source root
    int line;
    std::string target;
    bool angled;
    bool project; // a header of this tree, whatever its brackets
};

std::string TopFolder(const std::string& path)
{
    return path.substr(0, path.find('/'));
}

// Quoted includes are the tree's own; an angled one is when its first folder
// is a folder of the tree (<dialogs/search/CSearchDlg.h>, not <wx/button.h>).
bool IsProjectHeader(const std::string& target, bool angled, const fs::path& root)
{
    if (!angled)
        return true;
    std::string top = TopFolder(target);
    return top != target && fs::is_directory(root / top);
}

std::optional<Include> ParseInclude(const std::string& text, const fs::path& root)
{
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::smatch m;
    if (!std::regex_search(text, m, kInclude))
        return std::nullopt;
    Include inc{"", 0, m[2].str(), m[1].str() == "<", false};
    inc.project = IsProjectHeader(inc.target, inc.angled, root);
    return inc;
}

std::vector<Include> IncludesBelow(const std::string& folder)
{
    std::vector<Include> out;
    fs::path root(ARB_SOURCE_DIR);
    if (!fs::exists(root / folder))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        if (!entry.is_regular_file())
            continue;
        auto ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".inc")
            continue;
        std::ifstream in(entry.path());
        std::string text;
        int n = 0;
        while (std::getline(in, text)) {
            ++n;
            if (auto inc = ParseInclude(text, root)) {
                inc->file = fs::relative(entry.path(), root).string();
                inc->line = n;
                out.push_back(*inc);
            }
        }
    }
    return out;
}

// The layer folder a path lies in: the longest layer folder it starts with
// (the installer's libraries sit one level down), else its top folder.
std::string FolderOf(const Layers& layers, const std::string& path)
{
    std::string best;
    for (const auto& [folder, library] : layers.libraryOfFolder)
        if (folder.size() > best.size() && path.compare(0, folder.size() + 1, folder + "/") == 0)
            best = folder;
    return best.empty() ? TopFolder(path) : best;
}

std::string Where(const Include& inc)
{
    return inc.file + ":" + std::to_string(inc.line) + " includes " + inc.target;
}

bool IsLdapSdkHeader(const std::string& target)
{
    return target == "ldap.h" || target == "lber.h" || target == "ldap_schema.h" || target == "ldif.h";
}

bool IsToolkitHeader(const std::string& target)
{
    return target.rfind("wx/", 0) == 0 || target.rfind("gtk/", 0) == 0;
}

// The LDAP library's headers belong to the LDAP layer's sources alone, and
// the toolkit's to the GUI folders, whichever brackets the include uses.
bool LdapSdkIncludeAllowed(const std::string& folder, const Include& inc)
{
    if (!IsLdapSdkHeader(inc.target))
        return true;
    bool source = inc.file.size() > 4 && inc.file.substr(inc.file.size() - 4) == ".cpp";
    return folder == "ldap" && source;
}

bool ToolkitIncludeAllowed(bool guiFolder, const Include& inc)
{
    return guiFolder || !IsToolkitHeader(inc.target);
}

class LayeringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layers = ReadLayers();
        ASSERT_FALSE(layers.byLibrary.empty()) << "no layers in " << ARB_LAYERS_FILE;
    }
    Layers layers;
};

TEST_F(LayeringTest, DependencyListHasNoCycle)
{
    std::map<std::string, int> state; // 1 visiting, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& lib) {
        if (state[lib] == 2)
            return;
        path.push_back(lib);
        if (state[lib] == 1) {
            std::string cycle;
            for (const auto& p : path)
                cycle += p + " ";
            ADD_FAILURE() << "cycle: " << cycle;
            path.pop_back();
            return;
        }
        state[lib] = 1;
        auto it = layers.byLibrary.find(lib);
        if (it != layers.byLibrary.end())
            for (const auto& d : it->second.depends)
                visit(d);
        state[lib] = 2;
        path.pop_back();
    };
    for (const auto& [lib, layer] : layers.byLibrary)
        visit(lib);
}

TEST_F(LayeringTest, ProgramFoldersIncludeOnlyTheirLayerAndBelow)
{
    for (const auto& [library, layer] : layers.byLibrary) {
        auto allowed = Allowed(layers, library);
        for (const auto& inc : IncludesBelow(layer.folder)) {
            if (!inc.project)
                continue;
            if (TopFolder(inc.target) == inc.target)
                continue; // a file beside the includer
            std::string folder = FolderOf(layers, inc.target);
            EXPECT_TRUE(allowed.count(folder)) << Where(inc) << ": " << layer.folder << " may not use " << folder;
        }
    }
}

TEST_F(LayeringTest, EveryIncludeOfAProjectHeaderIsCheckedWhateverItsBrackets)
{
    // The check itself, on planted lines: the brackets do not hide a
    // project header, and the outside libraries' headers are not taken for one.
    fs::path root(ARB_SOURCE_DIR);
    struct Case {
        const char* line;
        const char* target;
        bool project;
    };
    const Case cases[] = {
        {"#include <dialogs/search/CSearchDlg.h>", "dialogs/search/CSearchDlg.h", true},
        {"  #  include <model/nodes/CArbObject.h>", "model/nodes/CArbObject.h", true},
        {"#include \"dialogs/search/CSearchDlg.h\"", "dialogs/search/CSearchDlg.h", true},
        {"#include \"Beside.h\"", "Beside.h", true},
        {"#include <wx/button.h>", "wx/button.h", false},
        {"#include <ldap.h>", "ldap.h", false},
        {"#include <string>", "string", false},
    };
    for (const auto& c : cases) {
        auto inc = ParseInclude(c.line, root);
        ASSERT_TRUE(inc) << c.line;
        EXPECT_EQ(inc->target, c.target) << c.line;
        EXPECT_EQ(inc->project, c.project) << c.line;
    }
    EXPECT_FALSE(ParseInclude("// #include <dialogs/search/CSearchDlg.h>", root));
}

TEST_F(LayeringTest, LdapLibraryHeaderStaysInsideTheLdapLayerSources)
{
    for (const auto& [library, layer] : layers.byLibrary)
        for (const auto& inc : IncludesBelow(layer.folder)) {
            EXPECT_TRUE(LdapSdkIncludeAllowed(layer.folder, inc)) << Where(inc);
        }
}

TEST_F(LayeringTest, OutsideLibraryHeadersAreJudgedWhateverTheirBrackets)
{
    // Planted lines: a quoted include of the LDAP library or the toolkit
    // reaches it as surely as an angled one.
    fs::path root(ARB_SOURCE_DIR);
    struct Case {
        const char* file;
        const char* folder;
        bool gui;
        const char* line;
        bool allowed;
    };
    const Case cases[] = {
        {"ldap/LDAPConnection.cpp", "ldap", false, "#include <ldap.h>", true},
        {"ldap/LDAPConnection.cpp", "ldap", false, "#include \"ldap.h\"", true},
        {"ldap/LDAPConnection.h", "ldap", false, "#include \"lber.h\"", false},
        {"model/entries/CEntryObject.cpp", "model/entries", false, "#include <ldap.h>", false},
        {"model/entries/CEntryObject.cpp", "model/entries", false, "#include \"ldap.h\"", false},
        {"jobs/CLDAPThread.cpp", "jobs", false, "#include \"lber.h\"", false},
        {"model/entries/CEntryObject.cpp", "model/entries", false, "#include \"model/nodes/CArbObject.h\"", true},
        {"ui/CArbTreeView.cpp", "ui", true, "#include \"wx/button.h\"", true},
        {"model/entries/CEntryObject.cpp", "model/entries", false, "#include \"wx/button.h\"", false},
        {"model/entries/CEntryObject.cpp", "model/entries", false, "#include <wx/button.h>", false},
    };
    for (const auto& c : cases) {
        auto inc = ParseInclude(c.line, root);
        ASSERT_TRUE(inc) << c.line;
        inc->file = c.file;
        bool allowed = LdapSdkIncludeAllowed(c.folder, *inc) && ToolkitIncludeAllowed(c.gui, *inc);
        EXPECT_EQ(allowed, c.allowed) << c.file << ": " << c.line;
    }
}

TEST_F(LayeringTest, ToolkitHeadersStayInGuiFolders)
{
    for (const auto& [library, layer] : layers.byLibrary)
        for (const auto& inc : IncludesBelow(layer.folder))
            EXPECT_TRUE(ToolkitIncludeAllowed(layer.gui, inc))
                << Where(inc) << ": " << layer.folder << " is not a GUI folder";
}

// The units of one folder: a header and a source of the same stem are one
// unit; an include of a file of the same folder is an arrow between units.
std::map<std::string, std::set<std::string>> UnitArrows(const std::string& folder)
{
    auto stemOf = [](const std::string& path) { return fs::path(path).stem().string(); };
    std::map<std::string, std::set<std::string>> arrows;
    fs::path root(ARB_SOURCE_DIR);
    if (!fs::exists(root / folder))
        return arrows;
    for (const auto& entry : fs::directory_iterator(root / folder)) {
        auto ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            arrows[entry.path().stem().string()];
    }
    for (const auto& inc : IncludesBelow(folder)) {
        if (!inc.project || fs::path(inc.file).parent_path().string() != folder)
            continue;
        std::string target = TopFolder(inc.target) == inc.target ? folder + "/" + inc.target : inc.target;
        if (fs::path(target).parent_path().string() != folder)
            continue;
        std::string from = stemOf(inc.file), to = stemOf(target);
        if (from != to)
            arrows[from].insert(to);
    }
    return arrows;
}

// Each ring once, as the units of one strongly connected part.
std::vector<std::vector<std::string>> Rings(const std::map<std::string, std::set<std::string>>& arrows)
{
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> rings;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        index[unit] = low[unit] = next++;
        stack.push_back(unit);
        onStack.insert(unit);
        auto it = arrows.find(unit);
        if (it != arrows.end())
            for (const auto& to : it->second) {
                if (!index.count(to)) {
                    visit(to);
                    low[unit] = std::min(low[unit], low[to]);
                } else if (onStack.count(to)) {
                    low[unit] = std::min(low[unit], index[to]);
                }
            }
        if (low[unit] != index[unit])
            return;
        std::vector<std::string> part;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            part.push_back(member);
        } while (member != unit);
        if (part.size() > 1)
            rings.push_back(part);
    };
    for (const auto& [unit, to] : arrows)
        if (!index.count(unit))
            visit(unit);
    return rings;
}

// Rings that stood when this check came, left to their folders' own rework:
// such a ring may lose units, never gain one, and no other ring may come.
const std::map<std::string, std::vector<std::set<std::string>>> kStandingRings = {
    // The connection's entry points make the requests that hold it.
    {"ldap", {{"LDAPConnection", "LDAPRequest", "LDAPResultQueue"}}},
    {"dialogs/sheets", {{"CCommonPropertySheet", "CPropertyPage"}}},
    {"installer/msi", {{"HandleObjects", "Handles"}, {"Machine", "Products"}}},
};

bool IsStandingRing(const std::string& folder, const std::vector<std::string>& ring)
{
    auto it = kStandingRings.find(folder);
    if (it == kStandingRings.end())
        return false;
    for (const auto& standing : it->second)
        if (std::all_of(ring.begin(), ring.end(), [&](const std::string& unit) { return standing.count(unit); }))
            return true;
    return false;
}

TEST_F(LayeringTest, NoIncludeRingInsideAFolder)
{
    // A base class's source that includes its subclasses' headers (which
    // include the base) makes such a ring; so do two units that use each other.
    for (const auto& [library, layer] : layers.byLibrary)
        for (auto ring : Rings(UnitArrows(layer.folder))) {
            std::sort(ring.begin(), ring.end());
            if (IsStandingRing(layer.folder, ring))
                continue;
            std::string units;
            for (const auto& unit : ring)
                units += " " + unit;
            ADD_FAILURE() << layer.folder << ": " << ring.size() << " units include each other:" << units;
        }
}

TEST_F(LayeringTest, RingCheckFindsARing)
{
    // The check itself: a base whose source includes its subclass, beside a
    // unit outside the ring.
    std::map<std::string, std::set<std::string>> arrows = {
        {"Base", {"Derived", "Helper"}}, {"Derived", {"Base"}}, {"Helper", {}}};
    auto rings = Rings(arrows);
    ASSERT_EQ(rings.size(), 1u);
    std::sort(rings[0].begin(), rings[0].end());
    EXPECT_EQ(rings[0], (std::vector<std::string>{"Base", "Derived"}));
    EXPECT_TRUE(Rings({{"Base", {"Helper"}}, {"Helper", {}}}).empty());
}

TEST_F(LayeringTest, IdsAreAllowedEverywhereAndOpenNoOtherArrow)
{
    // The shipped list: the ids are a layer every folder may use.
    ASSERT_TRUE(layers.libraryOfFolder.count("ids")) << "no ids layer in " << ARB_LAYERS_FILE;
    EXPECT_TRUE(layers.everywhere.count("ids"));
    EXPECT_TRUE(layers.byLibrary.at(layers.libraryOfFolder.at("ids")).depends.empty());

    // The check itself, on a planted list: base may use the ids but still not
    // platform, and the ids may use nothing.
    Layers small;
    small.byLibrary = {{"arbids", {"ids", {}, false}},
                       {"arbbase", {"base", {}, false}},
                       {"arbplatform", {"platform", {"arbbase"}, false}}};
    small.everywhere = {"ids"};
    EXPECT_EQ(Allowed(small, "arbbase"), (std::set<std::string>{"base", "ids"}));
    EXPECT_EQ(Allowed(small, "arbplatform"), (std::set<std::string>{"base", "ids", "platform"}));
    EXPECT_EQ(Reachable(small, "arbids"), (std::set<std::string>{"ids"}));
}

TEST_F(LayeringTest, GenericWidgetsStayBelowTheModelAndTheShell)
{
    // The controls every window may use know nothing of the directory or the
    // shell, so that their tests build neither: they reach the platform and
    // their own logic, and a control that needs more lives in shellwidgets/.
    const std::map<std::string, std::set<std::string>> kReach = {
        {"widgets", {"widgets", "widgetcore", "platform", "base"}},
        {"widgetcore", {"widgetcore", "platform", "base"}},
    };
    for (const auto& [folder, reach] : kReach) {
        ASSERT_TRUE(layers.libraryOfFolder.count(folder)) << "no " << folder << " layer in " << ARB_LAYERS_FILE;
        EXPECT_EQ(Reachable(layers, layers.libraryOfFolder.at(folder)), reach) << folder;
    }
}

// What is wrong with the include lines of a piece's units: a header of a
// layer its DEPENDS do not reach, a file of the test support outside the
// pieces it reaches, the toolkit outside a GUI piece.
std::vector<std::string> PieceProblems(const Layers& layers, const std::string& name,
                                       const std::vector<Include>& includes)
{
    std::vector<std::string> problems;
    const Piece& piece = layers.pieces.at(name);
    const PieceReach reach = ReachOfPiece(layers, name);
    for (const auto& inc : includes) {
        if (PieceOf(layers, inc.file) != name)
            continue;
        if (!inc.project) {
            if (inc.angled && IsToolkitHeader(inc.target) && !piece.gui)
                problems.push_back(Where(inc) + ": " + name + " is not a GUI piece");
            continue;
        }
        if (TopFolder(inc.target) == inc.target)
            continue; // a file beside the includer
        if (TopFolder(inc.target) == "tests") {
            std::string owner = PieceOf(layers, inc.target);
            if (!reach.pieces.count(owner))
                problems.push_back(Where(inc) + ": " + name + " may not use " +
                                   (owner.empty() ? std::string("a file of no piece") : owner));
            continue;
        }
        std::string folder = FolderOf(layers, inc.target);
        if (!reach.folders.count(folder))
            problems.push_back(Where(inc) + ": " + name + " may not use " + folder);
    }
    return problems;
}

TEST_F(LayeringTest, TestSupportPiecesIncludeOnlyWhatTheirListAllows)
{
    ASSERT_FALSE(layers.pieces.empty()) << "no pieces of the test support in " << ARB_LAYERS_FILE;
    for (const auto& [name, piece] : layers.pieces)
        for (const auto& problem : PieceProblems(layers, name, IncludesBelow(piece.folder)))
            ADD_FAILURE() << problem;
}

TEST_F(LayeringTest, PieceCheckFindsWhatAPieceMayNotUse)
{
    // The check itself, on a planted list: the base piece may use base but
    // not the platform, nor the platform's piece, nor the toolkit.
    Layers small;
    small.byLibrary = {{"arbbase", {"base", {}, false}}, {"arbplatform", {"platform", {"arbbase"}, false}}};
    small.libraryOfFolder = {{"base", "arbbase"}, {"platform", "arbplatform"}};
    small.pieces["low"] = {"tests/support", {"arbbase"}, false, "arbbase", {"Low"}};
    small.pieces["high"] = {"tests/support", {"low", "arbplatform"}, false, "arbplatform", {"High"}};
    auto line = [](const std::string& file, const std::string& target, bool angled = false) {
        return Include{file, 1, target, angled, !angled || target.rfind("wx/", 0) != 0};
    };
    const std::vector<Include> fine = {
        line("tests/support/Low.h", "base/Utf8.h"),
        line("tests/support/High.cpp", "tests/support/Low.h"),
        line("tests/support/High.h", "platform/Folders.h"),
        line("tests/support/High.h", "base/Utf8.h"),
    };
    EXPECT_TRUE(PieceProblems(small, "low", fine).empty());
    EXPECT_TRUE(PieceProblems(small, "high", fine).empty());
    const std::vector<Include> wrong = {
        line("tests/support/Low.cpp", "platform/Folders.h"),
        line("tests/support/Low.cpp", "tests/support/High.h"),
        line("tests/support/Low.cpp", "tests/support/Nobody.h"),
        line("tests/support/Low.h", "wx/window.h", true),
    };
    EXPECT_EQ(PieceProblems(small, "low", wrong).size(), wrong.size());
}

// The folders a piece reaches beyond the layer it is made for (beyond
// nothing, for a piece made for no layer: the mains and their hooks), that a
// program linking it would build for nothing. Allowed are only the layers
// that use nothing, and the tops beside the program that no layer uses (the
// demonstration directory, the whole program).
std::vector<std::string> ReachBeyondItsLayer(const Layers& layers, const std::string& name)
{
    std::set<std::string> used; // libraries some layer depends on
    for (const auto& [library, layer] : layers.byLibrary)
        used.insert(layer.depends.begin(), layer.depends.end());
    const Piece& piece = layers.pieces.at(name);
    std::set<std::string> own =
        piece.forLibrary.empty() ? std::set<std::string>{} : Reachable(layers, piece.forLibrary);
    std::vector<std::string> beyond;
    for (const auto& folder : ReachOfPiece(layers, name).folders) {
        if (own.count(folder) || layers.everywhere.count(folder))
            continue;
        auto library = layers.libraryOfFolder.find(folder);
        if (library != layers.libraryOfFolder.end()) {
            const Layer& layer = layers.byLibrary.at(library->second);
            if (layer.depends.empty() || !used.count(library->second))
                continue;
        }
        beyond.push_back(folder);
    }
    return beyond;
}

TEST_F(LayeringTest, APieceReachesNothingAboveTheLayerItIsMadeFor)
{
    // The tests of base build base: the test main and the base piece reach
    // nothing else, and no piece drags in the layers above its own.
    for (const auto& [name, piece] : layers.pieces)
        for (const auto& folder : ReachBeyondItsLayer(layers, name))
            ADD_FAILURE() << name << " (for " << (piece.forLibrary.empty() ? "no layer" : piece.forLibrary)
                          << ") reaches " << folder;
}

TEST_F(LayeringTest, ReachCheckFindsAPieceAboveItsLayer)
{
    // The check itself, on a planted list: a base piece may take base and a
    // launcher that uses nothing; one that takes the model's room, or the
    // tool beside the program that uses it, brings that room to the tests of base.
    Layers small;
    small.byLibrary = {{"arbbase", {"base", {}, false}},
                       {"arbmodel_x", {"model/x", {"arbbase"}, false}},
                       {"arbtools_slapd", {"tools/slapd", {}, false}},
                       {"arbtools", {"tools", {"arbtools_slapd", "arbmodel_x", "arbbase"}, false}}};
    for (const auto& [library, layer] : small.byLibrary)
        small.libraryOfFolder[layer.folder] = library;
    small.pieces["main"] = {"tests/support", {}, false, "", {"Main"}};
    small.pieces["base"] = {"tests/support", {"arbtools_slapd", "arbbase"}, false, "arbbase", {"Base"}};
    small.pieces["demo"] = {"tests/support", {"arbtools"}, false, "arbmodel_x", {"Demo"}};
    small.pieces["wrong"] = {"tests/support", {"arbmodel_x"}, false, "arbbase", {"Wrong"}};
    small.pieces["alsoWrong"] = {"tests/support", {"arbtools"}, false, "arbbase", {"AlsoWrong"}};
    small.pieces["wrongMain"] = {"tests/support", {"arbmodel_x"}, false, "", {"WrongMain"}};
    EXPECT_TRUE(ReachBeyondItsLayer(small, "main").empty());
    EXPECT_TRUE(ReachBeyondItsLayer(small, "base").empty());
    EXPECT_TRUE(ReachBeyondItsLayer(small, "demo").empty());
    EXPECT_EQ(ReachBeyondItsLayer(small, "wrong"), std::vector<std::string>{"model/x"});
    EXPECT_EQ(ReachBeyondItsLayer(small, "alsoWrong"), std::vector<std::string>{"model/x"});
    EXPECT_EQ(ReachBeyondItsLayer(small, "wrongMain"), std::vector<std::string>{"model/x"});
}

TEST_F(LayeringTest, EveryFileOfTheTestSupportIsAUnitOfOnePiece)
{
    // A new helper must be given its piece, and so its place in the layers.
    fs::path root(ARB_SOURCE_DIR);
    for (const auto& f : fs::recursive_directory_iterator(root / "tests/support")) {
        if (f.path().extension() != ".cpp" && f.path().extension() != ".h")
            continue;
        fs::path file = fs::relative(f.path(), root);
        int owners = 0;
        for (const auto& [name, piece] : layers.pieces)
            owners += file.parent_path().string() == piece.folder && piece.units.count(file.stem().string());
        EXPECT_EQ(owners, 1) << file.string() << " is a unit of " << owners << " pieces of the test support";
    }
}

TEST_F(LayeringTest, TestsMirrorTheLayers)
{
    // tests/<folder> may use its folder's layer and below, the pieces of the
    // test support made for those layers, and its own helpers.
    for (const auto& [library, layer] : layers.byLibrary) {
        auto allowed = Allowed(layers, library);
        for (const auto& inc : IncludesBelow("tests/" + layer.folder)) {
            if (!inc.project)
                continue;
            std::string top = TopFolder(inc.target);
            if (top == inc.target)
                continue;
            if (top == "tests") {
                std::string piece = PieceOf(layers, inc.target);
                if (!piece.empty()) {
                    const std::string& forLibrary = layers.pieces.at(piece).forLibrary;
                    bool made =
                        layers.byLibrary.count(forLibrary) && allowed.count(layers.byLibrary.at(forLibrary).folder);
                    EXPECT_TRUE(made) << Where(inc) << ": tests of " << layer.folder << " may not use " << piece;
                    continue;
                }
                std::string sub = inc.target.substr(6);
                std::string helperFolder = FolderOf(layers, sub);
                bool ok = helperFolder == layer.folder || allowed.count(helperFolder);
                EXPECT_TRUE(ok) << Where(inc);
                continue;
            }
            std::string folder = FolderOf(layers, inc.target);
            EXPECT_TRUE(allowed.count(folder))
                << Where(inc) << ": tests of " << layer.folder << " may not use " << folder;
        }
    }
}

TEST_F(LayeringTest, EveryProgramFolderIsALayer)
{
    // A new folder of sources must be given its place in the list.
    static const std::set<std::string> kNotLayers = {"tests",   "bench",     "build", "cmake",
                                                     "scripts", "resources", ".git",  ".ci"};
    fs::path root(ARB_SOURCE_DIR);
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_directory())
            continue;
        std::string name = entry.path().filename().string();
        if (kNotLayers.count(name) || name.rfind("build", 0) == 0)
            continue;
        for (const auto& f : fs::recursive_directory_iterator(entry.path())) {
            if (f.path().extension() != ".cpp" && f.path().extension() != ".h")
                continue;
            std::string file = fs::relative(f.path(), root).string();
            EXPECT_TRUE(layers.libraryOfFolder.count(FolderOf(layers, file))) << file << " lies in no layer's folder";
        }
    }
}

TEST_F(LayeringTest, InstallerLinksNothingOfTheProgram)
{
    // setrune ships on its own: the installer's libraries may use only each other.
    auto inInstaller = [](const std::string& folder) { return folder.rfind("installer/", 0) == 0; };
    bool any = false;
    for (const auto& [library, layer] : layers.byLibrary) {
        if (!inInstaller(layer.folder))
            continue;
        any = true;
        EXPECT_FALSE(layer.gui) << library;
        for (const auto& folder : Reachable(layers, library))
            EXPECT_TRUE(inInstaller(folder)) << library << " reaches " << folder;
    }
    EXPECT_TRUE(any) << "no installer library in the layer list";
}

} // namespace
