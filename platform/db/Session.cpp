// Sessions and databases: aliases in the settings store and for the process,
// and the connections the datasets of a session share.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "DBTables.h"
#include "FileSystem.h"
#include "PgConnection.h"
#include "ProgramData.h"
#include "ScopeGuard.h"
#include "Settings.h"

DEFINE_ENUM_TYPE(TConfigMode, "cfmVirtual,cfmPersistent,cfmSession")
DEFINE_SET_TYPE(TConfigModes, TConfigMode)

namespace {

// The settings value that holds an alias's driver; every other value under an alias key is read as
// one of its parameters.
constexpr const char* DefaultSessionName = "Default";
constexpr const char* StandardDriver = "STANDARD";
constexpr const char* SqliteDriver = "SQLITE";
constexpr const char* PostgresDriver = "POSTGRESQL";
constexpr const char* DriverValue = "DRIVER";

// A function-local static, so the list exists before the first session registers itself, whatever
// order static objects are built in.
std::vector<TSession*>& AllSessions() {
  static std::vector<TSession*> sessions;
  return sessions;
}

// An empty driver name and "PARADOX" both count as STANDARD, so aliases that name neither are
// served by the directory driver.
bool IsStandardDriver(const AnsiString& driver) {
  return driver.empty() || SameText(driver, StandardDriver) || SameText(driver, "PARADOX");
}

// Matches without case and returns the canonical spelling, for example "sqlite" gives "SQLITE";
// any other name raises, so an alias with an unknown driver fails before anything is stored or
// opened.
AnsiString CanonicalDriver(const AnsiString& driver) {
  if (IsStandardDriver(driver)) return StandardDriver;
  if (SameText(driver, SqliteDriver)) return SqliteDriver;
  if (SameText(driver, PostgresDriver)) return PostgresDriver;
  throw EDatabaseError("Unknown driver: " + driver);
}

// The sample database directory: $VORDA_SAMPLE_DB, else the one in the program's
// data folder (installed, or the build's bin/ beside share/), else the one the
// build made, for tools and tests that run from elsewhere.
AnsiString SampleDirectory() {
  // An empty VORDA_SAMPLE_DB is ignored and the next place is tried.
  if (const char* env = std::getenv("VORDA_SAMPLE_DB"); env && *env) return env;
  if (AnsiString installed = ProgramDataPath("samples/db"); !installed.empty()) return installed;
#ifdef VORDA_SAMPLE_DB_DIR
  return VORDA_SAMPLE_DB_DIR;
#else
  return "";
#endif
}

void SortNames(std::vector<AnsiString>& names) {
  // Ordered by AnsiCompareText, so names sort without regard to case.
  std::sort(names.begin(), names.end(), [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; });
}

// The list's former contents are replaced by the names, inside one BeginUpdate/EndUpdate bracket.
void FillList(TStrings& list, const std::vector<AnsiString>& names) {
  list.BeginUpdate();
  list.Clear();
  for (const AnsiString& n : names) list.Add(n);
  list.EndUpdate();
}

// Connections are shared by every database on the same directory or file,
// so that one process never locks itself out of its own tables.
std::shared_ptr<TSqliteConnection> PooledConnection(bool standard, const AnsiString& location) {
  // Weak pointers: the pool never keeps a connection alive by itself, and once every database has
  // let go, the next request opens a new one.
  static std::map<AnsiString, std::weak_ptr<TSqliteConnection>> pool;
  // The key is the absolute path with a trailing delimiter, so "data" and "./data/" share one
  // connection; the "S:"/"F:" prefix keeps a directory opened by STANDARD apart from a file opened
  // by SQLITE.
  AnsiString key = (standard ? "S:" : "F:") + IncludeTrailingPathDelimiter(AbsolutePath(location));
  // operator[] adds an empty entry for a new key; locking an empty or expired entry gives null and
  // falls through to opening.
  if (auto existing = pool[key].lock()) return existing;
  auto conn = standard ? TSqliteConnection::OpenStandard(location) : TSqliteConnection::OpenFile(location);
  pool[key] = conn;
  return conn;
}

}  // namespace

