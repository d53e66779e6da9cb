// Queries, tables and batch moves over a real PostgreSQL server: one private
// cluster for the whole executable, started by the test environment.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "DBTables.h"
#include "PgCluster.h"
#include "TestDirs.h"

using vorda::test::TPgCluster;

namespace {

// Set by the environment before any test runs and cleared at its teardown; PgTest::SetUp asserts
// that it is set.
TPgCluster* Cluster = nullptr;

// Owns the one cluster: made before the first test, stopped and removed after the last.
class TClusterEnvironment : public ::testing::Environment {
public:
  void SetUp() override { FCluster = std::make_unique<TPgCluster>(); Cluster = FCluster.get(); }
  void TearDown() override {
    // All session connections close before the server stops, and the global pointer is cleared
    // before the cluster is freed, so nothing reaches a dead server through it.
    Session().Close();
    Cluster = nullptr;
    FCluster.reset();
  }

private:
  std::unique_ptr<TPgCluster> FCluster;
};

// Initializing a namespace-scope variable registers the environment before main runs; googletest
// takes ownership of it.
const auto* const Registered = ::testing::AddGlobalTestEnvironment(new TClusterEnvironment);

#if defined(__SANITIZE_ADDRESS__)
}  // namespace
// Declared outside the unnamed namespace with C linkage so that it names the runtime's symbol.
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer runtime's own
namespace {
// Under AddressSanitizer freed blocks wait in a quarantine, so the resident
// set tells nothing; the sanitizer's count of live heap bytes does.
long MemoryKb() { return long(__sanitizer_get_current_allocated_bytes() / 1024); }
#else
// The resident set of the process in kilobytes.
long MemoryKb() {
  // The file holds a line such as "VmRSS:   12345 kB"; substr(6) drops the label, and stol skips
  // the spaces and stops at " kB".
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  // -1 when no such line is found.
  return -1;
}
#endif

class PgTest : public ::testing::Test {
protected:
  // Dropping and recreating the public schema, owned by the password user, gives each test an
  // empty database in which that user may create tables; this runs as superuser, outside the layer
  // under test.
  void SetUp() override {
    ASSERT_NE(Cluster, nullptr);
    Cluster->Exec("drop schema if exists public cascade; create schema public authorization " +
                      std::string(TPgCluster::PasswordUser),
                  TPgCluster::Database);
    // Every test gets the PG alias, which logs in as the password user over the socket.
    Session().AddAlias("PG", "POSTGRESQL", *Params(*Cluster));
  }
  void TearDown() override {
    // Closing the session first releases all connections before the alias goes.
    Session().Close();
    Session().DeleteAlias("PG");
  }

  // The alias parameters of the password user on the socket.
  static std::unique_ptr<TStringList> Params(const TPgCluster& cluster,
                                             const std::string& password = TPgCluster::PasswordOfUser) {
    auto list = std::make_unique<TStringList>();
    TStringList& p = *list;
    // The socket folder as server name makes the connection go over the Unix socket.
    p.Add("SERVER NAME=" + cluster.SocketDir());
    p.Add("PORT=" + std::to_string(cluster.Port()));
    p.Add(std::string("DATABASE NAME=") + TPgCluster::Database);
    p.Add(std::string("USER NAME=") + TPgCluster::PasswordUser);
    // An empty password adds no PASSWORD entry at all, rather than an empty one.
    if (!password.empty()) p.Add("PASSWORD=" + password);
    return list;
  }

  // Returns an unopened query on the alias; the caller owns it.
  std::unique_ptr<TQuery> Query(const std::string& sql, const std::string& db = "PG") {
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(db);
    q->SQL()->SetText(sql);
    return q;
  }
  // The query is freed at the end of this statement, once ExecSQL returns.
  void Exec(const std::string& sql) { Query(sql)->ExecSQL(); }

