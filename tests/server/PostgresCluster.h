// A throwaway PostgreSQL cluster for tests: initdb into a temporary folder, served on a Unix socket
// in that folder only (no TCP port), removed again when the object goes. PostgreSQL refuses to run
// as root, so under root the cluster belongs to the "postgres" system account.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/server/ServerFixture.h"

namespace orvella::testing {

class PostgresCluster {
public:
    PostgresCluster() {
        _bin = FindBinaries();
        if (_bin.empty()) {
            _why = "PostgreSQL server binaries (initdb, pg_ctl) are not installed";
            return;
        }
        _runAs = "";
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw) {
                _why = "running as root and there is no postgres account to own the cluster";
                return;
            }
            if (::chown(_dir.path().c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                _why = "cannot hand the cluster folder to the postgres account";
                return;
            }
            _runAs = "runuser -u postgres -- ";
        }
        const std::string data = (_dir.path() / "data").string();
        const std::string log = (_dir.path() / "server.log").string();
        if (!Run(Tool("initdb") + " -A trust -U orvella -E UTF8 --no-sync -D '" + data + "'")) {
            _why = "initdb failed: " + LogTail();
            return;
        }
        // No TCP listener; the socket lives in the cluster folder. fsync off: a test cluster.
        const std::string options = "-c listen_addresses='' -k " + _dir.path().string() +
                                    " -c fsync=off -c max_connections=200";
        if (!Run(Tool("pg_ctl") + " -w -t 60 -D '" + data + "' -l '" + log + "' -o \"" + options +
                 "\" start")) {
            _why = "pg_ctl start failed: " + LogTail();
            return;
        }
        _started = true;
        _connection = "host=" + _dir.path().string() + " dbname=postgres user=orvella";
    }

    ~PostgresCluster() {
        if (_started) {
            Run(Tool("pg_ctl") + " -w -D '" + (_dir.path() / "data").string() +
                "' -m immediate stop");
        }
    }

    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool Ready() const { return _started; }
    // Why the cluster is not there (binaries missing, start failed).
    const std::string& Why() const { return _why; }
    const std::string& ConnectionString() const { return _connection; }

    // A new, empty database in the cluster; its connection string.
    std::string CreateDatabase(const std::string& name) {
        Run(Tool("createdb") + " -h '" + _dir.path().string() + "' -U orvella " + name);
        return "host=" + _dir.path().string() + " dbname=" + name + " user=orvella";
    }

private:
    static std::filesystem::path FindBinaries() {
        std::error_code ec;
        std::filesystem::path best;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            const auto bin = entry.path() / "bin";
            if (std::filesystem::exists(bin / "initdb") &&
                std::filesystem::exists(bin / "pg_ctl") &&
                (best.empty() || entry.path() > best.parent_path())) {
                best = bin;
            }
        }
        return best;
    }

    std::string Tool(const char* name) const { return _runAs + (_bin / name).string(); }

    bool Run(const std::string& command) const {
        const std::string log = (_dir.path() / "tools.log").string();
        return std::system((command + " >>'" + log + "' 2>&1").c_str()) == 0;
    }

    // The end of what the tools and the server wrote, for a failure message (the folder goes).
    std::string LogTail() const {
        std::string text;
        for (const char* name : {"tools.log", "server.log"}) {
            std::ifstream in(_dir.path() / name);
            text += std::string((std::istreambuf_iterator<char>(in)), {});
        }
        return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
    }

    TempDir _dir;
    std::filesystem::path _bin;
    std::string _runAs;
    std::string _why;
    std::string _connection;
    bool _started = false;
};

}  // namespace orvella::testing
