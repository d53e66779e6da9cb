// Sessions and databases: aliases, table names, database components and what
// destroying a session or database releases.
#include <fstream>
#include <memory>

#include "DbFixture.h"
#include "Settings.h"

namespace {

class SessionTest : public DbTest {
protected:
  void TearDown() override {
    // IsAlias is checked first because DeleteAlias raises EDatabaseError for a name that is not an
    // alias, as the end of the alias test shows; a test that stopped halfway may have added only
    // some of these names.
    for (const char* a : {"DEMO", "LITE", "PERS", "Vorda"})
      if (Session().IsAlias(a)) Session().DeleteAlias(a);
    // Tests switch to persistent-only mode; left that way, the session aliases of later tests
    // would be hidden.
    Session().SetConfigMode(TConfigModes{cfmVirtual, cfmPersistent, cfmSession});
    DbTest::TearDown();
  }
  // Copies the strings into a vector so one EXPECT_EQ compares the whole list, order included, and
  // prints both sides on a mismatch.
  std::vector<AnsiString> Lines(const TStrings& list) {
    std::vector<AnsiString> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
  }
};

// Only the two SQLite files count as tables: the text file AA_AA.db is left out although its
// extension matches, and so is notes.txt.
TEST_F(SessionTest, StandardTableNamesAreTheSqliteFilesOfTheDirectory) {
  MakeNums();
  MakeTable("Customer", "create table Customer (ID INTEGER)");
  // A text file named like a table, as a packed report's state file is.
  std::ofstream(Data() + "AA_AA.db") << "101000\r\n";
  std::ofstream(Data() + "notes.txt") << "x";
  Session().AddStandardAlias("DEMO", Data(), "PARADOX");
  TStringList list;
  struct Case {
    const char* pattern;
    bool extensions;
    std::vector<AnsiString> expected;
  } cases[] = {
      {"*", false, {"Customer", "nums"}},
      {"", true, {"Customer.db", "nums.db"}},
      {"cust*", false, {"Customer"}},
      {"N?MS", true, {"nums.db"}},
  };
  // The cases show how patterns match: "*" and "" both match every table, case is ignored ("cust*"
  // finds Customer), "?" stands for one character ("N?MS" finds nums), and the extensions flag
  // adds ".db" to each name.
  for (const Case& c : cases) {
    // The fourth argument asks for system tables too; a folder of plain files has none, so the
    // last call lists the same two names with it set.
    Session().GetTableNames("DEMO", c.pattern, c.extensions, false, list);
    EXPECT_EQ(Lines(list), c.expected) << c.pattern << " " << c.extensions;
  }
  Session().GetTableNames(Data(), "*", false, true, list);  // a directory needs no alias
  EXPECT_EQ(Lines(list), (std::vector<AnsiString>{"Customer", "nums"}));
}

// The alias's DATABASE NAME is one SQLite file, so its tables and views are listed rather than the
// files of a folder; names come back sorted, with b after a although b was created first.
TEST_F(SessionTest, SqliteDriverListsTablesAndViewsOfOneFile) {
  RunSql(Root() + "lite.sqlite", "create table b (X); create table a (Y); create view v as select * from a;"
                                 "create table c (I INTEGER PRIMARY KEY AUTOINCREMENT)");
  TStringList params;
  params.Add("DATABASE NAME=" + Root() + "lite.sqlite");
  Session().AddAlias("LITE", "SQLITE", params);
  TStringList list;
  // Lowercase "lite" finds the alias LITE, because alias names are matched without case.
  Session().GetTableNames("lite", "*", false, false, list);
  EXPECT_EQ(Lines(list), (std::vector<AnsiString>{"a", "b", "c", "v"}));
  // With system tables asked for, SQLite's own sqlite_master appears, and so does sqlite_sequence,
  // which SQLite creates because table c uses AUTOINCREMENT.
  Session().GetTableNames("LITE", "*", false, true, list);
  EXPECT_EQ(Lines(list), (std::vector<AnsiString>{"a", "b", "c", "sqlite_master", "sqlite_sequence", "v"}));
  EXPECT_EQ(Session().GetAliasDriverName("LITE"), "SQLITE");
}

TEST_F(SessionTest, SessionAliasesComeAndGoAndPersistentOnesLiveInTheSettings) {
  Session().AddStandardAlias("Vorda", Data(), "PARADOX");
  EXPECT_TRUE(Session().IsAlias("VORDA"));
  // "vorda" clashes with "Vorda" because alias names are unique without regard to case; an unknown
  // driver such as NOSUCH raises as well.
  EXPECT_THROW(Session().AddStandardAlias("vorda", Data(), ""), EDatabaseError);
  EXPECT_THROW(Session().AddStandardAlias("X", Data(), "NOSUCH"), EDatabaseError);

  // A persistent alias, written to the store by hand as a user would.
  {
    // The registry object lives only inside this block, so its writing is over before the session
    // reads the store.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AnsiString(AliasesKey) + "\\PERS", true));
    reg.WriteString("DRIVER", "STANDARD");
    reg.WriteString("PATH", Root());
  }
  TStringList names;
  // The list holds both kinds: PERS from the store and the session alias Vorda, spelled as it was
  // added.
  Session().GetAliasNames(names);
  EXPECT_GE(names.IndexOf("PERS"), 0);
  EXPECT_GE(names.IndexOf("Vorda"), 0);
  TStringList params;
  // The lowercase name also finds the persistent alias, and its parameters give back the PATH
  // written above.
  Session().GetAliasParams("pers", params);
  EXPECT_EQ(params.Values("PATH"), Root());

  // Only persistent aliases visible: session ones hide, new ones are stored.
  Session().SetConfigMode(TConfigModes{cfmPersistent});
  // In persistent-only mode the session alias is hidden, and the alias added next goes to the
  // store, which the registry read below confirms once the full mode is back.
  EXPECT_FALSE(Session().IsAlias("Vorda"));
  TStringList demo;
  demo.Add("PATH=" + Data());
  Session().AddAlias("DEMO", "STANDARD", demo);
  Session().SetConfigMode(TConfigModes{cfmVirtual, cfmPersistent, cfmSession});
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(AnsiString(AliasesKey) + "\\DEMO", false));
  EXPECT_EQ(reg.ReadString("PATH"), Data());