  vorda::test::TTempDir FTemp{"pg-test"};
  // Built from a path inside FTemp, so it must be declared after it, because members are
  // constructed in declaration order.
  vorda::test::TSettingsDir FSettings{FTemp / "config"};
};

TEST_F(PgTest, ColumnTypesMapToFieldTypesAndNullsStayNull) {
  Exec("create table types (id int4 primary key, i2 int2, i4 int4, i8 int8, num numeric(10,2), whole numeric,"
       " f4 float4, f8 float8, cash money, ok bool, t text, vc varchar(12), ch char(5), d date, tm time,"
       " ts timestamp, tstz timestamptz, raw bytea, id2 uuid, js json)");
  // Row 1 fills every column; row 2 sets only id, leaving every other column NULL for the check at
  // the end.
  Exec("insert into types values (1, -12, 123456, 9000000000, 1234.56, 42, 1.5, 2.25, 12.5, true, 'long text',"
       " 'vc', 'ab', '2024-02-29', '13:45:30', '2024-02-29 13:45:30', '2024-02-29 13:45:30+00',"
       " '\\x00ff41', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{\"a\": [1, 2]}')");
  Exec("insert into types (id) values (2)");
  // Zoned times are shown in the session's zone.
  Exec("set timezone = 'UTC'");
  auto q = Query("select * from types order by id");
  q->Open();

  struct TCase {
    const char* Field;
    TFieldType Type;
    int Size;
    const char* Text;
  };
  // Per column: expected field type, size and text. numeric(10,2) gives a BCD of size 2 and plain
  // numeric size 0; char(5) comes padded to five; text and json both become memos; a uuid is a
  // GUID of size 38.
  const TCase cases[] = {
      {"i2", ftSmallint, 0, "-12"},
      {"i4", ftInteger, 0, "123456"},
      {"i8", ftLargeint, 0, "9000000000"},
      {"num", ftBCD, 2, "1234.56"},
      {"whole", ftBCD, 0, "42"},
      {"f4", ftFloat, 0, "1.5"},
      {"f8", ftFloat, 0, "2.25"},
      {"cash", ftCurrency, 0, "12.5"},
      {"ok", ftBoolean, 0, "True"},
      {"t", ftMemo, 0, "long text"},
      {"vc", ftString, 12, "vc"},
      {"ch", ftString, 5, "ab   "},
      {"d", ftDate, 0, "29.02.2024"},
      {"tm", ftTime, 0, "13:45:30"},
      {"ts", ftDateTime, 0, "29.02.2024 13:45:30"},
      {"tstz", ftDateTime, 0, "29.02.2024 13:45:30"},
      {"raw", ftBlob, 0, ""},
      {"id2", ftGuid, 38, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
      {"js", ftMemo, 0, "{\"a\": [1, 2]}"},
  };
  // Fixed date and time formats make the expected texts of d, tm and ts independent of the
  // machine's locale.
  FormatSettings().DateSeparator = '.';
  FormatSettings().ShortDateFormat = "dd.mm.yyyy";
  FormatSettings().LongTimeFormat = "hh:nn:ss";
  for (const TCase& c : cases) {
    TField* f = q->FieldByName(c.Field);
    EXPECT_EQ(f->DataType(), c.Type) << c.Field;
    EXPECT_EQ(f->Size(), c.Size) << c.Field;
    // The bytea bytes contain a zero, so the expected string is built with an explicit length of
    // 3.
    if (c.Type == ftBlob) EXPECT_EQ(f->AsString(), std::string("\0\xff" "A", 3)) << c.Field;
    else EXPECT_EQ(f->AsString(), c.Text) << c.Field;
    EXPECT_FALSE(f->IsNull()) << c.Field;
  }
  EXPECT_EQ(q->FieldByName("i8")->AsLargeInt(), 9000000000LL);
  EXPECT_DOUBLE_EQ(q->FieldByName("num")->AsFloat(), 1234.56);
  EXPECT_TRUE(q->FieldByName("ok")->AsBoolean());
  EXPECT_DOUBLE_EQ(q->FieldByName("ts")->AsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 0));
  // In row 2 every field but id reads as NULL, not as zero or empty.
  q->Next();
  ASSERT_FALSE(q->Eof());
  for (const TCase& c : cases) EXPECT_TRUE(q->FieldByName(c.Field)->IsNull()) << c.Field;
}

TEST_F(PgTest, ParametersArriveUnchangedWhateverTheyHold) {
  Exec("create table notes (n int4, body text)");
  // Values that would break naive quoting or parameter scanning: quotes, backslashes, an
  // injection-like text, a colon name, a dollar placeholder, a newline, a non-ASCII byte and the
  // empty string.
  const char* values[] = {
      "it's",        "\\",     "back\\'slash", "'; drop table notes; --", ":body", "$1", "\"quoted\"",
      "line\nbreak", "caf\xe9", "",
  };
  // One insert is reused with new parameter values for each row.
  auto ins = Query("insert into notes values (:N, :BODY)");
  for (int i = 0; i < int(std::size(values)); ++i) {
    ins->ParamByName("N")->SetAsInteger(i);
    ins->ParamByName("BODY")->SetAsString(values[i]);
    ins->ExecSQL();
    EXPECT_EQ(ins->RowsAffected(), 1);
  }
  // Each value must be found by exact equality, and its length on the server must match its local
  // byte count.
  auto q = Query("select n, body, length(body) as len from notes where body = :BODY and n >= :N");
  for (int i = 0; i < int(std::size(values)); ++i) {
    // The query is closed before its parameters change, so each Open runs with the new ones.
    q->Close();
    q->ParamByName("BODY")->SetAsString(values[i]);
    q->ParamByName("N")->SetAsInteger(0);
    q->Open();
    ASSERT_FALSE(q->Eof()) << values[i];
    EXPECT_EQ(q->FieldByName("n")->AsInteger(), i);
    EXPECT_EQ(q->FieldByName("body")->AsString(), values[i]);
    EXPECT_EQ(q->FieldByName("len")->AsInteger(), int(std::string(values[i]).size())) << values[i];
  }
  // Ten rows show that each insert stored exactly one row and that none of the values ran as SQL.
  EXPECT_EQ(Cluster->Value("select count(*) from notes"), std::to_string(std::size(values)));
  // A cast and a colon inside a string are no parameters.
  auto cast = Query("select '12'::int4 + 1 as v, 'a:b' as s");
  cast->Open();
  // The cast and the colon inside a quoted string are not parameters, so ParamCount is 0 and the
  // cast is evaluated: 12 + 1 gives 13.
  EXPECT_EQ(cast->ParamCount(), 0);
  EXPECT_EQ(cast->FieldByName("v")->AsInteger(), 13);
  EXPECT_EQ(cast->FieldByName("s")->AsString(), "a:b");
}

TEST_F(PgTest, UnidirectionalReadOfAMillionRowsKeepsMemoryFlat) {
  auto q = Query("select g as id, g * 2 as twice, 'name ' || g as name, g * 0.5::float8 as half,"
                 " date '2020-01-01' + g % 1000 as day from generate_series(1, 1000000) g");
  // Unidirectional, so rows already passed need not be kept.
  q->SetUniDirectional(true);
  long before = MemoryKb();
  long peak = before;
  q->Open();
  int64_t rows = 0, sum = 0;
  for (; !q->Eof(); q->Next()) {
    sum += q->Fields()[0]->AsLargeInt();
    // Memory is sampled every 20,000 rows and the highest value is kept.
    if (++rows % 20000 == 0) peak = std::max(peak, MemoryKb());
  }
  EXPECT_EQ(rows, 1000000);
  // The sum of 1 to 1,000,000 is 1,000,000 × 1,000,001 / 2 = 500,000,500,000.
  EXPECT_EQ(sum, 500000500000LL);
  // Keeping the rows (a bidirectional read) grows the process by about 44 MB.
  EXPECT_LT(peak - before, 24 * 1024) << "memory grew by " << (peak - before) << " kB";
}

TEST_F(PgTest, AServerStoppedDuringAReadRaisesInsteadOfEndingTheRows) {
  // A cluster of its own, so stopping it leaves the shared one running.
  TPgCluster own;
  Session().AddAlias("PGSTOP", "POSTGRESQL", *Params(own));
  auto q = Query("select g from generate_series(1, 5000000) g", "PGSTOP");
  q->SetUniDirectional(true);
  q->Open();
  for (int i = 0; i < 10; ++i) q->Next();
  // The server stops after 10 rows have been read, with most of the 5 million still to come.
  own.StopNow();
  int64_t rows = 10;
  // Reading on must raise rather than end quietly with Eof; a row count below 5 million shows the
  // loop did not run through.
  EXPECT_THROW(
      {
        for (; !q->Eof(); q->Next()) ++rows;
      },
      EDatabaseError);
  EXPECT_LT(rows, 5000000);
  q->Close();
  // Once the server is back, the database connects anew by itself.
  own.Start();
  auto again = Query("select 41 + 1 as n", "PGSTOP");
  again->Open();
  EXPECT_EQ(again->FieldByName("n")->AsInteger(), 42);
  again->Close();
  // TearDown deletes only PG, so this alias is removed here.
  Session().DeleteAlias("PGSTOP");
}

TEST_F(PgTest, PasswordsComeFromTheAliasThePasswordFileOrAServiceAndNeverShowInMessages) {
  std::string passFile = (FTemp / "pgpass").string();
  {
    std::ofstream out(passFile);
    // "*:*:*:" matches any host, port and database for the password user; the file is then made
    // private, since libpq ignores a password file that others may read.
    out << "*:*:*:" << TPgCluster::PasswordUser << ":" << TPgCluster::PasswordOfUser << "\n";
  }
  ::chmod(passFile.c_str(), 0600);
  std::string serviceFile = (FTemp / "services").string();
  {
    std::ofstream out(serviceFile);
    // The service names the socket, port, database and user, but no password.
    out << "[reports]\nhost=" << Cluster->SocketDir() << "\nport=" << Cluster->Port()
        << "\ndbname=" << TPgCluster::Database << "\nuser=" << TPgCluster::PasswordUser << "\n";
  }
  ::setenv("PGSERVICEFILE", serviceFile.c_str(), 1);
  const std::string tcp = "SERVER NAME=127.0.0.1";
  struct TCase {
    const char* Name;
    std::vector<std::string> Params;
    const char* PassFile;  // PGPASSFILE, "" for a missing one
    bool Connects;
  };
  const std::string wrong = "Wr0ng-Pa55word";
  // Builds a full parameter list; an empty password leaves PASSWORD out.
  auto base = [&](const std::string& server, const std::string& password) {
    std::vector<std::string> p{"SERVER NAME=" + server, "PORT=" + std::to_string(Cluster->Port()),
                               std::string("DATABASE NAME=") + TPgCluster::Database,
                               std::string("USER NAME=") + TPgCluster::PasswordUser};
    if (!password.empty()) p.push_back("PASSWORD=" + password);
    return p;
  };
  // Only the first four can connect, because pg_hba.conf requires a password for this user both on
  // the socket and on 127.0.0.1.
  const TCase cases[] = {
      {"alias password on the socket", base(Cluster->SocketDir(), TPgCluster::PasswordOfUser), "", true},
      {"alias password over TCP", base("127.0.0.1", TPgCluster::PasswordOfUser), "", true},
      {"password file", base(Cluster->SocketDir(), ""), passFile.c_str(), true},
      {"service and password file", {"SERVICE=reports"}, passFile.c_str(), true},
      {"wrong password on the socket", base(Cluster->SocketDir(), wrong), "", false},
      {"wrong password over TCP", base("127.0.0.1", wrong), "", false},
      {"no password at all", base(Cluster->SocketDir(), ""), "", false},
  };
  // A case without a password file points PGPASSFILE at a file that does not exist, so no password
  // file elsewhere can supply the password.
  for (const TCase& c : cases) {
    ::setenv("PGPASSFILE", *c.PassFile ? c.PassFile : (FTemp / "none").c_str(), 1);
    TDatabase db(nullptr);
    db.SetDatabaseName("PWTEST");
    db.SetDriverName("POSTGRESQL");
    for (const std::string& p : c.Params) db.Params()->Add(p);
    if (c.Connects) {
      EXPECT_NO_THROW(db.Open()) << c.Name;
      EXPECT_EQ(db.ResolvedDriver(), "POSTGRESQL") << c.Name;
      continue;
    }
    try {
      db.Open();
      ADD_FAILURE() << c.Name << ": connected";
    } catch (const EDatabaseError& e) {
      // A failure must mention a password, but must quote neither the wrong one given nor the
      // right one.
      const std::string msg = e.Message;
      EXPECT_NE(msg.find("password"), std::string::npos) << c.Name << ": " << msg;
      EXPECT_EQ(msg.find(wrong), std::string::npos) << c.Name << ": " << msg;
      EXPECT_EQ(msg.find(TPgCluster::PasswordOfUser), std::string::npos) << c.Name << ": " << msg;
    }
  }
  ::unsetenv("PGPASSFILE");
  ::unsetenv("PGSERVICEFILE");
}

TEST_F(PgTest, ConnectingToAServerThatNeverAnswersTimesOut) {
  // A listening socket nobody serves: the connection is made, the answer never comes.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // Binding to port 0 lets the system pick a free port, read back by getsockname; the socket
  // listens but never accepts.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // With a backlog of 4 the kernel completes the TCP handshake for the client, so connecting
  // succeeds and only the server's answer is missing.
  ASSERT_EQ(::listen(s, 4), 0);
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
  TDatabase db(nullptr);
  db.SetDatabaseName("SILENT");
  db.SetDriverName("POSTGRESQL");
  db.Params()->Add("SERVER NAME=127.0.0.1");
  db.Params()->Add("PORT=" + std::to_string(ntohs(a.sin_port)));
  db.Params()->Add("USER NAME=nobody");
  // A CONNECT TIMEOUT of 2 bounds the wait, so Open fails with a message naming a timeout.
  db.Params()->Add("CONNECT TIMEOUT=2");
  try {
    db.Open();
    ADD_FAILURE() << "connected to a silent socket";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.Message).find("timeout"), std::string::npos) << e.Message;
  }
  ::close(s);
}

