// A private PostgreSQL server for the tests: initdb into a fresh temporary
// folder, the server listening on a Unix socket in that folder and on
// 127.0.0.1 at a free port, stopped and removed with the object. The server
// refuses to run as root, so a root test run starts it as "postgres".
#pragma once

#include <arpa/inet.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace vorda::test {

class TPgCluster {
public:
  // The role that may log in only with this password (socket and TCP).
  static constexpr const char* PasswordUser = "pwuser";
  static constexpr const char* PasswordOfUser = "Corr3ct-Horse";
  // The superuser the tests connect as without a password.
  static constexpr const char* SuperUser = "vorda";
  static constexpr const char* Database = "vordatest";

  TPgCluster() {
    FBin = FindBinDir();
    char pattern[] = "/tmp/vorda-pg-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make the cluster folder");
    FDir = pattern;
    if (::geteuid() == 0) {
      struct passwd* pw = ::getpwnam("postgres");
      if (!pw) throw std::runtime_error("running as root needs the postgres system user");
      FRunAs = "runuser -u postgres -- ";
      if (::chown(FDir.c_str(), pw->pw_uid, pw->pw_gid) != 0) throw std::runtime_error("cannot hand the folder over");
    }
    FPort = FreePort();
    Run(FRunAs + FBin + "/initdb -D " + Data() + " -U " + SuperUser + " -A trust -E UTF8 --locale=C --no-sync > " + FDir +
        "/initdb.log 2>&1");
    Write(Data() + "/pg_hba.conf",
          std::string("local all ") + PasswordUser + " scram-sha-256\n" + "host all " + PasswordUser +
              " 127.0.0.1/32 scram-sha-256\n" + "local all all trust\n" + "host all all 127.0.0.1/32 trust\n");
    // Durability is of no use to a throw-away cluster; speed is.
    std::ofstream conf(Data() + "/postgresql.conf", std::ios::app);
    conf << "listen_addresses = '127.0.0.1'\nport = " << FPort << "\nunix_socket_directories = '" << FDir
         << "'\nfsync = off\nsynchronous_commit = off\nfull_page_writes = off\nshared_buffers = 16MB\n"
            "max_connections = 30\nlogging_collector = off\n";
    conf.close();
    Start();
    Exec(std::string("create role ") + PasswordUser + " login password '" + PasswordOfUser + "'");
    Exec(std::string("create database ") + Database);
    Exec(std::string("grant all on database ") + Database + " to " + PasswordUser);
    Exec(std::string("alter database ") + Database + " owner to " + PasswordUser);
  }

  ~TPgCluster() {
    if (FRunning) std::system((FRunAs + FBin + "/pg_ctl -D " + Data() + " -m immediate -w stop > /dev/null 2>&1").c_str());
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  TPgCluster(const TPgCluster&) = delete;
  TPgCluster& operator=(const TPgCluster&) = delete;

  // The socket folder, which is also the SERVER NAME of an alias.
  const std::string& SocketDir() const { return FDir; }
  int Port() const { return FPort; }
  std::string Dir() const { return FDir; }

  void Start() {
    Run(FRunAs + FBin + "/pg_ctl -D " + Data() + " -l " + FDir + "/server.log -w -t 60 start > /dev/null");
    FRunning = true;
  }
  // Stops at once, as a crash or a pulled cable would.
  void StopNow() {
    Run(FRunAs + FBin + "/pg_ctl -D " + Data() + " -m immediate -w stop > /dev/null");
    FRunning = false;
  }

  // Runs SQL as the superuser on the test database (or "postgres"),
  // bypassing the layer under test; raises on failure.
  void Exec(const std::string& sql, const std::string& db = "postgres") const {
    PGconn* c = Connect(db);
    PGresult* r = PQexec(c, sql.c_str());
    std::string err = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK
                          ? std::string()
                          : std::string(PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(c);
    if (!err.empty()) throw std::runtime_error(sql + ": " + err);
  }
  // The first value of a query's first row, as text ("" for NULL).
  std::string Value(const std::string& sql, const std::string& db = Database) const {
    PGconn* c = Connect(db);
    PGresult* r = PQexec(c, sql.c_str());
    std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    std::string err = PQresultStatus(r) == PGRES_TUPLES_OK ? std::string() : std::string(PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(c);
    if (!err.empty()) throw std::runtime_error(sql + ": " + err);
    return out;
  }
  PGconn* Connect(const std::string& db) const {
    std::string info = "host=" + FDir + " port=" + std::to_string(FPort) + " user=" + SuperUser + " dbname=" + db;
    PGconn* c = PQconnectdb(info.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      std::string err = PQerrorMessage(c);
      PQfinish(c);
      throw std::runtime_error("cannot connect: " + err);
    }
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    return c;
  }

private:
  std::string Data() const { return FDir + "/data"; }

  void Run(const std::string& command) const {
    if (std::system(command.c_str()) != 0) {
      std::string log;
      for (const char* name : {"/initdb.log", "/server.log"}) {
        std::ifstream in(FDir + name);
        log += std::string(std::istreambuf_iterator<char>(in), {});
      }
      throw std::runtime_error("failed: " + command + "\n" + log);
    }
  }
  void Write(const std::string& file, const std::string& text) const {
    std::ofstream out(file, std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file);
  }

  // The server's programs: where pg_config says, else the newest Debian one.
  static std::string FindBinDir() {
    std::array<char, 512> buf{};
    std::string dir;
    if (FILE* p = ::popen("pg_config --bindir 2>/dev/null", "r")) {
      if (std::fgets(buf.data(), int(buf.size()), p)) dir = buf.data();
      ::pclose(p);
    }
    while (!dir.empty() && (dir.back() == '\n' || dir.back() == ' ')) dir.pop_back();
    if (!dir.empty() && std::filesystem::exists(dir + "/initdb")) return dir;
    std::string best;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
      std::string bin = e.path().string() + "/bin";
      if (std::filesystem::exists(bin + "/initdb") && bin > best) best = bin;
    }
    if (best.empty()) throw std::runtime_error("no PostgreSQL server programs found (install postgresql)");
    return best;
  }

  static int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ::close(s);
      throw std::runtime_error("no free port");
    }
    ::close(s);
    return ntohs(a.sin_port);
  }

  std::string FBin, FDir, FRunAs;
  int FPort = 0;
  bool FRunning = false;
};

}  // namespace vorda::test