  // Deleting a session alias only forgets it; deleting a persistent one removes its key from the
  // store, and a second delete raises because the name is gone.
  Session().DeleteAlias("Vorda");
  EXPECT_FALSE(Session().IsAlias("Vorda"));
  Session().DeleteAlias("PERS");
  EXPECT_FALSE(reg.KeyExists(AnsiString("\\") + AliasesKey + "\\PERS"));
  EXPECT_THROW(Session().DeleteAlias("PERS"), EDatabaseError);
}

// A query opened through an alias is closed when the alias is deleted, and its next Open resolves
// the name anew: Data() yields max 5 from nums, the re-added alias on "other" yields 99.
TEST_F(SessionTest, RepointingAnAliasClosesWhatWasOpenThroughIt) {
  std::filesystem::create_directories(Root() + "other");
  MakeNums();
  RunSql(Root() + "other/nums.db", "create table nums (N INTEGER); insert into nums values (99)");
  Session().AddStandardAlias("Vorda", Data(), "PARADOX");
  TQuery q(nullptr);
  q.SetDatabaseName("Vorda");
  q.SQL()->SetText("select max(N) from nums");
  q.Open();
  EXPECT_EQ(q.Fields()[0]->AsInteger(), 5);
  Session().DeleteAlias("Vorda");
  EXPECT_FALSE(q.Active());
  Session().AddStandardAlias("Vorda", Root() + "other", "PARADOX");
  q.Open();
  EXPECT_EQ(q.Fields()[0]->AsInteger(), 99);
}

TEST_F(SessionTest, DatabaseComponentsNameTheirOwnDatabases) {
  MakeNums();
  TComponent form(nullptr);
  auto* db = new TDatabase(&form);
  db->SetDatabaseName("APPDB");
  db->SetDriverName("STANDARD");
  db->Params()->Add("PATH=" + Data());
  TStringList names;
  // GetDatabaseNames also lists names given by database components such as APPDB, not only
  // aliases.
  Session().GetDatabaseNames(names);
  EXPECT_GE(names.IndexOf("APPDB"), 0);
  TQuery q(&form);
  // The query names the database in lowercase and still gets the APPDB component, which its Open
  // connects.
  q.SetDatabaseName("appdb");
  q.SQL()->SetText("select * from nums");
  q.Open();
  EXPECT_TRUE(db->Connected());
  EXPECT_EQ(q.Database(), db);
  db->Close();  // closing a database closes its datasets
  EXPECT_FALSE(q.Active());
  // A name that is no component, no alias and no existing folder fails on Open with the exact
  // message checked below.
  TDatabase bad(nullptr);
  bad.SetDatabaseName(Root() + "no/such/dir");
  try {
    bad.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), ("Unknown database: " + Root() + "no/such/dir").c_str());
  }
}

