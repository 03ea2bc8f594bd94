"""Runs the Windows executables under Wine for the whole-program tests.

The prefix is the one scripts/test.sh prepared (ZW_WINEPREFIX, warmed up, with
a persistent wineserver). Every test gets a `World`: its own user folders
under C:\\zw-e2e\\..., RustDesk's shared places cleaned before and after, and
helpers to seed RustDesk's files, install the stub RustDesk program and the
stub `RustDesk` service, and run zielweiche.com / zielweiche.exe.

Facts of Wine that shape this module:
- Wine takes APPDATA, LOCALAPPDATA and ProgramData from the prefix's registry,
  not from the Linux environment, so programs are started through
  stub_launch.exe, which sets them on the Windows side.
- SystemRoot and ProgramFiles are set afresh by Wine in every new process;
  they stay the prefix's own (C:\\windows, C:\\Program Files). The service
  configuration and rustdesk.exe therefore live in shared places, which the
  World empties; tests that use them hold ctest's rustdesk_service lock.
- Exit statuses reach Linux as status & 0xFF.
- Every process Wine starts inherits the Unix stderr of the process that
  started it, even a detached one without inherited handles; output is
  therefore captured in files, never in pipes something could hold open.
"""

import contextlib
import fcntl
import functools
import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time
import uuid
from dataclasses import dataclass
from pathlib import Path, PureWindowsPath

import jsonschema

