#!/usr/bin/env python3
"""Properties of the two rewrites on generated, real-looking RustDesk2.toml files.

For every generated file that is valid TOML (Python's tomllib decides, as
RustDesk's own strict parser would):
- what RustDesk reads from the result is exactly the intended servers (those
  the program says it writes, for own servers; none, for public ones), or the
  file is refused: for own servers exactly the files where RustDesk couldn't
  read them (options written another way, a server key already taken by a
  table, an options table RustDesk throws away for a non-string in it);
- every line that isn't a server setting survives unchanged and in order, and
  all other data reads back the same;
- applying a rewrite to its own result changes nothing.

Runs the native helper zw_transform from ZW_BUILD_DIR. Seeded: ZW_PROP_SEED and
ZW_PROP_CASES change the corpus.
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import tomllib

SEED = int(os.environ.get("ZW_PROP_SEED", "7072026"))
CASES = int(os.environ.get("ZW_PROP_CASES", "400"))

TOP_KEYS = ["rendezvous_server", "relay_server", "api_server"]
OPTION_KEYS = ["custom-rendezvous-server", "custom-relay-server", "custom-api-server", "key",
               "relay-server", "api-server"]
SPACE = {chr(c) for c in [*range(0x09, 0x0E), *range(0x1C, 0x21), 0x85, 0xA0, 0x1680,
                          *range(0x2000, 0x200B), 0x2028, 0x2029, 0x202F, 0x205F, 0x3000]}


def trim(s):
    i, j = 0, len(s)
    while i < j and s[i] in SPACE:
        i += 1
    while j > i and s[j - 1] in SPACE:
        j -= 1
    return s[i:j]


def blank(line):
    return trim(line) == ""


# ---------------------------------------------------------------- generation

LINE, SERVER, BLANK = "line", "server", "blank"

RUSTDESK_OPTIONS = ["local-ip-addr", "av1-test", "enable-lan-discovery", "direct-server",
                    "allow-remote-config-modification", "approve-mode", "verification-method",
                    "whitelist", "enable-abr", "theme", "lang", "stop-service"]
ODD_VALUES = ["'192.168.1.20'", "'Y'", "'N'", "''", "'a#b'", '"tab\\tand \\"quotes\\""',
              "'C:\\Users\\ann'", '"\\u00e4\\\\x"', "'ünïcödé'", "'rs-ny.rustdesk.com'",
              "'value' # trailing comment", '"#not a comment"']
SERVER_VALUES = ["'198.51.100.7:21116'", "'rs-ny.rustdesk.com'", "''", '"own.example:21117"',
                 "'http://api.example:21114'", "'OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw='",
                 "'x' # comment"]
# Lines inside multi-line strings: they look like headers and keys but are data.
STRING_LINES = ["rendezvous_server = 'inside'", "[options]", "key = 'in a string'", "", "   ",
                "# not a comment", "[[peers]]", "custom-rendezvous-server = \"x\"", "plain text",
                "[ Options ]", "relay-server='r'"]
PROFILE_VALUES = ["192.0.2.10:21116", "  rd.example.com  ", "host.example:31116",
                  "[2001:db8::1]:21116", "http://h.example:21116", ":21116", 'qu"ote\\back',
                  "tab\tinside", "ctl\x01\x7f", "ünï.example", "line\u2028sep", "nb\u00a0sp",
                  "relay.example:21117", "relay.example:21116", "x#y"]
KEY_VALUES = ["OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=", " k\\e\"y ", "new\nline"]


class Doc:
    """A file as lines, each marked: a server setting, a blank line, or any other line."""

    def __init__(self):
        self.lines = []
        self.has_options_table = False   # a header that is the table `options`
        self.options_other_way = False   # `options` set by dotted keys or an inline table
        self.key_table = False           # [options.key] exists

    def add(self, text, kind=LINE):
        self.lines.append((text, BLANK if kind == LINE and blank(text) else kind))


def multiline_value(rng):
    body = rng.sample(STRING_LINES, rng.randint(1, 4))
    if rng.random() < 0.5:
        return ["'''"] + body + ["'''" if rng.random() < 0.7 else "x'''"]
    body = [b.replace('"', '\\"') for b in body]
    if rng.random() < 0.3:
        body.append("continued \\")
    return ['"""'] + body + ['\\"""ends"""']


