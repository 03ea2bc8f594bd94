#pragma once
// Test doubles for the machine interfaces, shared by every test binary.
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/path.h"
#include "platform/machine.h"
#include "platform/time_limit.h"

namespace zw::test {

// Only read while an operation runs, so both threads may ask it at once.
class FakeEnv : public Env {
 public:
  std::map<std::string, std::string> vars;
  std::optional<std::string> get(const std::string& name) const override {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }
  std::string user_name() const override {
    auto it = vars.find("USERNAME");
    return it == vars.end() ? std::string() : it->second;
  }
};

// Passes every call to a real file system, but fails the calls you name.
// A rule matches an operation ("exists", "read", "create_dirs", "create_new",
// "replace", "remove", "list", "move_new", "make_own_folder", "append",
// "size", "is_link", "program_names") and a path fragment (any path containing it; for replace and
// move_new, the target path).
// only_admins_can_write answers from admin_only_folders instead, as real
// temporary folders never belong to administrators alone.
// The window's thread reads while its worker runs (machine.h): the calls
// are recorded under a lock.
class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}
  void fail(const std::string& op, const std::string& path_part,
            const std::string& message = "injected failure") {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.push_back({op, path_part, message, {}});
  }
  // A failure in the program's own words, as the real file layers give it.
  void fail(const std::string& op, const std::string& path_part, Wording wording) {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.push_back({op, path_part, "", std::move(wording)});
  }
  std::vector<std::string> calls;  // "op path" in order; read it while nothing else runs
  std::set<std::string> admin_only_folders;
  // Version resources by program path, as the native files have none.
  std::map<std::string, ProgramNames> versions;

  bool exists(const std::string& p) override { check("exists", p); return inner_.exists(p); }
  std::string read(const std::string& p) override { check("read", p); return inner_.read(p); }
  std::string read_regular(const std::string& p, unsigned long long limit) override {
    check("read", p);
    return inner_.read_regular(p, limit);
  }
  bool is_link(const std::string& p) override { check("is_link", p); return inner_.is_link(p); }
  std::optional<ProgramNames> program_names(const std::string& p) override {
    check("program_names", p);
    const auto it = versions.find(p);
    if (it == versions.end()) return inner_.program_names(p);
    return it->second;
  }
  void create_dirs(const std::string& p) override { check("create_dirs", p); inner_.create_dirs(p); }
  bool create_new(const std::string& p, const std::string& b) override {
    check("create_new", p);
    return inner_.create_new(p, b);
  }
  void replace(const std::string& from, const std::string& to) override {
    check("replace", to);
    inner_.replace(from, to);
  }
  void remove(const std::string& p) override { check("remove", p); inner_.remove(p); }
  std::vector<DirEntry> list(const std::string& p) override {
    check("list", p);
    return inner_.list(p);
  }
  bool move_new(const std::string& from, const std::string& to) override {
    check("move_new", to);
    return inner_.move_new(from, to);
  }
  bool only_admins_can_write(const std::string& folder) override {
    return admin_only_folders.count(folder) > 0;
  }
  void make_own_folder(const std::string& p) override {
    check("make_own_folder", p);
    inner_.make_own_folder(p);
  }
  void append(const std::string& p, const std::string& b) override {
    check("append", p);
    inner_.append(p, b);
  }
  std::optional<unsigned long long> size(const std::string& p) override {
    check("size", p);
    return inner_.size(p);
  }

 private:
  struct Rule { std::string op, part, message; Wording wording; };
  void check(const std::string& op, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls.push_back(op + " " + path);
    for (const auto& r : rules_)
      if (r.op == op && path.find(r.part) != std::string::npos)
        throw r.wording ? IoError(r.wording) : IoError(r.message);
  }
  FileSystem& inner_;
  std::mutex mutex_;
  std::vector<Rule> rules_;
};

// Answers commands from a script, in order, and records every call. From
// one thread at a time, as programs are run (machine.h).
class ScriptedProcessRunner : public ProcessRunner {
 public:
  struct Step {
    std::vector<std::string> command;  // expected command; empty matches anything
    CommandResult result;
    std::string error;  // when set, run() throws Error(error) instead
    bool time_out = false;  // the error is a TimeLimitError
  };
  std::deque<Step> script;
  std::vector<std::vector<std::string>> calls;       // run() and run_discarding_output()
  std::vector<double> timeouts;                      // of both, in the order of calls
  std::vector<std::string> started;                  // start_detached()
  std::vector<std::string> started_as_user;          // start_as_desktop_user()
  std::string discard_error;                         // when set, run_discarding_output throws
  bool discard_times_out = false;                    // ... a TimeLimitError
  std::string start_error;                           // when set, start_detached throws
  std::string desktop_error;                         // when set, start_as_desktop_user throws
  std::function<void()> on_run;                      // called at every command, run() or not

