#pragma once
// The small interfaces through which the program touches the machine. Real
// implementations live in *_win.cpp / *_posix.cpp; tests pass fakes
// (tests/fakes.h). Operations receive a Machine explicitly.
//
// The failure messages of this layer are details, shown inside a translated
// line ("Configuration could not be changed: <path> (<detail>)"): the
// system's own description where it has one (in the machine's language, with
// its number), and otherwise the program's own words from the text table,
// carried by the Error (common/errors.h) so that message_in() gives them in
// the user's language. The output of system programs is passed on as it
// comes.
//
// Two threads: the window runs its operation on a worker thread while its own
// thread stays with the user (and reads, for the Backups window's preview),
// so some calls come from both at once. Each interface says which may; the
// fakes in tests/fakes.h keep to the same rules.
#include <cstddef>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/errors.h"

namespace zw {

// get(), user_name() and app_name() from both threads at once: they only
// read. set_app_name() only while no operation runs (the window refuses the
// client choice while one does).
class Env {
 public:
  virtual ~Env() = default;
  // The variable's value, or nothing when it doesn't exist. (Callers treat an
  // empty value like a missing one where that matters.)
  virtual std::optional<std::string> get(const std::string& name) const = 0;
  // The name of the account this process runs as (on Windows the system's
  // answer, else USERNAME); empty when it can't be told.
  virtual std::string user_name() const = 0;

  // The application name of the RustDesk client whose files, service and
  // program are meant: "RustDesk", or a custom-built client's own name (see
  // is_valid_app_name). Everything derived from it goes through locations.h.
  const std::string& app_name() const { return app_name_; }
  void set_app_name(std::string name) { app_name_ = std::move(name); }