def add_multiline(doc, rng, key, kind):
    value = multiline_value(rng)
    doc.add(f"{key} = {value[0]}", kind)
    for line in value[1:]:
        doc.add(line, SERVER if kind == SERVER else LINE)


def add_array(doc, rng, key):
    doc.add(f"{key} = [")
    for item in rng.sample(["  'a',", "  [1, 2],", "  'api_server = 1',", "  # comment",
                            "  \"[options]\",", "  { x = 1 },"], 3):
        doc.add(item)
    doc.add("]")


def add_server_key(doc, rng, key):
    form = rng.random()
    if form < 0.1:
        add_multiline(doc, rng, key, SERVER)
        return
    name = key if form < 0.8 else rng.choice([f'"{key}"', f"'{key}'"])
    sep = rng.choice([" = ", "=", "  =  "])
    doc.add(f"{rng.choice(['', '  '])}{name}{sep}{rng.choice(SERVER_VALUES)}", SERVER)


def filler(doc, rng, i):
    r = rng.random()
    if r < 0.15:
        doc.add(rng.choice(["# comment", "  # indented comment", "#rendezvous_server = 'old'"]))
    elif r < 0.3:
        doc.add(rng.choice(["", "", "  "]))
    elif r < 0.38:
        add_multiline(doc, rng, f"note{i}", LINE)
    elif r < 0.43:
        add_array(doc, rng, f"list{i}")
    elif r < 0.5:
        doc.add(f'"quoted key {i}" = {rng.choice(ODD_VALUES)}')
    else:
        doc.add(f"{rng.choice(RUSTDESK_OPTIONS)}-{i} = {rng.choice(ODD_VALUES)}")


def body(doc, rng, server_keys, count):
    items = [("server", k) for k in rng.sample(server_keys, rng.randint(0, len(server_keys)))]
    items += [("filler", i) for i in range(count)]
    rng.shuffle(items)
    for kind, what in items:
        if kind == "server":
            add_server_key(doc, rng, what)
        else:
            filler(doc, rng, f"{len(doc.lines)}-{what}")


def generate(rng):
    doc = Doc()
    for _ in range(rng.randint(0, 3)):
        doc.add(rng.choice(["#local settings", "# deployed by script", "#"]))
    if rng.random() < 0.5:
        doc.add("")
    # RustDesk's own top-level scalars.
    for key, value in [("nat_type", "1"), ("serial", "0"), ("unlock_pin", "'00ZmFrZQ=='"),
                       ("trusted_devices", "''")]:
        if rng.random() < 0.7:
            doc.add(f"{key} = {value}")
    body(doc, rng, TOP_KEYS, rng.randint(0, 5))
    with_options = rng.random() < 0.85
    if not with_options and rng.random() < 0.5:
        doc.options_other_way = True
        doc.add(rng.choice(["options.theme = 'dark'", "options = { theme = 'dark' }",
                            "\"options\".lang = 'de'", "options = {}"]))
    tables = []
    if with_options:
        tables.append("options")
    tables += [t for t, p in [("Options", 0.1), ("socks", 0.4), ("extra", 0.15), ("keytable", 0.03)]
               if rng.random() < p]
    tables += ["peers"] * rng.randint(0, 3)
    rng.shuffle(tables)
    for t in tables:
        if doc.lines and rng.random() < 0.8:
            doc.add("")
        if t == "options":
            doc.has_options_table = True
            doc.add(rng.choice(["[options]"] * 4 + ["[options] # note", "[ options ]",
                                                     "[options]\t", "  [options]"]))
            keys = [k for k in OPTION_KEYS if not ("keytable" in tables and k == "key")]
            body(doc, rng, keys, rng.randint(0, 8))
        elif t == "Options":
            # Another table to TOML, but the reading grammar lower-cases names,
            # so its server keys go as well.
            doc.add("[ Options ]")
            body(doc, rng, ["key", "relay-server"], 2)
        elif t == "socks":
            doc.add("[socks]")
            doc.add("proxy = '127.0.0.1:1080'")
            doc.add("username = 'ann'")
            doc.add("password = '00c2VjcmV0'")
        elif t == "extra":
            doc.add("[options.extra]")
            doc.add("custom-rendezvous-server = 'stays'")
            doc.add("key = 'stays too'")
        elif t == "keytable":
            doc.key_table = True
            doc.add("[options.key]")
            doc.add("x = 1")
        else:
            doc.add("[[peers]]")
            doc.add(f"id = '{rng.randint(100000000, 999999999)}'")
            doc.add("rendezvous_server = 'a peer field'")
    return doc