  void expect(std::vector<std::string> command, int exit_code, std::string out = "",
              std::string err = "") {
    script.push_back({std::move(command), {exit_code, std::move(out), std::move(err)}, ""});
  }
  void expect_error(std::vector<std::string> command, std::string message) {
    script.push_back({std::move(command), {}, std::move(message)});
  }
  void expect_time_out(std::vector<std::string> command) {
    const std::string program = command.empty() ? "program" : command[0];
    script.push_back({std::move(command), {},
                      program + " did not finish within 20 seconds and was ended.", true});
  }

  CommandResult run(const std::vector<std::string>& command, double timeout) override {
    calls.push_back(command);
    timeouts.push_back(timeout);
    if (on_run) on_run();
    if (script.empty()) throw Error("unexpected command: " + joined(command));
    Step step = script.front();
    script.pop_front();
    if (!step.command.empty() && step.command != command)
      throw Error("expected " + joined(step.command) + " but ran " + joined(command));
    if (step.time_out) throw past_time_limit(step.command.empty() ? "program" : step.command[0], 20);
    if (!step.error.empty()) throw Error(step.error);
    return step.result;
  }
  void run_discarding_output(const std::vector<std::string>& command, double timeout) override {
    calls.push_back(command);
    timeouts.push_back(timeout);
    if (on_run) on_run();
    if (!discard_error.empty()) {
      if (discard_times_out) throw TimeLimitError(discard_error, "", "");
      throw Error(discard_error);
    }
  }
  void start_detached(const std::string& program) override {
    started.push_back(program);
    if (!start_error.empty()) throw Error(start_error);
  }
  void start_as_desktop_user(const std::string& program) override {
    started_as_user.push_back(program);
    if (!desktop_error.empty()) throw Error(desktop_error);
  }
  std::string system_program(const std::string& name) override {
    return path_join(path_join("SYS", "System32"), name);
  }
  static std::string joined(const std::vector<std::string>& c) {
    std::string s;
    for (const auto& a : c) s += (s.empty() ? "" : " ") + a;
    return s;
  }
};

// A clock whose sleeps return at once and move the time forward. Safe from
// several threads at once, like a real clock; set or read its fields while
// nothing else runs.
class FakeClock : public Clock {
 public:
  double now = 1000.0;
  std::tm local{};
  std::vector<double> sleeps;
  FakeClock() {
    local.tm_year = 2026 - 1900;
    local.tm_mon = 6;
    local.tm_mday = 7;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 3;
  }
  double monotonic_seconds() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return now;
  }
  std::tm local_time() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return local;
  }
  void sleep(double s) override {
    std::lock_guard<std::mutex> lock(mutex_);
    sleeps.push_back(s);
    now += s;
  }

 private:
  std::mutex mutex_;
};

class FakeRights : public Rights {
 public:
  bool admin = true;
  bool is_admin() override { return admin; }
};

// A lock that is free unless `busy`, and remembers how long each caller
// was willing to wait. From one thread at a time, like the real one's
// callers (machine.h).
class FakeLock : public MachineLock {
 public:
  bool busy = false;
  bool per_user = false;  // the lock of a run without administrator rights
  int held = 0;  // holders alive now
  std::vector<double> timeouts;
  std::unique_ptr<LockHolder> acquire(double timeout_seconds) override {
    timeouts.push_back(timeout_seconds);
    if (busy) return nullptr;
    return std::make_unique<Holder>(held, per_user);
  }

 private:
  class Holder : public LockHolder {
   public:
    Holder(int& held, bool per_user) : held_(held), per_user_(per_user) { ++held_; }
    ~Holder() override { --held_; }
    bool per_user() const override { return per_user_; }

   private:
    int& held_;
    bool per_user_;
  };
};

