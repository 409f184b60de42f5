/*
 * Starts and stops a throwaway slapd for demonstrations and tests. ConfigHead and DatabaseSection
 * fill the template text with the folder, suffix, database name and root password; Server::Launch
 * writes the configuration, loads each database offline with slapadd, forks slapd, and waits until
 * that very process listens on every given port; Server::Stop ends it. Listening is judged from
 * the kernel's TCP tables under /proc, matched against the socket inodes among the child's open
 * descriptors. Smaller helpers run shell commands, read and write files, and probe loopback ports.
 */
#include "tools/slapd/SlapdLauncher.h"

#include <algorithm>
#include <arpa/inet.h>
#include <dirent.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace slapd {

const char* const kRootPassword = "secret";

namespace {

// ConfigHead replaces each @DIR@ with the server's folder, so the pid and args files land inside
// it.
const char* const kConfHead = "include /etc/ldap/schema/core.schema\n"
                              "include /etc/ldap/schema/cosine.schema\n"
                              "include /etc/ldap/schema/inetorgperson.schema\n"
                              "include /etc/ldap/schema/nis.schema\n"
                              "modulepath /usr/lib/ldap\n"
                              "moduleload back_mdb\n"
                              "pidfile @DIR@/slapd.pid\n"
                              "argsfile @DIR@/slapd.args\n"
                              "allow bind_v2\n"
                              // Clients that send without reading would otherwise have their sessions
                              // closed on a loaded machine.
                              "conn_max_pending 100000\n"
                              "conn_max_pending_auth 100000\n";

// DatabaseSection fills @SUFFIX@, @NAME@, @DIR@ and @ROOTPW@; rootdn is always cn=admin under the
// suffix, the DN the demonstration's administrator profile binds as.
const char* const kDatabase = "database mdb\n"
                              "maxsize 16777216\n"
                              "suffix \"@SUFFIX@\"\n"
                              "rootdn \"cn=admin,@SUFFIX@\"\n"
                              "rootpw @ROOTPW@\n"
                              "directory @DIR@/@NAME@\n"
                              "index objectClass eq\n";

} // namespace

// Replaces every occurrence from left to right, resuming after the inserted text so a replacement
// containing the searched text is not replaced again; Replace("a@X@b@X@", "@X@", "1") gives
// "a1b1".
std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    for (size_t pos = 0; (pos = text.find(what, pos)) != std::string::npos; pos += with.size())
        text.replace(pos, what.size(), with);
    return text;
}

// The stream's state is checked after writing, so a file that could not be opened also throws.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened yields an empty string; here it supplies the server log for error
// messages.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// LDAPNOINIT=1 keeps the OpenLDAP tools from reading user and system configuration files, and
// stderr is merged so a failing command's text goes into the thrown message; any non-zero status
// throws.
std::string Run(const std::string& command)
{
    std::string full = "LDAPNOINIT=1 " + command + " 2>&1";
    FILE* p = popen(full.c_str(), "r");
    if (!p)
        throw std::runtime_error("cannot run " + command);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    if (status != 0)
        throw std::runtime_error("command failed: " + command + "\n" + out);
    return out;
}

// Binding to port 0 lets the kernel choose a loopback port, which getsockname reads back; the
// socket is closed before returning, so the port is only likely to still be free.
int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

bool IsPortFree(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 1) == 0;
    close(fd);
    return free;
}

// True when something accepts a TCP connection on the loopback port.
bool CanConnect(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

namespace {
// The inodes of the sockets listening on the port, from the kernel's table.
std::vector<std::string> ListeningSockets(int port)
{
    // Covers both the IPv4 and IPv6 tables; state 0A is LISTEN, and the port after the last colon
    // of the local address is hex, so ":97F4" matches 38900.
    std::vector<std::string> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const size_t colon = local.rfind(':');
            if (state == "0A" && colon != std::string::npos &&
                std::strtol(local.c_str() + colon + 1, nullptr, 16) == port)
                inodes.push_back(inode);
        }
    }
    return inodes;
}
} // namespace

namespace {
// The sockets among the process's open files.
std::vector<std::string> OpenSockets(const std::string& process)
{
    std::vector<std::string> sockets;
    const std::string folder = "/proc/" + process + "/fd";
    std::unique_ptr<DIR, int (*)(DIR*)> fds(opendir(folder.c_str()), closedir);
    if (!fds)
        return sockets;
    // Each fd entry is a link, and socket links read "socket:[INODE]"; the inode is kept without
    // its closing bracket, while entries whose links cannot be read, such as "." and "..", are
    // skipped.
    while (const dirent* entry = readdir(fds.get())) {
        char target[64] = {};
        const std::string link = folder + "/" + entry->d_name;
        if (readlink(link.c_str(), target, sizeof target - 1) > 0 && std::strncmp(target, "socket:[", 8) == 0)
            sockets.emplace_back(target + 8, std::strlen(target + 8) - 1);
    }
    return sockets;
}
} // namespace