// The first parameter whose name matches without case; an empty text when the alias has none by
// that name.
AnsiString TAliasDef::Param(const AnsiString& name) const {
  for (const auto& [n, v] : Params)
    if (SameText(n, name)) return v;
  return "";
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TSession) {
  b.Property("KeepConnections", &TSession::KeepConnections, &TSession::SetKeepConnections).Default(true);
  b.Property("SessionName", &TSession::SessionName, &TSession::SetSessionName);
}

// Every session, including the default one, joins the process-wide list that SessionByName
// searches.
TSession::TSession(TComponent* owner) : TComponent(owner) { AllSessions().push_back(this); }

// Destruction only releases: closing would run dataset handlers, which may raise.
TSession::~TSession() {
  // Databases outlive the session here, so their back pointer is cleared: TDatabase's destructor
  // then skips Unregister on a session that no longer exists.
  for (TDatabase* db : FDatabases) {
    db->ReleaseDataSets();
    db->FSession = nullptr;
  }
  FDatabases.clear();
  std::erase(AllSessions(), this);
}

// The default session is built on first use, named "Default", and registers the database classes
// exactly once; the lambda runs a single time because it initialises a function-local static.
TSession& Session() {
  static TSession* session = [] {
    static TSession s(nullptr);
    s.SetSessionName(DefaultSessionName);
    RegisterDbClasses();
    return &s;
  }();
  return *session;
}

TSession& SessionByName(const AnsiString& name) {
  // A blank name or "Default" in any case always gives the default session; any other name must
  // match a live session, else EDatabaseError.
  if (Trim(name).empty() || SameText(name, DefaultSessionName)) return Session();
  for (TSession* s : AllSessions())
    if (SameText(s->SessionName(), name)) return *s;
  throw EDatabaseError("Session " + name + " not found");
}

void TSession::Register(TDatabase* db) {
  // Registering twice leaves a single entry, so Unregister's erase removes the database
  // completely.
  if (std::find(FDatabases.begin(), FDatabases.end(), db) == FDatabases.end()) FDatabases.push_back(db);
}

void TSession::Unregister(TDatabase* db) { std::erase(FDatabases, db); }

std::vector<TAliasDef> TSession::PersistentAliases() const {
  std::vector<TAliasDef> aliases;
  TRegistry reg;
  // With no aliases key in the settings store, the result is empty rather than an error.
  if (!reg.OpenKeyReadOnly(AliasesKey)) return aliases;
  for (const AnsiString& name : reg.GetKeyNames()) {
    TRegistry key;
    if (!key.OpenKeyReadOnly(AnsiString(AliasesKey) + "\\" + name)) continue;
    // A persistent alias whose key has no DRIVER value is taken as STANDARD.
    TAliasDef def{name, StandardDriver, {}, true};
    for (const AnsiString& value : key.GetValueNames()) {
      // Integer values are turned into text, so every parameter reaches the drivers as a string.
      AnsiString text = key.GetDataType(value) == rdInteger ? IntToStr(key.ReadInteger(value)) : key.ReadString(value);
      if (SameText(value, DriverValue)) def.Driver = text;
      else def.Params.emplace_back(value, text);
    }
    aliases.push_back(def);
  }
  return aliases;
}

void TSession::WritePersistentAlias(const TAliasDef& alias) {
  TRegistry reg;
  // The alias key is created when missing. Every parameter is written as a string, which
  // PersistentAliases reads back unchanged.
  reg.OpenKey(AnsiString(AliasesKey) + "\\" + alias.Name, true);
  reg.WriteString(DriverValue, alias.Driver);
  for (const auto& [n, v] : alias.Params) reg.WriteString(n, v);
}