def render(doc, rng):
    newline = "\r\n" if rng.random() < 0.3 else "\n"
    text = newline.join(line for line, _ in doc.lines)
    if doc.lines and rng.random() < 0.9:
        text += newline
    bom = "\ufeff" if rng.random() < 0.15 else ""
    return (bom + text).encode("utf-8"), text


def random_profile(rng):
    def maybe(pool):
        return "" if rng.random() < 0.3 else rng.choice(pool + ["  "])
    return {"rendezvous": rng.choice(PROFILE_VALUES), "relay": maybe(PROFILE_VALUES),
            "api": maybe(PROFILE_VALUES), "key": maybe(KEY_VALUES)}


# ------------------------------------------------------------------ checking

def split(text):
    return text.replace("\r\n", "\n").replace("\r", "\n").split("\n")


def without_server_data(doc):
    d = dict(doc)
    for k in TOP_KEYS:
        d.pop(k, None)
    for name, table in list(d.items()):
        if isinstance(table, dict) and name.strip().lower() == "options":
            d[name] = {k: v for k, v in table.items() if k not in OPTION_KEYS}
    if not d.get("options"):
        d.pop("options", None)
    return d


def server_options(doc, parsed):
    # [options.key] is a table of that name, no server setting.
    return {k: v for k, v in parsed.get("options", {}).items()
            if k in OPTION_KEYS and not (k == "key" and doc.key_table)}


def options_rustdesk_takes(parsed):
    """The options table as RustDesk takes it: a table of strings, or nothing."""
    opts = parsed.get("options", {})
    if not isinstance(opts, dict) or any(not isinstance(v, str) for v in opts.values()):
        return None
    return opts


def check_case(case, failures):
    doc, text, profile = case["doc"], case["text"], case["profile"]
    name = case["name"]
    before = tomllib.loads(text)
    kept = [line for line, kind in doc.lines if kind == LINE]
    kept_nonblank = [line for line in kept if not blank(line)]

    def fail(msg):
        failures.append(f"{name}: {msg}\n--- input:\n{text}")

    # Public servers.
    out = case["public"]
    if out is None:
        fail("public form refused: " + case["public_err"])
    else:
        try:
            after = tomllib.loads(out)
        except tomllib.TOMLDecodeError as e:
            return fail(f"public form is not valid TOML ({e}):\n{out}")
        lines = [line for line in split(out) if not blank(line)]
        if lines != kept_nonblank and not (not kept_nonblank and lines == ["[options]"]):
            fail(f"public form lost or changed lines:\n{out}")
        if without_server_data(after) != without_server_data(before):
            fail(f"public form changed other data:\n{out}")
        if any(k in after for k in TOP_KEYS) or server_options(doc, after):
            fail(f"public form keeps a server key:\n{out}")
        if case["public2"] != out:
            fail(f"public form not stable:\n{out}\n--- again:\n{case['public2']}")

    # Own servers: what the program means to write, as it says.
    top, opts = case["expect"]["top"], case["expect"]["options"]
    key_collides = doc.key_table and "key" in opts
    options_thrown_away = options_rustdesk_takes(before) is None
    expect_refusal = ((doc.options_other_way and not doc.has_options_table) or key_collides
                      or options_thrown_away)
    out = case["custom"]
    if out is None:
        if not (expect_refusal and case["custom_err"].startswith("uneditable:")):
            fail("own-server form refused: " + case["custom_err"])
        return
    if expect_refusal:
        return fail(f"own-server form should have been refused:\n{out}")
    try:
        after = tomllib.loads(out)
    except tomllib.TOMLDecodeError as e:
        return fail(f"own-server form is not valid TOML ({e}):\n{out}")
    written = [{k: v} for k, v in list(top.items()) + list(opts.items())]

    def is_written(line):
        try:
            return tomllib.loads(line) in written
        except tomllib.TOMLDecodeError:
            return False
    lines = [line for line in split(out) if not blank(line) and not is_written(line)]
    if not doc.has_options_table and lines and lines[-1] == "[options]":
        lines.pop()
    if lines != kept_nonblank:
        fail(f"own-server form lost or changed lines:\n{out}")
    if without_server_data(after) != without_server_data(before):
        fail(f"own-server form changed other data:\n{out}")
    got_top = {k: after[k] for k in TOP_KEYS if k in after}
    taken = options_rustdesk_takes(after)
    got_opts = {k: v for k, v in (taken or {}).items() if k in OPTION_KEYS}
    if taken is None or got_top != top or got_opts != opts:
        fail(f"RustDesk would read other servers: {got_top} {got_opts} != {top} {opts}\n{out}")
    # The values the program means to write are the profile's, trimmed (a
    # default port may go from a host).
    for k, v in list(top.items()) + list(opts.items()):
        if not any(trim(p).startswith(v) for p in profile.values()):
            fail(f"{k} = {v!r} is not from the profile {profile}")
    if case["custom2"] != out:
        fail(f"own-server form not stable:\n{out}\n--- again:\n{case['custom2']}")