TEST_F(PgTest, ServerErrorsCarryTheirMessageAndSqlState) {
  auto q = Query("select * from nowhere");
  try {
    q->Open();
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError& e) {
    // The message is the server's text followed by its SQLSTATE in parentheses.
    EXPECT_EQ(std::string(e.Message), "relation \"nowhere\" does not exist (SQLSTATE 42P01)");
  }
  Exec("create table k (id int primary key)");
  Exec("insert into k values (1)");
  try {
    Exec("insert into k values (1)");
    ADD_FAILURE() << "duplicate key accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.Message).find("(SQLSTATE 23505)"), std::string::npos) << e.Message;
    // The server's detail line naming the duplicate key is part of the message.
    EXPECT_NE(std::string(e.Message).find("Key (id)=(1) already exists."), std::string::npos) << e.Message;
  }
  auto bad = Query("selec 1");
  // A syntax error already fails at Prepare, before any Open.
  EXPECT_THROW(bad->Prepare(), EDatabaseError);
  // The connection is still usable after the failures.
  auto ok = Query("select count(*) as n from k");
  ok->Open();
  EXPECT_EQ(ok->FieldByName("n")->AsInteger(), 1);
}

TEST_F(PgTest, AliasesTablesAndTransactions) {
  TStringList drivers;
  Session().GetDriverNames(drivers);
  EXPECT_GE(drivers.IndexOf("POSTGRESQL"), 0);
  // A persistent alias is kept in the settings store and listed with the others.
  Session().SetConfigMode(TConfigModes{cfmPersistent});
  // In persistent-only mode the alias is written to the settings store; the full mode is restored
  // right after.
  Session().AddAlias("PGSTORED", "POSTGRESQL", *Params(*Cluster));
  Session().SetConfigMode(TConfigModes{cfmVirtual, cfmPersistent, cfmSession});
  TStringList aliases;
  Session().GetAliasNames(aliases);
  EXPECT_GE(aliases.IndexOf("PGSTORED"), 0);
  EXPECT_GE(aliases.IndexOf("PG"), 0);
  EXPECT_EQ(Session().GetAliasDriverName("PGSTORED"), "POSTGRESQL");

  // The server folds the unquoted Orders to lowercase, so it is listed as "orders"; the view
  // counts as a table, and the names come sorted.
  Exec("create table Orders (id int primary key, item text); create table lines (n int); create view v as select 1 as x");
  TStringList tables;
  Session().GetTableNames("PGSTORED", "*", false, false, tables);
  EXPECT_EQ(tables.Count(), 3);
  EXPECT_EQ(tables[0], "lines");
  EXPECT_EQ(tables[1], "orders");
  EXPECT_EQ(tables[2], "v");
  TTable t(nullptr);
  t.SetDatabaseName("PG");
  // The table is found although it is named in capitals.
  t.SetTableName("ORDERS");
  EXPECT_TRUE(t.Exists());
  t.SetTableName("missing");
  EXPECT_FALSE(t.Exists());

  // OpenDatabase returns the session's database for PG, the same one that Exec's queries on PG
  // use, so their inserts fall inside its transactions.
  TDatabase* db = Session().OpenDatabase("PG");
  db->StartTransaction();
  EXPECT_TRUE(db->InTransaction());
  Exec("insert into orders values (1, 'kept')");
  db->Commit();
  EXPECT_FALSE(db->InTransaction());
  db->StartTransaction();
  Exec("insert into orders values (2, 'taken back')");
  db->Rollback();
  // Read over the superuser's own connection, only the committed row remains.
  EXPECT_EQ(Cluster->Value("select string_agg(item, ',') from orders"), "kept");
  // The persistent alias is removed so it does not stay in the store.
  Session().DeleteAlias("PGSTORED");
}