 private:
  std::string app_name_ = "RustDesk";
};

// What make_own_folder() adds to the names of what it sets aside.
inline constexpr std::string_view SET_ASIDE_SUFFIX = ".foreign";
// Lies in the program's own folder from the moment a take-over begins until
// everything that was in it is set aside: a take-over cut short, or one that
// could not set an entry aside, goes on at the next run, though the folder
// itself is the administrators' again by then.
inline constexpr const char* TAKE_OVER_MARK = "take-over.pending";

// One entry of a folder.
struct DirEntry {
  std::string name;
  bool is_dir = false;
  double age_seconds = 0;  // since its last write
};

// The names a program's version resource gives it (its "InternalName" and
// "OriginalFilename"), as its maker wrote them.
struct ProgramNames {
  std::string internal_name;
  std::string original_filename;
};

// Keeps folders as they were checked (FileSystem::hold_folders) while it
// lives; it ends on the thread that made it.
class FolderHold {
 public:
  virtual ~FolderHold() = default;
};

// Every call throws IoError (with the system's description) on failure.
//
// The calls that only read (exists, read, read_regular, is_link,
// program_names, list, size, only_admins_can_write) may run on both threads at once: the real ones keep
// no state beyond the holds of the calling thread, and a reader sees a file
// whole, from before or after a replace.
// The calls that change something come from one thread at a time, the
// running operation's, or the window's while none runs: two writers of the
// same files would undo each other's work, and the temporary names of
// platform/file_io.h come from one unguarded generator.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Whether something exists at the path. Throws when the test itself fails
  // (for example access denied on a parent folder).
  virtual bool exists(const std::string& path) = 0;
  // The whole file as bytes.
  virtual std::string read(const std::string& path) = 0;
  // The whole file, but only when the path itself is a regular file (not a
  // link, reparse point, folder, pipe or device) of at most `limit` bytes
  // with no other name (no hard link); throws IoError otherwise. Never waits
  // for a writer: for files that someone else could have put there.
  virtual std::string read_regular(const std::string& path, unsigned long long limit) = 0;
  // Refuses a path below `base` that leads through a link: no folder from the
  // first one below `base` down to `path` (itself included) may be a link,
  // or what is read or written there lands wherever the link's maker chose.
  // Throws IoError naming the folder; folders not there yet end the walk,
  // and a path not below `base` is not looked at. While what it returns
  // lives, the folders it found can't be renamed, removed or put elsewhere,
  // so every file call below them lands where the check looked (on Windows;
  // elsewhere it checks and holds nothing).
  virtual std::unique_ptr<FolderHold> hold_folders(const std::string& base, const std::string& path);
  // Whether the path itself is a link (a symbolic link, a junction or
  // another reparse point), without following it; false when nothing is
  // there.
  virtual bool is_link(const std::string& path) = 0;
  // The names in the program's version resource; nothing when it has none
  // (there are none outside Windows) or it can't be read.
  virtual std::optional<ProgramNames> program_names(const std::string& path) = 0;
  // Creates the folder and all missing parents; an existing folder is fine.
  virtual void create_dirs(const std::string& path) = 0;
  // Creates a new file with these bytes and flushes it to disk. Returns false,
  // writing nothing, when the path already exists.
  virtual bool create_new(const std::string& path, const std::string& bytes) = 0;
  // Puts the file `from` in place of `to`, whether or not `to` exists, as one
  // step: a reader sees the old or the new file, never a mix. Keeps the
  // target's security settings where the platform has them; retries briefly
  // while another process holds the target.
  virtual void replace(const std::string& from, const std::string& to) = 0;
  // Deletes a file; a missing file is fine.
  virtual void remove(const std::string& path) = 0;
  // The entries of a folder, without "." and "..". A missing folder is an
  // error too.
  virtual std::vector<DirEntry> list(const std::string& dir) = 0;
  // Moves the file `from` to `to`, which must not exist yet, in one step.
  // Returns false, moving nothing, when `to` exists.
  virtual bool move_new(const std::string& from, const std::string& to) = 0;
  // Whether only administrators (and the system's own accounts) can create
  // or change files in this folder. False when that can't be told.
  virtual bool only_admins_can_write(const std::string& folder) = 0;
  // Makes `folder` the program's own, creating it (and what is missing above
  // it) when missing: a real folder, not a link, that belongs to the
  // administrators (root natively) and that nobody else may change (on
  // Windows: SYSTEM and Administrators full control, Users read, nothing
  // inherited). An existing folder that is not so is set so when this
  // process may do that; otherwise throws IoError saying why, and nothing
  // is to be written there. What lay in a folder so taken over was put there
  // by nobody this program can vouch for: each entry is renamed aside (its
  // name + SET_ASIDE_SUFFIX, then "-2", "-3" ... where taken) and given the
  // folder's owner and rights, so nothing in it stays someone else's or is
  // read later as the program's own; links and files with a second name go.
  virtual void make_own_folder(const std::string& folder) = 0;
  // Adds bytes to the end of a file, creating it when missing; other
  // processes may append at the same time without mixing two writes. A link
  // (a reparse point) at the path is refused, never written through, and so
  // is a file that has another name as well (a hard link).
  virtual void append(const std::string& path, const std::string& bytes) = 0;
  // The file's size in bytes; nothing when it doesn't exist.
  virtual std::optional<unsigned long long> size(const std::string& path) = 0;
};

struct CommandResult {
  int exit_code = 0;
  std::string out;  // standard output, as text (UTF-8, lines ending in LF)
  std::string err;  // standard error, as text (UTF-8, lines ending in LF)
};

// Only from the running operation, on its thread: the programs it runs stop
// and start RustDesk, and two runs giving them orders at once would fight.
// (The Windows runner would not mix up two children's handles, but what
// they do would still clash.)
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs a program (absolute path or bare name, then arguments) with both
  // streams captured, waiting at most timeout_seconds. Throws Error when the
  // program can't be started (not found) or runs past its limit; in the latter
  // case the program and its children are ended first.
  virtual CommandResult run(const std::vector<std::string>& command, double timeout_seconds) = 0;
  // Runs a program to its end with its output discarded, waiting at most
  // timeout_seconds. Throws Error when it can't be started or runs past its
  // limit (it and its children are ended first); its exit status is not
  // reported.
  virtual void run_discarding_output(const std::vector<std::string>& command,
                                     double timeout_seconds) = 0;
  // Starts a program without waiting for it, its output discarded.
  virtual void start_detached(const std::string& program) = 0;
  // Starts a program without waiting, with the rights of the user signed in
  // at the desktop rather than this (possibly elevated) process's, by asking
  // the desktop shell to start it. Throws Error when there is no desktop
  // shell to ask.
  virtual void start_as_desktop_user(const std::string& program) = 0;
  // The absolute path of a program in the system folder (sc.exe, taskkill.exe).
  // System programs are never looked up through the search path.
  virtual std::string system_program(const std::string& name) = 0;
};