def run_batch(tool, jobs, tmp, round_no):
    path = os.path.join(tmp, f"jobs{round_no}.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(jobs, f)
    subprocess.run([tool, "--batch", path], check=True)
    results = []
    for job in jobs:
        try:
            with open(job["out"], "rb") as f:
                results.append((f.read().decode("utf-8"), None))
        except FileNotFoundError:
            with open(job["out"] + ".err", encoding="utf-8") as f:
                results.append((None, f.read()))
    return results


def main():
    tool = os.path.join(os.environ.get("ZW_BUILD_DIR", "build/native"), "tests", "zw_transform")
    rng = random.Random(SEED)
    cases, invalid = [], 0
    with tempfile.TemporaryDirectory() as tmp:
        jobs = []
        for n in range(CASES):
            doc = generate(rng)
            data, text = render(doc, rng)
            try:
                tomllib.loads(text)
            except tomllib.TOMLDecodeError:
                invalid += 1
                continue
            case = {"name": f"case {n} (seed {SEED})", "doc": doc, "text": text,
                    "profile": random_profile(rng)}
            src = os.path.join(tmp, f"{n}.toml")
            with open(src, "wb") as f:
                f.write(data)
            for t in ("public", "custom"):
                jobs.append({"in": src, "out": os.path.join(tmp, f"{n}.{t}"), "transform": t,
                             "profile": case["profile"]})
            cases.append(case)
        first = run_batch(tool, jobs, tmp, 1)
        again = [dict(job, **{"in": job["out"], "out": job["out"] + ".2"})
                 for job, (out, _) in zip(jobs, first) if out is not None]
        second = iter(run_batch(tool, again, tmp, 2))
        for i, case in enumerate(cases):
            with open(jobs[2 * i + 1]["out"] + ".expect", encoding="utf-8") as f:
                case["expect"] = json.load(f)
            for j, t in enumerate(("public", "custom")):
                out, err = first[2 * i + j]
                case[t], case[t + "_err"] = (out.removesuffix("\n") if out is not None else None), err
                case[t + "2"] = next(second)[0].removesuffix("\n") if out is not None else None

    failures = []
    for case in cases:
        check_case(case, failures)
    refused = sum(1 for c in cases if c["custom"] is None)
    print(f"{len(cases)} valid files ({invalid} generated files were not valid TOML and skipped), "
          f"{refused} refused for own servers")
    for f in failures[:5]:
        print("FAIL " + f + "\n")
    if invalid > CASES // 10:
        print("FAIL the generator makes too many invalid files")
        failures.append("generator")
    print(f"{len(cases) - len({f.split(':')[0] for f in failures})} passed, "
          f"{len({f.split(':')[0] for f in failures})} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