TEST_F(PgTest, AConnectionLostInsideATransactionIsReportedAndMadeAnew) {
  Exec("create table t (n int)");
  TDatabase* db = Session().OpenDatabase("PG");
  db->StartTransaction();
  Exec("insert into t values (1)");
  // Ending the password user's server processes from a superuser connection cuts the connection PG
  // holds in the middle of its transaction.
  Cluster->Exec(std::string("select pg_terminate_backend(pid) from pg_stat_activity where usename = '") +
                TPgCluster::PasswordUser + "'");
  // The first statement after that fails; the next one is expected to report the lost transaction.
  EXPECT_THROW(Exec("insert into t values (2)"), EDatabaseError);
  try {
    Exec("insert into t values (3)");
    ADD_FAILURE() << "the lost transaction went unmentioned";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.Message).find("transaction was rolled back"), std::string::npos) << e.Message;
  }
  // The database no longer counts itself in a transaction, and the next insert connects anew.
  EXPECT_FALSE(db->InTransaction());
  Exec("insert into t values (4)");
  // Only 4 remains: row 1 went with the rolled-back transaction, and 2 and 3 failed.
  EXPECT_EQ(Cluster->Value("select string_agg(n::text, ',') from t"), "4");
}

TEST_F(PgTest, TableRowsAreEditedInPlace) {
  Exec("create table people (id int primary key, name varchar(20), born date)");
  Exec("insert into people values (1, 'Ann', '1990-05-01'), (2, 'Bob', null)");
  TTable t(nullptr);
  t.SetDatabaseName("PG");
  t.SetTableName("people");
  t.Open();
  ASSERT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.FieldCount(), 3);
  // Row id 2 gets a new name and then a birth date; id 3 is appended and id 1 deleted, leaving the
  // two rows checked at the end.
  t.Next();
  t.Edit();
  t.FieldByName("name")->SetAsString("Bobby");
  t.Post();
  t.Edit();  // the row keeps being found after its update moved it
  t.FieldByName("born")->SetAsDateTime(EncodeDate(2001, 2, 3));
  t.Post();
  t.Append();
  t.FieldByName("id")->SetAsInteger(3);
  t.FieldByName("name")->SetAsString("Cy");
  t.Post();
  t.First();
  t.Delete();
  t.Close();
  EXPECT_EQ(Cluster->Value("select string_agg(id || ':' || name || ':' || coalesce(born::text, '-'), ',' order by id) from people"),
            "2:Bobby:2001-02-03,3:Cy:-");
}