// Servers that answer from a script, by "host:port"; a host no server has
// isn't found. Safe to use from the check's threads at once.
class FakeNetwork : public Network {
 public:
  struct Server {
    std::optional<NetFailure> connect_failure;  // connect() throws this
    // The bytes sent back for the bytes received (whole messages); "" for none.
    std::function<std::string(const std::string&)> answer;
    // What follows the answer: the server closes the connection, or stays
    // silent until the deadline.
    bool closes = false;
    // When set, each connection is this one instead (for servers whose
    // connections depend on each other, like a relay's).
    std::function<std::unique_ptr<Connection>()> open;
  };
  // Serves every host and port that has no server of its own; when unset,
  // such a host isn't found (or refuses, when it has other ports).
  std::optional<Server> any_other;
  void add(const std::string& host, int port, Server server) {
    std::lock_guard<std::mutex> lock(mutex_);
    servers_[host + ":" + std::to_string(port)] = std::move(server);
  }
  // "host:port" of every connection asked for, in no fixed order.
  std::vector<std::string> connects() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connects_;
  }
  std::vector<double> timeouts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return timeouts_;
  }

  std::unique_ptr<Connection> connect(const std::string& host, int port, double timeout) override {
    const std::string where = host + ":" + std::to_string(port);
    Server server;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      connects_.push_back(where);
      timeouts_.push_back(timeout);
      auto it = servers_.find(where);
      if (it == servers_.end() && any_other) {
        server = *any_other;
      } else if (it == servers_.end()) {
        const bool known_host = std::any_of(servers_.begin(), servers_.end(), [&](const auto& s) {
          return s.first.compare(0, host.size() + 1, host + ":") == 0;
        });
        throw NetError(known_host ? NetFailure::refused : NetFailure::not_found, "fake: " + where);
      } else {
        server = it->second;
      }
    }
    if (server.connect_failure) throw NetError(*server.connect_failure, "fake failure");
    if (server.open) return server.open();
    return std::make_unique<Conn>(std::move(server));
  }

 private:
  class Conn : public Connection {
   public:
    explicit Conn(Server s) : server_(std::move(s)) {}
    void send(const std::string& bytes) override {
      if (server_.answer) pending_ += server_.answer(bytes);
    }
    std::string receive() override {
      if (!pending_.empty()) return std::exchange(pending_, std::string());
      if (server_.closes) return "";
      throw NetError(NetFailure::timed_out, "fake: silent");
    }

   private:
    Server server_;
    std::string pending_;
  };
  std::mutex mutex_;
  std::map<std::string, Server> servers_;
  std::vector<std::string> connects_;
  std::vector<double> timeouts_;
};

// Services by name, as a test sets them, and a small state machine for
// their stops and starts; one never set can't be asked (Unknown), like a
// service manager that doesn't answer. Every call is recorded. Asked from
// several threads at once, like the real one; set it while nothing else runs.
class FakeServices : public ServiceManager {
 public:
  // What one stop or start does.
  struct Control {
    enum class Does {
      Reaches,       // accepted; the service gets to its state (STOPPED, RUNNING)
      StaysPending,  // accepted; the service stays STOP_PENDING or START_PENDING
      Refuses,       // not accepted, for `text`; the service stays as it was
      Throws,        // the request can't be made: Error(`text`)
      TimesOut,      // ... its program `text` ran past its 20 s limit
    } does = Does::Reaches;
    std::string text;
    std::string leaves;  // Throws, TimesOut: the state the service is left in ("" for as it was)

    static Control stays_pending() { return {Does::StaysPending, "", ""}; }
    static Control refuses(std::string why) { return {Does::Refuses, std::move(why), ""}; }
    static Control throws(std::string message, std::string leaves = "") {
      return {Does::Throws, std::move(message), std::move(leaves)};
    }
    static Control times_out(std::string program, std::string leaves = "") {
      return {Does::TimesOut, std::move(program), std::move(leaves)};
    }
  };
  std::map<std::string, ServiceState> states;
  // One for each stop and start, in turn; without one the service gets there.
  std::deque<Control> stops, starts;
  std::vector<std::string> asked;  // every name state() was asked for, in order
  // "stop NAME", "start NAME" and "wait NAME STATE SECONDS", in order.
  std::vector<std::string> calls;
  std::function<void()> on_call;  // at every call of state(), stop(), start() and wait_for()
  std::map<std::string, std::string> command_lines;  // by service name

  void set(const std::string& name, ServiceState::Kind kind, std::string state = "") {
    states[name] = {kind, std::move(state)};
  }
  // The calls of a stop and a start that both got there.
  static std::vector<std::string> stopped_and_started(const std::string& name = "RustDesk") {
    return {"stop " + name, "wait " + name + " STOPPED 20", "start " + name, "wait " + name + " RUNNING 20"};
  }