// The trimmed name is looked up without case: first in the session's own aliases, then in the
// settings store, then as the built-in sample alias. The first match wins, so a session alias
// hides a persistent one of the same name.
bool TSession::FindAlias(const AnsiString& name, TAliasDef& alias) const {
  AnsiString n = Trim(name);
  if (n.empty()) return false;
  if (FConfigMode.Contains(cfmSession)) {
    for (const TAliasDef& a : FSessionAliases)
      if (AnsiSameText(a.Name, n)) { alias = a; return true; }
  }
  if (FConfigMode.Contains(cfmPersistent)) {
    for (const TAliasDef& a : PersistentAliases())
      if (AnsiSameText(a.Name, n)) { alias = a; return true; }
  }
  AnsiString sample = SampleDirectory();
  // The sample alias exists only while its directory can be found on disk.
  if (SameText(n, SampleAliasName) && !sample.empty() && DirectoryExists(sample)) {
    alias = TAliasDef{SampleAliasName, StandardDriver, {{"PATH", sample}}, false};
    return true;
  }
  return false;
}

bool TSession::IsAlias(const AnsiString& name) const {
  TAliasDef a;
  return FindAlias(name, a);
}

void TSession::AddAlias(const AnsiString& name, const AnsiString& driver, const TStrings& params) {
  AnsiString n = Trim(name);
  if (n.empty()) throw EDatabaseError("Alias name is empty");
  // Uniqueness is checked against every source FindAlias consults, the sample alias included.
  if (IsAlias(n)) throw EDatabaseError("Alias '" + n + "' already exists");
  TAliasDef def{n, CanonicalDriver(driver), {}, false};
  for (int i = 0; i < params.Count(); ++i)
    if (!params.Names(i).empty()) def.Params.emplace_back(params.Names(i), params.ValueFromIndex(i));
  // Stored in the settings store only when the mode has cfmPersistent without cfmSession. For
  // example, {cfmSession, cfmPersistent} keeps the alias in the session list, and so does an empty
  // mode.
  if (!FConfigMode.Contains(cfmSession) && FConfigMode.Contains(cfmPersistent)) {
    def.Persistent = true;
    WritePersistentAlias(def);
  } else {
    FSessionAliases.push_back(def);
  }
}

// An empty defaultDriver becomes STANDARD through CanonicalDriver in AddAlias.
void TSession::AddStandardAlias(const AnsiString& name, const AnsiString& path, const AnsiString& defaultDriver) {
  TStringList params;
  params.Add("PATH=" + path);
  AddAlias(name, defaultDriver, params);
}

void TSession::CloseAliasDatabases(const AnsiString& alias) {
  // Iterates over a copy: FreeTemporary destroys the database, whose destructor removes it from
  // FDatabases.
  std::vector<TDatabase*> copy = FDatabases;
  for (TDatabase* db : copy) {
    // Temporary databases opened by an alias's name carry that name as their DatabaseName, not as
    // their AliasName.
    bool viaAlias = SameText(db->AliasName(), alias) || (db->Temporary() && SameText(db->DatabaseName(), alias));
    if (!viaAlias) continue;
    db->Close();
    if (db->Temporary()) FreeTemporary(db);
  }
}

void TSession::DeleteAlias(const AnsiString& name) {
  AnsiString n = Trim(name);
  auto it = std::find_if(FSessionAliases.begin(), FSessionAliases.end(),
                         [&](const TAliasDef& a) { return AnsiSameText(a.Name, n); });
  // A session alias of that name is removed in preference to a persistent one; only when none
  // exists is the settings store consulted, and finding nothing there raises.
  if (it != FSessionAliases.end()) {
    FSessionAliases.erase(it);
  } else {
    TRegistry reg;
    if (!reg.OpenKey(AliasesKey, false) || !reg.KeyExists(n)) throw EDatabaseError("Alias '" + n + "' not found");
    reg.DeleteKey(n);
  }
  CloseAliasDatabases(n);
}