TEST_F(SessionTest, SampleDatabaseIsReachableByItsAlias) {
  // The sample alias exists only once the sample database has been built, so the test skips
  // instead of failing.
  if (!Session().IsAlias(SampleAliasName)) GTEST_SKIP() << "sample database not built";
  TQuery q(nullptr);
  q.SetDatabaseName(SampleAliasName);
  // Groups orders by customer and sorts by the sum, so the first row is the customer with the
  // largest total.
  q.SQL()->SetText("select c.COMPANY, sum(o.ITEMSTOTAL) as TOTAL from customers c join orders o "
                   "on o.CUSTNO = c.CUSTNO group by c.CUSTNO order by TOTAL desc");
  q.Open();
  EXPECT_EQ(q.FieldByName("COMPANY")->AsString(), "Ostrava Steelworks");
  TStringList tables;
  Session().GetTableNames(SampleAliasName, "*", false, false, tables);
  EXPECT_EQ(Lines(tables), (std::vector<AnsiString>{"alltypes", "customers", "items", "orders", "products"}));
}

}  // namespace

// Without kept connections a session frees the databases it made once their
// datasets close; closing the session must not free one during its own close.
TEST_F(SessionTest, ClosingWithoutKeptConnectionsFreesTheSessionsOwnDatabasesAfterwards) {
  MakeNums();
  // The guard restores KeepConnections even when an ASSERT below returns from the test early,
  // which a plain call at the end would miss.
  struct TKeepRestore {
    ~TKeepRestore() { Session().SetKeepConnections(true); }
  } restore;
  Session().SetKeepConnections(false);
  // The first pass opens through a folder path and closes the session; the second opens through an
  // alias and deletes it. Either way, the database the session made for the query must be gone
  // afterwards.
  for (const bool viaAlias : {false, true}) {
    SCOPED_TRACE(viaAlias ? "alias deleted" : "session closed");
    if (viaAlias) Session().AddStandardAlias("Passing", Data(), "PARADOX");
    const AnsiString name = viaAlias ? AnsiString("Passing") : AnsiString(Data());
    TQuery q(nullptr);
    q.SetDatabaseName(name);
    q.SQL()->SetText("select * from nums");
    q.Open();
    ASSERT_NE(q.Database(), nullptr);
    ASSERT_TRUE(q.Database()->Temporary());
    if (viaAlias) Session().DeleteAlias("Passing");
    else Session().Close();
    EXPECT_FALSE(q.Active());
    // FindDatabase returning null shows that the temporary database was freed, not just closed.
    EXPECT_EQ(Session().FindDatabase(name), nullptr);
    // After its pass only the folder path still names a database, since the alias is gone;
    // reopening makes a new temporary database and reads all 5 rows of nums.
    if (!viaAlias) {
      q.Open();
      EXPECT_EQ(q.RecordCount(), 5);
    }
  }
}

// A close handler that raises must not escape a destructor: destroying a
// session or a database lets go of its datasets without running handlers.
TEST_F(SessionTest, DestructionReleasesDatasetsWithoutRunningTheirHandlers) {
  MakeNums();
  int handlerRuns = 0;
  // The handler counts its runs and raises, so any close that ran it would fail EXPECT_NO_THROW
  // and leave the count above zero.
  const TDataSetNotifyEvent refuse([&handlerRuns](TDataSet*) {
    ++handlerRuns;
    throw EDatabaseError("refused");
  });
  // First the session is destroyed while the database and query live; then, with a new session,
  // only the database is destroyed.
  for (const bool destroySession : {true, false}) {
    SCOPED_TRACE(destroySession ? "session destroyed" : "database destroyed");
    auto session = std::make_unique<TSession>(nullptr);
    session->SetSessionName("Passing");
    auto db = std::make_unique<TDatabase>(nullptr);
    db->SetSessionName("Passing");
    db->SetDatabaseName("PASSINGDB");
    db->SetDriverName("STANDARD");
    db->Params()->Add("PATH=" + Data());
    TQuery q(nullptr);
    q.SetSessionName("Passing");
    q.SetDatabaseName("PASSINGDB");
    q.SQL()->SetText("select * from nums");
    q.Open();
    ASSERT_EQ(q.Database(), db.get());
    // The handlers are set after Open, so only the close caused by destruction could run them.
    q.BeforeClose = refuse;
    q.AfterClose = refuse;
    if (destroySession) {
      // Destroying the session disconnects its database as well as closing the query; the database
      // object itself lives on until the end of the pass.
      EXPECT_NO_THROW(session.reset());
      EXPECT_FALSE(db->Connected());
    } else {
      EXPECT_NO_THROW(db.reset());
    }
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.Database(), nullptr);
    EXPECT_EQ(handlerRuns, 0);
    // Cleared before the query is reopened or destroyed at the end of the pass, where a close
    // would run them for real.
    q.BeforeClose.Clear();
    q.AfterClose.Clear();
    // Reopening through the live session works again.
    if (!destroySession) {
      q.SetDatabaseName(Data());
      q.Open();
      EXPECT_EQ(q.RecordCount(), 5);
    }
  }
}