  std::optional<std::string> command_line(const std::string& name) override {
    const auto it = command_lines.find(name);
    if (it == command_lines.end()) return std::nullopt;
    return it->second;
  }
  ServiceState state(const std::string& name) override {
    if (on_call) on_call();
    std::lock_guard<std::mutex> lock(mutex_.m);
    asked.push_back(name);
    const auto it = states.find(name);
    return it == states.end() ? ServiceState{} : it->second;
  }
  ServiceReply stop(const std::string& name) override {
    return control(name, "stop", stops, "STOPPED", "STOP_PENDING");
  }
  ServiceReply start(const std::string& name) override {
    return control(name, "start", starts, "RUNNING", "START_PENDING");
  }
  bool wait_for(const std::string& name, const std::string& state, double timeout) override {
    if (on_call) on_call();
    std::lock_guard<std::mutex> lock(mutex_.m);
    calls.push_back("wait " + name + " " + state + " " + seconds(timeout));
    const auto it = states.find(name);
    return it != states.end() && it->second.is(state);
  }

 private:
  ServiceReply control(const std::string& name, const char* verb, std::deque<Control>& script,
                       const char* reached, const char* pending) {
    if (on_call) on_call();
    std::lock_guard<std::mutex> lock(mutex_.m);
    calls.push_back(std::string(verb) + " " + name);
    Control c;
    if (!script.empty()) {
      c = script.front();
      script.pop_front();
    }
    using Does = Control::Does;
    if ((c.does == Does::Throws || c.does == Does::TimesOut) && !c.leaves.empty())
      set(name, ServiceState::Kind::Known, c.leaves);
    switch (c.does) {
      case Does::Reaches: set(name, ServiceState::Kind::Known, reached); return {};
      case Does::StaysPending: set(name, ServiceState::Kind::Known, pending); return {};
      case Does::Refuses: return {false, c.text};
      case Does::Throws: throw Error(c.text);
      case Does::TimesOut: throw past_time_limit(c.text, 20);
    }
    return {};
  }
  static std::string seconds(double s) {
    std::string text = std::to_string(s);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }

  // A fresh one for every copy: a test starts over with `= FakeServices()`.
  struct Mutex {
    std::mutex m;
    Mutex() = default;
    Mutex(const Mutex&) {}
    Mutex& operator=(const Mutex&) { return *this; }
  } mutex_;
};

using ServiceControl = FakeServices::Control;

// A log that keeps what it is given, or refuses it all when `broken`
// (answering false, or throwing when `throws` too). From the running
// operation alone, like the real one.
class RecordingEventLog : public EventLog {
 public:
  std::vector<LogEvent> events;
  bool broken = false;
  bool throws = false;
  bool report(const LogEvent& event) override {
    if (broken && throws) throw Error("the event log is gone");
    if (broken) return false;
    events.push_back(event);
    return true;
  }
};

// A fresh folder for one test, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_join(path_, name); }

 private:
  std::string path_;
};

// Standard base64 of the bytes, with padding.
std::string base64(std::string_view bytes);
// Built-in settings (custom.txt) as RustDesk's builder writes them, the
// signature all zeros.
std::string built_in_file(const std::string& json);

// A machine for one test: its own environment pointing into a temporary
// folder, the real file system behind a fault injector, a scripted process
// runner, a fake clock, settable rights, a fake lock, a scripted network,
// settable services and a recording event log.
struct TestMachine {
  TempDir root;
  FakeEnv env;
  FaultyFileSystem fs{real_machine().fs};
  ScriptedProcessRunner proc;
  FakeClock clock;
  FakeRights rights;
  FakeLock lock;
  FakeNetwork net;
  FakeServices services;
  RecordingEventLog events;
  Machine machine{env, fs, proc, clock, rights, lock, net, services, events};

  // Sets LOCALAPPDATA, APPDATA, SystemRoot, ProgramData and ProgramFiles to
  // folders below the temporary root (the folders themselves are not created).
  TestMachine();
  std::string file(std::string_view relative) const;           // path below the root
  void write(const std::string& path, const std::string& bytes);  // creates parents
  std::string read(const std::string& path);
  bool exists(const std::string& path);

  // RustDesk's service installed and in `state`.
  void service_in(const std::string& state) { services.set("RustDesk", ServiceState::Kind::Known, state); }
};

}  // namespace zw::test