void TSession::GetAliasNames(TStrings& list) const {
  std::vector<AnsiString> names;
  // Skips names already present without case, keeping the first spelling; session aliases
  // therefore win over persistent ones.
  auto add = [&](const AnsiString& n) {
    for (const AnsiString& known : names)
      if (AnsiSameText(known, n)) return;
    names.push_back(n);
  };
  if (FConfigMode.Contains(cfmSession))
    for (const TAliasDef& a : FSessionAliases) add(a.Name);
  if (FConfigMode.Contains(cfmPersistent))
    for (const TAliasDef& a : PersistentAliases()) add(a.Name);
  // The sample alias is listed only when FindAlias resolves it, so a missing sample directory
  // leaves it out.
  if (IsAlias(SampleAliasName)) add(SampleAliasName);
  SortNames(names);
  FillList(list, names);
}

void TSession::GetAliasParams(const AnsiString& name, TStrings& list) const {
  TAliasDef a;
  if (!FindAlias(name, a)) throw EDatabaseError("Alias '" + name + "' not found");
  list.Clear();
  // Each parameter becomes a NAME=VALUE line.
  for (const auto& [n, v] : a.Params) list.Add(n + "=" + v);
}

AnsiString TSession::GetAliasDriverName(const AnsiString& name) const {
  TAliasDef a;
  if (!FindAlias(name, a)) throw EDatabaseError("Alias '" + name + "' not found");
  // Raises for an unknown alias and for an alias whose stored driver is not recognised.
  return CanonicalDriver(a.Driver);
}

void TSession::GetDriverNames(TStrings& list) const { FillList(list, {PostgresDriver, SqliteDriver, StandardDriver}); }

void TSession::GetDatabaseNames(TStrings& list) const {
  TStringList aliases;
  GetAliasNames(aliases);
  std::vector<AnsiString> names;
  for (int i = 0; i < aliases.Count(); ++i) names.push_back(aliases[i]);
  // Adds named, non-temporary databases whose names do not already appear among the alias names.
  for (TDatabase* db : FDatabases) {
    if (db->Temporary() || db->DatabaseName().empty()) continue;
    bool known = false;
    for (const AnsiString& n : names) known = known || AnsiSameText(n, db->DatabaseName());
    if (!known) names.push_back(db->DatabaseName());
  }
  SortNames(names);
  FillList(list, names);
}

void TSession::GetTableNames(const AnsiString& databaseName, const AnsiString& pattern, bool extensions,
                             bool systemTables, TStrings& list) {
  // Opens the database if needed; a name no database has yet gets a temporary one, which stays
  // until freed.
  TDatabase* db = OpenDatabase(databaseName);
  // A blank pattern matches everything.
  AnsiString mask = Trim(pattern).empty() ? AnsiString("*") : Trim(pattern);
  std::vector<AnsiString> names;
  for (const AnsiString& n : db->Connection().TableNames(extensions, systemTables))
    if (MatchesFilePattern(n, mask) || (extensions && MatchesFilePattern(StandardTableName(n), mask)))
      names.push_back(n);
  FillList(list, names);
}

TDatabase* TSession::FindDatabase(const AnsiString& databaseName) const {
  AnsiString n = Trim(databaseName);
  for (TDatabase* db : FDatabases)
    if (!n.empty() && AnsiSameText(db->DatabaseName(), n)) return db;
  return nullptr;
}

TDatabase* TSession::OpenDatabase(const AnsiString& databaseName) {
  if (TDatabase* db = FindDatabase(databaseName)) {
    db->Open();
    return db;
  }
  // The new database registers with the default session in its constructor, and SetSessionName
  // then moves it to this one. If Open raises, the unique_ptr destroys it, and it unregisters.
  auto db = std::make_unique<TDatabase>(nullptr);
  db->FTemporary = true;
  db->SetSessionName(FSessionName);
  db->SetDatabaseName(Trim(databaseName));
  db->Open();
  // FTemporaries owns the database; FDatabases holds only its plain pointer.
  return FTemporaries.emplace_back(std::move(db)).get();
}

