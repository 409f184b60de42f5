/*
 * Checks that app::InstallServices fills each process-wide service slot, and that dropping its
 * result gives back what each slot held before. Each slot is probed through its setter by swapping
 * an empty value in, looking at what came out, and swapping that back. The first test starts and
 * ends with empty slots and also checks the desktop launcher and the app version. The second nests
 * one install inside another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/Composition.h"
#include "model/plugins/PluginSheetPort.h"
#include "model/ports/LdifExport.h"
#include "model/ports/NodeDialogs.h"
#include "model/ports/ProfileWizard.h"
#include "model/ports/ProgressDialogFactory.h"
#include "model/ports/PropertySheetPort.h"
#include "platform/Clipboard.h"
#include "platform/DesktopLauncher.h"
#include "platform/Dispatcher.h"
#include "platform/ShellPorts.h"
#include "schema/LDAPSchema.h"
#include "shellcore/AutoCompletion.h"

namespace {

// Whether the slot behind set holds something; what it holds stays.
template <class Previous, class Value>
bool Holds(Previous (*set)(Value))
{
    // The setter returns the previous value, so setting a default-made one takes the current value
    // out. Its bool says whether it was held, and putting it back leaves the slot as it was.
    Previous current = set(std::decay_t<Value>());
    const bool held = static_cast<bool>(current);
    set(std::move(current));
    return held;
}

struct Slot {
    const char* name;
    std::function<bool()> held;
};

// Built once; each name is printed when its slot fails a check.
const std::vector<Slot>& ProcessSlots()
{
    static const std::vector<Slot> slots = {
        {"dispatcher", [] { return Holds(platform::SetDispatcher); }},
        {"message boxes", [] { return Holds(platform::SetMessageBoxPort); }},
        {"property sheets", [] { return Holds(SetPropertySheetPort); }},
        {"autocompletion", [] { return Holds(SetAutoCompletionFactory); }},
        {"profile wizard", [] { return Holds(SetProfileWizardPort); }},
        {"node dialogs", [] { return Holds(SetNodeDialogPort); }},
        {"plug-in sheets", [] { return Holds(SetPluginSheetPort); }},
        {"clipboard", [] { return Holds(platform::SetClipboardPort); }},
        {"progress windows", [] { return Holds(SetProgressDialogFactory); }},
        {"LDIF export", [] { return Holds(SetLdifExportRunner); }},
        {"schema reads", [] { return Holds(CLDAPSchema::SetLoadJobStarter); }},
    };
    return slots;
}

TEST(CompositionTest, InstallsEveryServiceAndLeavesNoneBehind)
{
    // ASSERT, so that a process that already has services stops here rather than passing the end
    // check by accident.
    for (const Slot& slot : ProcessSlots())
        ASSERT_FALSE(slot.held()) << slot.name << " held before the start";
    const AppVersion before = GetAppVersion();
    {
        // The services live only in this block; leaving it destroys what InstallServices returned.
        auto services = app::InstallServices(AppVersion{3, 1, 4, 1592});
        for (const Slot& slot : ProcessSlots())
            EXPECT_TRUE(slot.held()) << slot.name;
        EXPECT_TRUE(platform::GetDesktopLauncher());
        // The build number is the one passed in, 1592.
        EXPECT_EQ(GetAppVersion().build, 1592);
    }
    for (const Slot& slot : ProcessSlots())
        EXPECT_FALSE(slot.held()) << slot.name << " left after the end";
    EXPECT_FALSE(platform::GetDesktopLauncher());
    EXPECT_EQ(GetAppVersion().build, before.build);
}

TEST(CompositionTest, AnInnerSetPutsBackTheOuterOnesServices)
{
    // A window test plays the program in a process whose services may be
    // there already: at its end the outer ones are back, not empty slots.
    auto outer = app::InstallServices(AppVersion{1, 0, 0, 7});
    std::shared_ptr<platform::Dispatcher> outerDispatcher = platform::GetDispatcher();
    std::shared_ptr<platform::DesktopLauncher> outerDesktop = platform::GetDesktopLauncher();
    {
        // With DesktopHandlers::None the inner set keeps the outer launcher, while the dispatcher
        // is a new one.
        auto inner = app::InstallServices(AppVersion{1, 0, 0, 8}, app::DesktopHandlers::None);
        EXPECT_NE(platform::GetDispatcher(), outerDispatcher);
        EXPECT_EQ(platform::GetDesktopLauncher(), outerDesktop);
        EXPECT_EQ(GetAppVersion().build, 8);
    }
    EXPECT_EQ(platform::GetDispatcher(), outerDispatcher);
    EXPECT_EQ(platform::GetDesktopLauncher(), outerDesktop);
    EXPECT_EQ(GetAppVersion().build, 7);
    // Ending the outer set as well leaves the slots empty, as the first test expects at its start.
    outer.reset();
    for (const Slot& slot : ProcessSlots())
        EXPECT_FALSE(slot.held()) << slot.name;
}

} // namespace
