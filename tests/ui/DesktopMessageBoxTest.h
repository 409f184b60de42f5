#pragma once
// A fixture whose message boxes are the program's own desktop boxes, in a
// home of its own; the port before it is put back after each test.

#include <memory>

#include "platform/ShellPorts.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/WxMessageBoxPort.h"

namespace frametest {

class DesktopMessageBoxTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Prepare();
        uitest::Modals();
        m_previous = platform::SetMessageBoxPort(std::make_shared<ui::WxMessageBoxPort>());
    }
    void TearDown() override
    {
        platform::SetMessageBoxPort(m_previous);
        TempHomeTest::TearDown();
    }

private:
    std::shared_ptr<platform::MessageBoxPort> m_previous;
};

} // namespace frametest