void TSession::FreeTemporary(TDatabase* db) {
  // Destroys the owned database; a pointer that is not one of this session's temporaries matches
  // nothing and is left alone.
  std::erase_if(FTemporaries, [db](const std::unique_ptr<TDatabase>& own) { return own.get() == db; });
}

void TSession::Close() {
  std::vector<TDatabase*> copy = FDatabases;
  for (TDatabase* db : copy) db->Close();
  DropConnections();
}

void TSession::DropConnections() {
  // Only temporaries with no datasets are freed; the copy is needed because each freed database
  // unregisters during the loop.
  std::vector<TDatabase*> copy = FDatabases;
  for (TDatabase* db : copy)
    if (db->Temporary() && db->DataSetCount() == 0) FreeTemporary(db);
}

// ---------------------------------------------------------------------------

BEGIN_CLASS(TDatabase) {
  b.Property("AliasName", &TDatabase::AliasName, &TDatabase::SetAliasName);
  b.Property("DatabaseName", &TDatabase::DatabaseName, &TDatabase::SetDatabaseName);
  b.Property("DriverName", &TDatabase::DriverName, &TDatabase::SetDriverName);
  b.Property("KeepConnection", &TDatabase::KeepConnection, &TDatabase::SetKeepConnection).Default(true);
  b.Property("LoginPrompt", &TDatabase::LoginPrompt, &TDatabase::SetLoginPrompt).Default(true);
  b.Property("Params", &TDatabase::Params, &TDatabase::SetParams);
  b.Property("SessionName", &TDatabase::SessionName, &TDatabase::SetSessionName);
  b.Property("Connected", &TDatabase::Connected, &TDatabase::SetConnected).Default(false);
}

TDatabase::TDatabase(TComponent* owner) : TComponent(owner), FParams(std::make_unique<TStringList>()) {
  // Every database starts in the default session until SetSessionName moves it.
  FSession = &Session();
  FSession->Register(this);
}

TDatabase::~TDatabase() {
  ReleaseDataSets();
  // FSession is null when the session was destroyed first.
  if (FSession) FSession->Unregister(this);
}

void TDatabase::ReleaseDataSets() {
  std::vector<TDBDataSet*> copy;
  // The list is emptied before the callbacks run, so a dataset that detaches itself in
  // DatabaseGone finds nothing to remove. Then this database's share of the connection is dropped.
  copy.swap(FDataSets);
  for (TDBDataSet* ds : copy) ds->DatabaseGone();
  FConnection.reset();
}

void TDatabase::CheckInactive() const {
  if (Connected()) throw EDatabaseError("Cannot perform this operation on an open database");
}

void TDatabase::SetAliasName(const AnsiString& v) {
  CheckInactive();
  FAliasName = v;
  // An alias name and a driver name exclude each other: setting a non-empty one clears the other.
  if (!v.empty()) FDriverName.clear();
}

void TDatabase::SetDatabaseName(const AnsiString& v) {
  CheckInactive();
  FDatabaseName = v;
}

void TDatabase::SetDriverName(const AnsiString& v) {
  CheckInactive();
  FDriverName = v;
  if (!v.empty()) FAliasName.clear();
}

void TDatabase::SetSessionName(const AnsiString& v) {
  CheckInactive();
  // The target session is looked up before anything changes, so an unknown name raises and leaves
  // the database where it was.
  TSession& target = SessionByName(v);
  if (FSession != &target) {
    if (FSession) FSession->Unregister(this);
    FSession = &target;
    FSession->Register(this);
  }
  FSessionName = v;
}

void TDatabase::SetConnected(bool v) {
  // While the component is being streamed in, connecting waits for Loaded, when the other
  // properties are in place.
  if (HasState(csLoading)) {
    FStreamedConnected = v;
    return;
  }
  if (v == Connected()) return;
  if (v) {
    Connect();
  } else {
    // Datasets are closed before the connection is dropped, so none of them is still using it.
    CloseDataSets();
    FConnection.reset();
  }
}