// True only when the process holds a socket listening on the port that this process does not also
// hold.
bool Listens(pid_t pid, int port)
{
    const std::vector<std::string> listening = ListeningSockets(port);
    // A child not yet started still holds what it inherited from us.
    const std::vector<std::string> ours = OpenSockets("self");
    for (const std::string& socket : OpenSockets(std::to_string(pid)))
        if (std::find(listening.begin(), listening.end(), socket) != listening.end() &&
            std::find(ours.begin(), ours.end(), socket) == ours.end())
            return true;
    return false;
}

// Uses TMPDIR when it is set, else /tmp; mkdtemp replaces the six X's and creates the folder with
// owner-only access.
std::string MakeTempFolder(const std::string& prefix)
{
    std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string tmpl = base + "/" + prefix + "XXXXXX";
    std::unique_ptr<char[]> buf(new char[tmpl.size() + 1]);
    std::strcpy(buf.get(), tmpl.c_str());
    if (!mkdtemp(buf.get()))
        throw std::runtime_error("mkdtemp failed");
    return buf.get();
}

std::string ConfigHead(const std::string& folder)
{
    return Replace(kConfHead, "@DIR@", folder);
}

std::string DatabaseSection(const std::string& folder, const Database& database)
{
    return Replace(
        Replace(Replace(Replace(kDatabase, "@SUFFIX@", database.suffix), "@NAME@", database.name), "@DIR@", folder),
        "@ROOTPW@", kRootPassword);
}

// The configuration and database folders exist before slapadd reads the configuration, and the
// data is loaded before slapd starts.
void Server::Launch(const std::string& folder, const std::string& conf, const std::vector<Database>& databases,
                    const std::string& urls, const std::vector<int>& ports, bool dieWithParent)
{
    std::string confPath = folder + "/slapd.conf";
    WriteFile(confPath, conf);
    // Every database's folder must exist before the configuration is read.
    for (const Database& db : databases) {
        // An old folder of the same name is removed first, so each launch starts from the LDIF
        // alone.
        Run("rm -rf '" + folder + "/" + db.name + "' && mkdir -p '" + folder + "/" + db.name + "'");
        WriteFile(folder + "/" + db.name + ".ldif", db.ldif);
    }
    // Loading offline is far quicker than adding over the wire.
    for (const Database& db : databases)
        Run("/usr/sbin/slapadd -q -f '" + confPath + "' -b '" + db.suffix + "' -l '" + folder + "/" + db.name +
            ".ldif'");

    std::string log = folder + "/slapd.log";
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // With dieWithParent the kernel sends slapd SIGKILL when the launching process dies.
        if (dieWithParent)
            prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The child's stdout and stderr go to slapd.log, which the error messages read back; "-d
        // 0" keeps slapd in the foreground, so the forked pid stays the server's.
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        // Nothing of the starting process's: a socket it listens on would
        // look like the server's own.
        for (int inherited = 3, last = static_cast<int>(sysconf(_SC_OPEN_MAX)); inherited < last; ++inherited)
            close(inherited);
        setenv("LDAPNOINIT", "1", 1);
        execl("/usr/sbin/slapd", "slapd", "-d", "0", "-f", confPath.c_str(), "-h", urls.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when exec fails; Launch then sees the child end and throws with the log.
        _exit(127);
    }
    m_pid = pid;

    // Polls every 20 ms for up to 20 s: an early exit throws with the log, and success needs every
    // port in ports to be listened on by this pid.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            m_pid = 0;
            throw std::runtime_error("slapd ended at start:\n" + ReadFile(log));
        }
        // Its own listener, not another server's that took the port first.
        bool all = true;
        for (int port : ports)
            all = all && Listens(pid, port);
        if (all)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On timeout the server is stopped before throwing, so no half-started process is left behind.
    Stop();
    throw std::runtime_error("slapd did not start listening:\n" + ReadFile(log));
}

// Sends SIGTERM and waits up to 250 × 20 ms = 5 s before SIGKILL; resetting m_pid to 0 makes later
// calls, such as the destructor's, return at once.
void Server::Stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 250; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
}

} // namespace slapd
