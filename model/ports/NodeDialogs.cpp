/*
 * Holds the process-wide node dialog port; setting a port hands back the one it replaced.
 */
#include "model/ports/NodeDialogs.h"

#include "base/Installed.h"


namespace {

Installed<std::shared_ptr<NodeDialogPort>> g_port;

} // namespace

std::shared_ptr<NodeDialogPort> SetNodeDialogPort(std::shared_ptr<NodeDialogPort> port)
{
    return g_port.Set(std::move(port));
}

std::shared_ptr<NodeDialogPort> GetNodeDialogPort()
{
    return g_port.Get();
}