SOURCE_DIR = Path(os.environ.get("ZW_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("ZW_BUILD_DIR", SOURCE_DIR / "build" / "windows"))
PREFIX = Path(os.environ.get("ZW_WINEPREFIX", SOURCE_DIR / "build" / "wine-test"))
WINE = "/usr/lib/wine/wine64"
DRIVE_C = PREFIX / "drive_c"
STUBS = BUILD_DIR / "tests"
SERVICE_NAME = "RustDesk"
JSON_SCHEMA = SOURCE_DIR / "docs" / "json.schema.json"


def wine_env(extra=None):
    env = dict(os.environ)
    env.update(WINEPREFIX=str(PREFIX), WINEDEBUG="-all", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    if extra:
        env.update(extra)
    return env


def win_path(p):
    """The Windows form of a Linux path: C: for the prefix's drive, else Z:."""
    p = Path(p).resolve()
    try:
        rel = p.relative_to(DRIVE_C.resolve())
        return "C:\\" + "\\".join(rel.parts)
    except ValueError:
        return "Z:" + str(p).replace("/", "\\")


def unix_path(windows_path):
    """The Linux path of a C: path. Wine ignores case; Linux doesn't, so each
    part is matched against what exists, case-insensitively."""
    parts = PureWindowsPath(windows_path).parts
    assert parts[0].upper() == "C:\\", windows_path
    p = DRIVE_C
    for part in parts[1:]:
        match = None
        if p.is_dir():
            for entry in os.listdir(p):
                if entry.lower() == part.lower():
                    match = entry
                    break
        p = p / (match or part)
    return p


def wine(*args, timeout=60, check=False):
    r = subprocess.run([WINE, *map(str, args)], env=wine_env(), capture_output=True,
                       timeout=timeout, stdin=subprocess.DEVNULL)
    if check and r.returncode != 0:
        raise RuntimeError(f"wine {args}: status {r.returncode}: {r.stdout!r} {r.stderr!r}")
    return r


_prefix_vars = None


def prefix_vars():
    """SystemRoot and ProgramFiles as every Windows process in the prefix sees them."""
    global _prefix_vars
    if _prefix_vars is None:
        r = wine("cmd.exe", "/c", "echo %SystemRoot%^|%ProgramFiles%", check=True)
        root, program_files = r.stdout.decode().strip().split("|")
        _prefix_vars = {"SystemRoot": root, "ProgramFiles": program_files}
    return _prefix_vars


def system_program(name):
    return prefix_vars()["SystemRoot"] + "\\system32\\" + name


@dataclass
class Result:
    status: int
    out: bytes
    err: bytes

    @property
    def text(self):
        return self.out.decode("utf-8")

    @property
    def lines(self):
        return self.text.split("\n")

    def json(self):
        return json_result(self.out, self.status)


@functools.cache
def json_validator():
    schema = json.loads(JSON_SCHEMA.read_text(encoding="utf-8"))
    validator = jsonschema.validators.validator_for(schema)
    validator.check_schema(schema)
    return validator(schema)


def json_result(out, status):
    """The one JSON object a --json run prints, held to the documented schema."""
    assert not out.startswith(b"\xef\xbb\xbf"), out
    assert out.endswith(b"\n") and out.count(b"\n") == 1, out
    doc = json.loads(out.decode("utf-8"))
    problems = ["/".join(map(str, e.absolute_path)) + ": " + e.message
                for e in json_validator().iter_errors(doc)]
    assert not problems, f"not as {JSON_SCHEMA.name} says:\n" + "\n".join(problems) + "\n" + out.decode()
    assert doc["exit_status"] == status, (doc, status)
    return doc


# ---- the stub service -------------------------------------------------------

SERVICE_DIR = DRIVE_C / "zw-stubs"


def sc(*args, timeout=30):
    r = wine(system_program("sc.exe"), *args, timeout=timeout)
    return r.returncode, r.stdout.decode("utf-8", "replace")


def service_state(name=SERVICE_NAME):
    """The service's state word ("RUNNING", "STOPPED", ...) or None without a service."""
    status, out = sc("query", name)
    if status != 0:
        return None
    m = re.search(r"STATE\s*:\s*\d+\s+([A-Z_]+)", out, re.I)
    return m.group(1).upper() if m else "UNKNOWN"


def wait_for_service(state, timeout=20, name=SERVICE_NAME):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if service_state(name) == state:
            return True
        time.sleep(0.1)
    return service_state(name) == state


def remove_service(name=SERVICE_NAME):
    if service_state(name) is None:
        return
    set_stop_delay(0)
    if service_state(name) != "STOPPED":
        sc("stop", name)
        wait_for_service("STOPPED", name=name)
    sc("delete", name)
    deadline = time.monotonic() + 10
    while service_state(name) is not None and time.monotonic() < deadline:
        time.sleep(0.1)


def set_stop_delay(ms):
    """Makes the stub service's next stops slow (STOP_PENDING for ms first)."""
    f = SERVICE_DIR / "stub_service.stop-delay-ms"
    if ms:
        SERVICE_DIR.mkdir(parents=True, exist_ok=True)
        f.write_text(str(ms))
    elif f.exists():
        f.unlink()


def install_service(start=True, stop_delay_ms=0):
    """Registers stub_service.exe as the service RustDesk (started unless told)."""
    remove_service()
    SERVICE_DIR.mkdir(parents=True, exist_ok=True)
    shutil.copy2(STUBS / "stub_service.exe", SERVICE_DIR / "stub_service.exe")
    log = SERVICE_DIR / "service.log"
    if log.exists():
        log.unlink()
    set_stop_delay(stop_delay_ms)
    exe = win_path(SERVICE_DIR / "stub_service.exe")
    status, out = sc("create", SERVICE_NAME, "binPath=",
                     f"{exe} {SERVICE_NAME} --log {win_path(log)}")
    if status != 0:
        raise RuntimeError(f"sc create failed ({status}): {out}")
    if start:
        sc("start", SERVICE_NAME)
        if not wait_for_service("RUNNING"):
            raise RuntimeError(f"stub service did not start: {service_state()}")


def service_log():
    """The stub service's events in order: "start <pid>", "stop-requested", "stopped"."""
    log = SERVICE_DIR / "service.log"
    return log.read_text().splitlines() if log.exists() else []


# ---- a test's world ---------------------------------------------------------

class World:
    """One test's machine: its own user folders, RustDesk's shared places empty."""

    def __init__(self, name="t"):
        self.root = DRIVE_C / "zw-e2e" / f"{name}-{uuid.uuid4().hex[:8]}"
        self.roaming = self.root / "Users" / "ann" / "AppData" / "Roaming"
        self.local = self.root / "Users" / "ann" / "AppData" / "Local"
        self.program_data = self.root / "ProgramData"
        for d in (self.roaming, self.local, self.program_data):
            d.mkdir(parents=True)
        v = prefix_vars()
        self.system_root = v["SystemRoot"]
        self.program_files = v["ProgramFiles"]
        self.env = {
            "APPDATA": win_path(self.roaming),
            "LOCALAPPDATA": win_path(self.local),
            "ProgramData": win_path(self.program_data),
        }
        self.clean_shared()

    # Windows paths, as the program prints them.
    @property
    def user_config(self):
        return self.env["APPDATA"] + r"\RustDesk\config\RustDesk2.toml"

    @property
    def service_config(self):
        return (self.system_root +
                r"\ServiceProfiles\LocalService\AppData\Roaming\RustDesk\config\RustDesk2.toml")

    @property
    def system_profile_config(self):
        return (self.system_root +
                r"\System32\config\systemprofile\AppData\Roaming\RustDesk\config\RustDesk2.toml")

    @property
    def program_data_config(self):
        return self.env["ProgramData"] + r"\RustDesk\config\RustDesk2.toml"

    @property
    def settings_file(self):
        return self.env["LOCALAPPDATA"] + r"\Kelvora\Zielweiche\settings.json"

    @property
    def rustdesk_exe(self):
        return self.program_files + r"\RustDesk\rustdesk.exe"

    def shared_places(self):
        # ...\Roaming\RustDesk of both system profiles, and RustDesk's program folder.
        return [unix_path(self.service_config).parents[1],
                unix_path(self.system_profile_config).parents[1],
                unix_path(self.rustdesk_exe).parent]

    def clean_shared(self):
        kill_rustdesk()
        for p in self.shared_places():
            shutil.rmtree(p, ignore_errors=True)

    def close(self):
        kill_rustdesk()
        remove_service()
        self.clean_shared()
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # Files, by their Windows paths.
    def write(self, windows_path, data):
        p = unix_path(windows_path)
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_bytes(data.encode("utf-8") if isinstance(data, str) else data)

    def read(self, windows_path):
        return unix_path(windows_path).read_bytes()

    def exists(self, windows_path):
        return unix_path(windows_path).exists()

    def install_rustdesk_exe(self):
        """The stub program as C:\\Program Files\\RustDesk\\rustdesk.exe; it logs its
        starts to stub-rustdesk.log in its folder."""
        p = unix_path(self.rustdesk_exe)
        p.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(STUBS / "stub_rustdesk.exe", p)

    def rustdesk_starts(self):
        log = unix_path(self.rustdesk_exe).parent / "stub-rustdesk.log"
        return log.read_text().splitlines() if log.exists() else []

    # Running the program.
    def run(self, *args, exe="com", program=None, cwd=None, env=None, elevated=True, timeout=120):
        """Runs zielweiche.<exe> (or the program at `program`, a Linux path) with
        this world's environment; returns status (& 0xFF), stdout, stderr.
        Whatever a --json run prints is held to the schema, also where the
        test goes on to read something else. elevated=False runs it as an
        administrator does without UAC's elevation (Wine elevates every
        program)."""
        r = self.start(*args, exe=exe, program=program, cwd=cwd, env=env, elevated=elevated).wait(timeout)
        if "--json" in args:
            r.json()
        return r

    def start(self, *args, exe="com", program=None, cwd=None, env=None, elevated=True):
        """Starts what run() runs, without waiting for it."""
        target = Path(program) if program else BUILD_DIR / f"zielweiche.{exe}"
        variables = dict(self.env)
        if env:
            variables.update(env)
        command = [WINE, str(STUBS / "stub_launch.exe")]
        if not elevated:
            command.append("--not-elevated")
        command += [f"{k}={v}" for k, v in variables.items()]
        command += ["--", win_path(target), *args]
        return Started(command, cwd)


class Started:
    """A running program whose output goes to files, not pipes: Wine hands its
    Unix stderr to every process it starts, so a rustdesk.exe started by the
    program would hold a pipe open (and the test waiting) for as long as it runs."""

    def __init__(self, command, cwd):
        self.out, self.err = tempfile.TemporaryFile(), tempfile.TemporaryFile()
        self.process = subprocess.Popen(command, env=wine_env(), stdout=self.out, stderr=self.err,
                                        cwd=cwd, stdin=subprocess.DEVNULL)

    def wait(self, timeout=120):
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise
        finally:
            self.out.seek(0)
            self.err.seek(0)
            out, err = self.out.read(), self.err.read()
            self.out.close()
            self.err.close()
        return Result(status & 0xFF, out, err)


MAIN_WINDOW_CLASS = "ZielweicheMainWindow"


def close_main_window(timeout=90):
    """Waits for zielweiche.exe's main window and asks it to close (WM_CLOSE, as
    its close box does). False if no such window appeared in time."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if wine(STUBS / "stub_child.exe", "close", MAIN_WINDOW_CLASS).returncode == 0:
            return True
        time.sleep(0.5)
    return False


def wait_until_gone(image, timeout=60):
    """Waits until no process of this image name runs (taskkill without /F
    only asks its windows to close)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if wine(system_program("taskkill.exe"), "/IM", image).returncode != 0:
            return True
        time.sleep(0.5)
    return False


def kill_rustdesk():
    wine(system_program("taskkill.exe"), "/F", "/IM", "rustdesk.exe")


# A RustDesk user configuration as RustDesk writes it.
RUSTDESK_CONFIG = """rendezvous_server = 'rs-ny.rustdesk.com:21116'
nat_type = 1
serial = 0
unlock_pin = ''
trusted_devices = ''

[options]
av1-test = 'Y'
local-ip-addr = '192.168.1.20'
"""


def own_server_config(host="rustdesk.example.com", key="OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw="):
    return RUSTDESK_CONFIG + f"custom-rendezvous-server = '{host}'\nrelay-server = '{host}'\nkey = '{key}'\n"


# ---- a name for this computer -----------------------------------------------

HOSTS = Path("/etc/hosts")
HOSTS_MARK = "# zielweiche's e2e tests, process "


def _edit_hosts(change):
    """Rewrites /etc/hosts in place (a container's is a mount: it can't be
    replaced), under a lock against other test runs on this computer."""
    with open(HOSTS, "r+", encoding="utf-8") as f:
        fcntl.flock(f, fcntl.LOCK_EX)
        lines = change(f.read().splitlines())
        f.seek(0)
        f.truncate()
        f.write("".join(line + "\n" for line in lines))


def _alive(line):
    try:
        os.kill(int(line.rsplit(HOSTS_MARK, 1)[1]), 0)
    except ProcessLookupError:
        return False
    except (ValueError, OSError):
        pass
    return True


@contextlib.contextmanager
def loopback_name():
    """A name that resolves to 127.0.0.1 without being a loopback address's
    text, or None: the program rightly refuses to ask an ID server on
    loopback itself, whose query port there is the server's console.

    Wine resolves names through Linux (/etc/hosts), not through its own
    drivers\\etc\\hosts. So as root (CI's fresh machine) the run adds a
    name of its own for 127.0.0.1 there and takes it out again, and drops
    such lines of earlier runs that were killed; otherwise it takes this
    computer's host name where that resolves to loopback."""
    name = f"zw-rig-{os.getpid()}.test"
    line = f"127.0.0.1 {name} {HOSTS_MARK}{os.getpid()}"
    added = False
    if os.geteuid() == 0:
        try:
            _edit_hosts(lambda lines: [l for l in lines if HOSTS_MARK not in l or _alive(l)] + [line])
            added = True
        except OSError:
            pass
    try:
        if not added:
            name = socket.gethostname()
        try:
            address = socket.gethostbyname(name)
        except OSError:
            address = ""
        yield name if address.startswith("127.") and name != "localhost" else None
    finally:
        if added:
            _edit_hosts(lambda lines: [l for l in lines if l != line])