void TDatabase::Loaded() {
  TComponent::Loaded();
  if (FStreamedConnected) {
    // The flag is cleared first, so the stored request is acted on only once, even if connecting
    // raises.
    FStreamedConnected = false;
    SetConnected(true);
  }
}

void TDatabase::Connect() {
  TAliasDef def;
  TSession& session = FSession ? *FSession : Session();
  // The definition comes from the alias name; else from the driver name, with only the database's
  // own Params; else from the database name as an alias; else from the database name as an
  // existing directory, served by STANDARD.
  if (!FAliasName.empty()) {
    if (!session.FindAlias(FAliasName, def)) throw EDatabaseError("Alias '" + FAliasName + "' not found");
  } else if (!FDriverName.empty()) {
    def.Driver = FDriverName;
  } else if (!session.FindAlias(FDatabaseName, def)) {
    if (FDatabaseName.empty() || !DirectoryExists(FDatabaseName))
      throw EDatabaseError("Unknown database: " + FDatabaseName);
    def = TAliasDef{FDatabaseName, StandardDriver, {{"PATH", FDatabaseName}}, false};
  }
  for (int i = 0; i < FParams->Count(); ++i) {
    AnsiString name = FParams->Names(i);
    if (name.empty()) continue;
    // The database's own Params replace alias parameters of the same name without case. For
    // example, an alias with PATH=/a and Params "PATH=/b" connects to /b.
    std::erase_if(def.Params, [&](const auto& p) { return SameText(p.first, name); });
    def.Params.emplace_back(name, FParams->ValueFromIndex(i));
  }
  AnsiString driver = CanonicalDriver(def.Driver);
  if (driver == PostgresDriver) {
    // A server connection is the database's own: its transactions are too.
    FConnection = TPgConnection::Open(def.Params);
    return;
  }
  bool standard = driver == StandardDriver;
  // SQLITE takes its file from DATABASE NAME and falls back to PATH; STANDARD uses PATH alone.
  AnsiString location = standard ? def.Param("PATH") : def.Param("DATABASE NAME");
  if (location.empty()) location = def.Param("PATH");
  if (location.empty()) throw EDatabaseError("No PATH given for database " + FDatabaseName);
  // SQLite connections are shared through the pool, so BEGIN and COMMIT on one database also apply
  // to every other database opened on the same location.
  FConnection = PooledConnection(standard, location);
}

AnsiString TDatabase::ResolvedDriver() const {
  // An empty text while not connected.
  if (!FConnection) return "";
  return FConnection->DriverName();
}

TDbConnection& TDatabase::Connection() const {
  if (!FConnection) throw EDatabaseError("Database " + FDatabaseName + " is not connected");
  return *FConnection;
}

void TDatabase::GetTableNames(TStrings& list, bool systemTables) {
  Open();
  // Names are listed without extensions.
  FillList(list, Connection().TableNames(false, systemTables));
}

int64_t TDatabase::Execute(const AnsiString& sql) {
  Open();
  return Connection().Execute(sql);
}

// Transactions are plain SQL sent through Execute, which connects first if needed.
void TDatabase::StartTransaction() { Execute("BEGIN"); }
void TDatabase::Commit() { Execute("COMMIT"); }
void TDatabase::Rollback() { Execute("ROLLBACK"); }

// False while not connected.
bool TDatabase::InTransaction() const { return FConnection && FConnection->InTransaction(); }

void TDatabase::CloseDataSets() {
  // Only the outermost call resets the flag, so a dataset whose Close re-enters here does not end
  // the outer call's closing state early.
  const bool outer = !FClosingDataSets;
  FClosingDataSets = true;
  TScopeGuard done([this, outer]() noexcept {
    if (outer) FClosingDataSets = false;
  });
  // A copy, because closing a dataset may remove it from FDataSets.
  std::vector<TDBDataSet*> copy = FDataSets;
  for (TDBDataSet* ds : copy) ds->Close();
}