TEST_F(PgTest, AStreamingQueryAndOtherStatementsShareTheConnection) {
  Exec("create table log (n int)");
  auto q = Query("select g from generate_series(1, 1000) g");
  q->SetUniDirectional(true);
  q->Open();
  int64_t sum = 0;
  for (; !q->Eof(); q->Next()) {
    int v = q->Fields()[0]->AsInteger();
    sum += v;
    // Every hundredth value inserts a row, 10 in all from 100 to 1000, while the query is still
    // streaming on the same connection.
    if (v % 100 == 0) {
      auto ins = Query("insert into log values (:N)");
      ins->ParamByName("N")->SetAsInteger(v);
      ins->ExecSQL();
    }
  }
  // 1 + 2 + … + 1000 = 1000 × 1001 / 2 = 500500.
  EXPECT_EQ(sum, 500500);
  EXPECT_EQ(Cluster->Value("select count(*) from log"), "10");
}

TEST_F(PgTest, BatchCopyToALocalTableAndBackGivesTheSameRows) {
  Exec("create table src (id int4 primary key, name varchar(30), price numeric(10,2), qty int8, ok bool,"
       " day date, at timestamp, note text, raw bytea)");
  // Each column gets a hard case: quotes in names, int8 values beyond 32 bits, a NULL note in
  // every third row, and two-byte bytea values.
  Exec("insert into src select g, 'item ''' || g, g * 1.25, g::int8 * 1000000000, g % 2 = 0, date '2024-01-01' + g,"
       " timestamp '2024-01-01 08:00:00' + g * interval '1 minute', case when g % 3 = 0 then null else 'n' || g end,"
       " decode(lpad(to_hex(g), 4, '0'), 'hex') from generate_series(1, 500) g");
  std::string local = FTemp.Slash() + "local/";
  std::filesystem::create_directories(local);

  auto source = Query("select * from src order by id");
  source->SetUniDirectional(true);
  TTable copy(nullptr);
  // A folder as the database, so the copy is written as a local table file.
  copy.SetDatabaseName(local);
  copy.SetTableName("copy");
  TBatchMove out(nullptr);
  out.SetSource(source.get());
  out.SetDestination(&copy);
  out.SetMode(batCopy);
  out.Execute();
  EXPECT_EQ(out.MovedCount(), 500);

  copy.Open();
  EXPECT_EQ(copy.RecordCount(), 500);
  // The local copy keeps numeric as BCD and date as date.
  EXPECT_EQ(copy.FieldByName("price")->DataType(), ftBCD);
  EXPECT_EQ(copy.FieldByName("day")->DataType(), ftDate);
  copy.Close();

  TTable back(nullptr);
  back.SetDatabaseName("PG");
  // back does not exist yet; the copy creates it on the server.
  back.SetTableName("back");
  TBatchMove in(nullptr);
  in.SetSource(&copy);
  in.SetDestination(&back);
  in.SetMode(batCopy);
  in.Execute();
  EXPECT_EQ(in.MovedCount(), 500);
  EXPECT_EQ(Cluster->Value("select count(*) from back"), "500");
  // EXCEPT leaves no row of src missing from back, so names, numbers, dates and bytes all came
  // back equal.
  EXPECT_EQ(Cluster->Value("select count(*) from (select * from src except select id, name, price, qty, ok, day,"
                           " at, note, raw from back) d"),
            "0");
  // Every third row has a NULL note: 500 / 3 rounded down is 166.
  EXPECT_EQ(Cluster->Value("select count(*) from back where note is null"), "166");
}