// From both threads at once (the window stamps its log while the worker
// waits on the clock): the system's clocks keep no state of ours.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds on a clock that only moves forward, for deadlines.
  virtual double monotonic_seconds() = 0;
  // The local wall-clock time.
  virtual std::tm local_time() = 0;
  virtual void sleep(double seconds) = 0;
};

// From both threads at once: it asks the process's token, which nobody
// changes.
class Rights {
 public:
  virtual ~Rights() = default;
  // Whether the process runs with administrator rights.
  virtual bool is_admin() = 0;
};

// Releases its lock when destroyed.
class LockHolder {
 public:
  virtual ~LockHolder() = default;
  // Whether the lock keeps out only this user's other runs rather than
  // every run on the machine (a run without administrator rights).
  virtual bool per_user() const { return false; }
};

// Only from the operation that is to hold it, on its own thread (see
// acquire). The window's thread never takes it: what it does while an
// operation runs only reads.
class MachineLock {
 public:
  virtual ~MachineLock() = default;
  // Takes the machine-wide lock that a switch or restart holds, waiting up to
  // timeout_seconds; nullptr when another run held it all that time. Let the
  // holder go on the thread that took it: a Windows mutex belongs to a thread
  // (and lets that thread in again at once).
  virtual std::unique_ptr<LockHolder> acquire(double timeout_seconds) = 0;
};

// Why a connection to a server failed.
enum class NetFailure {
  not_found,  // the name does not resolve
  refused,    // nothing listens there (or a firewall says so)
  timed_out,  // the deadline passed (resolving, connecting or waiting for bytes)
  certificate,  // the server's TLS certificate is not accepted (the message says why)
  other,      // anything else; the message says what
};

class NetError : public Error {
 public:
  NetError(NetFailure failure, const std::string& message) : Error(message), failure_(failure) {}
  NetError(NetFailure failure, Wording wording) : Error(std::move(wording)), failure_(failure) {}
  NetFailure failure() const { return failure_; }

 private:
  NetFailure failure_;
};

// One TCP connection; closed when destroyed. Every call ends by the deadline
// the connection was opened with, and throws NetError.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual void send(const std::string& bytes) = 0;
  // The next bytes that arrive (at least one), or "" once the other side has
  // closed the connection.
  virtual std::string receive() = 0;
};

// One GET the server check asks of a web server.
struct HttpRequest {
  bool https = false;
  std::string host;  // a name or an address, IPv6 without brackets
  int port = 0;
  std::string path;  // from the first '/', query included
};

// What came back for an HttpRequest.
struct HttpAnswer {
  enum class Kind {
    answer,    // an HTTP answer: status and body
    not_http,  // bytes that are not an HTTP answer
    closed,    // the server closed the connection without an answer
  } kind = Kind::answer;
  int status = 0;
  std::string body;      // at most HTTP_BODY_LIMIT bytes of it
  std::string location;  // where a redirect points; redirects are never followed
};

// More than anything the check asks for is answered with; the rest is not read.
inline constexpr size_t HTTP_BODY_LIMIT = 64 * 1024;

// Connections to the servers the user entered; nothing else touches the
// network. From several threads at once: the check connects to its servers
// in parallel, each connection used by one thread.
class Network {
 public:
  virtual ~Network() = default;
  // GET over HTTP or HTTPS, ended within `timeout_seconds` from now whatever
  // the network does; throws NetError. A certificate the system doesn't
  // accept fails the request (NetFailure::certificate), never bypassed.
  // This one speaks plain HTTP over connect() (platform/http_plain.cpp) and
  // refuses HTTPS; Windows asks its own HTTP stack for both.
  virtual HttpAnswer get(const HttpRequest& request, double timeout_seconds);
  // Resolves `host` (a name or an address, IPv6 without brackets) and
  // connects to `port` over TCP, trying each address in turn. Name
  // resolution, the connection and everything sent and received on it end
  // within `timeout_seconds` from now, whatever the network does.
  virtual std::unique_ptr<Connection> connect(const std::string& host, int port,
                                              double timeout_seconds) = 0;
};