TEST_F(PgTest, KeyViolationsIntoAServerTableCanBeCountedAndTheOtherRowsKept) {
  Exec("create table dest (id int primary key, name text); insert into dest values (2, 'old')");
  // Source ids run from 1 to 4; dest already holds 2.
  auto source = Query("select g as id, 'new ' || g as name from generate_series(1, 4) g");
  TTable dest(nullptr);
  dest.SetDatabaseName("PG");
  dest.SetTableName("dest");
  TBatchMove move(nullptr);
  move.SetSource(source.get());
  move.SetDestination(&dest);
  move.SetMode(batAppend);
  // The clash on 2 is counted instead of aborting the move: 3 rows are appended, and dest's own
  // row 2 keeps 'old'.
  move.SetAbortOnKeyViol(false);
  move.Execute();
  EXPECT_EQ(move.MovedCount(), 3);
  EXPECT_EQ(move.KeyViolCount(), 1);
  EXPECT_EQ(Cluster->Value("select string_agg(id || name, ',' order by id) from dest"), "1new 1,2old,3new 3,4new 4");
}

TEST_F(PgTest, TheSampleDatabaseLoadsOnTheServerAndReadsLikeTheLocalOne) {
  std::ifstream in(std::string(VORDA_SOURCE_DIR) + "/samples/sampledb.postgresql.sql");
  const std::string sql((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(sql.empty());
  // set role makes the loaded tables belong to the password user, so the PG alias may read them.
  Cluster->Exec(std::string("set role ") + TPgCluster::PasswordUser + ";\n" + sql, TPgCluster::Database);
  // Customers of one country with their order counts and totals, by company name; the country is
  // passed as a parameter.
  auto q = Query("select c.company, count(o.orderno) as orders, sum(o.itemstotal) as total from customers c"
                 " left join orders o on o.custno = c.custno where c.country = :COUNTRY group by c.company"
                 " order by c.company");
  q->ParamByName("COUNTRY")->SetAsString("France");
  q->Open();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->FieldByName("company")->AsString(), "Blue Harbour Supplies");
  EXPECT_EQ(q->FieldByName("orders")->AsInteger(), 2);
  EXPECT_DOUBLE_EQ(q->FieldByName("total")->AsFloat(), 870.8);
  q->Next();
  EXPECT_EQ(q->FieldByName("company")->AsString(), "Caf\xe9 Lumi\xe8re");  // UTF-8 on the server, code page here
  auto types = Query("select * from alltypes where id = 1");
  types->Open();
  EXPECT_EQ(types->FieldByName("f_boolean")->DataType(), ftBoolean);
  EXPECT_TRUE(types->FieldByName("f_boolean")->AsBoolean());
  EXPECT_EQ(types->FieldByName("f_bytes")->AsString(), std::string("\x01\x02\x03\x04"));
  EXPECT_EQ(types->FieldByName("f_guid")->AsString(), "6f9619ff-8b86-d011-b42d-00c04fc964ff");
  EXPECT_EQ(types->FieldByName("f_memo")->AsString(), "A memo\nwith two lines");
}

}  // namespace