// A service's states by their number (1 = stopped ... 7 = paused), in the
// words sc.exe and the service manager's constants use; the rest of the
// program speaks these words.
inline constexpr const char* SERVICE_STATE_WORDS[] = {
    "STOPPED", "START_PENDING", "STOP_PENDING", "RUNNING", "CONTINUE_PENDING", "PAUSE_PENDING",
    "PAUSED"};

// One service as the service manager reports it: not installed, in a state
// it named ("RUNNING", "STOPPED", "START_PENDING", ...), or not to be asked.
struct ServiceState {
  enum class Kind { Missing, Known, Unknown } kind = Kind::Unknown;
  std::string state;  // the state word, for Known
  bool installed() const { return kind != Kind::Missing; }
  bool is(std::string_view word) const { return kind == Kind::Known && state == word; }
  bool running() const { return is("RUNNING"); }
};

// How the service manager took a stop or start: asked of the service (or
// already fulfilled), or refused, with its own words for why.
struct ServiceReply {
  bool accepted = true;
  std::string refusal;  // for a refusal: the system's words, or the exit status
};

// The services of the machine. The state is read from the service manager
// directly rather than through sc.exe: a child process costs more than
// everything else the status does. The state and the command line may be
// asked from both threads at once (the connection to the service manager is
// made once, for both); stop, start and wait_for belong to the running
// operation alone.
class ServiceManager {
 public:
  virtual ~ServiceManager() = default;
  // The service's state; Unknown when the service manager can't be asked or
  // doesn't answer (there is none outside Windows). Never throws.
  virtual ServiceState state(const std::string& service) = 0;
  // The command line the service manager starts the service with (program
  // and arguments, as registered); nothing when there is no such service or
  // it can't be told. Never throws.
  virtual std::optional<std::string> command_line(const std::string& service) = 0;
  // Ask the service to stop or start, without waiting for it to get there.
  // A service already stopped or running counts as accepted. Throws Error
  // when the request can't be made at all (the program that makes it can't
  // be started or runs past its limit).
  virtual ServiceReply stop(const std::string& service) = 0;
  virtual ServiceReply start(const std::string& service) = 0;
  // Whether the service is in `state` (a state word) within timeout_seconds.
  // Never throws.
  virtual bool wait_for(const std::string& service, const std::string& state,
                        double timeout_seconds) = 0;
};

// The wait of ServiceManager::wait_for on a clock: asks every half second
// and once more after the deadline, so that a state reached while the last
// pause ran still counts.
bool poll_service_state(ServiceManager& services, Clock& clock, const std::string& service,
                        const std::string& state, double timeout_seconds);

// How an event in the system's log is marked.
enum class EventLevel { information, warning, error };

// One event: its number (the message table of res/events.mc holds its text)
// and the strings that text takes in as %1, %2, ... (UTF-8, lines ending in
// LF).
struct LogEvent {
  unsigned id = 0;
  EventLevel level = EventLevel::information;
  std::vector<std::string> strings;
};

// The system's log, where administrators' tools watch for what changed on a
// machine: Windows' Application log under the source "Zielweiche". Only
// from the running operation, on its thread, like what it records.
class EventLog {
 public:
  virtual ~EventLog() = default;
  // Writes the event; false when it can't be written (or there is no such
  // log, as outside Windows). Never throws: a log that can't be written must
  // not fail what it records.
  virtual bool report(const LogEvent& event) = 0;
};

struct Machine {
  Env& env;
  FileSystem& fs;
  ProcessRunner& proc;
  Clock& clock;
  Rights& rights;
  MachineLock& lock;
  Network& net;
  ServiceManager& services;
  EventLog& events;
};

// The real machine of this platform. Lives as long as the program.
Machine& real_machine();

}  // namespace zw
