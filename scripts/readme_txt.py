"""Turns the user part of README.md into README.txt for the release zip.

Notepad shows Markdown marks as they are, so the text file carries none:
headings become underlined lines, tables aligned columns (or, when too wide
for a console window, one entry per block), code blocks indented lines, links
"text (address)". Lines end in CR LF.
Usage: readme_txt.py README.md README.txt
"""

import re
import sys
import textwrap

WIDTH = 100  # what a default console or Notepad window shows without wrapping


def inline(text):
    text = re.sub(r"\[([^\]]*)\]\(([^)]*)\)", r"\1 (\2)", text)
    text = re.sub(r"\*\*(.+?)\*\*", r"\1", text)
    # A quoted phrase keeps its edges (a trailing space, words that run on
    # into the sentence); a single word needs no quotes.
    text = re.sub(r"`([^`]*)`", lambda m: f'"{m.group(1)}"' if " " in m.group(1) else m.group(1),
                  text)
    return text.replace("\\|", "|")


def emphasis(text):
    """Drops *emphasis*, which may run over a line end (not over a paragraph)."""
    return re.sub(r"(?<![\w*])\*([^*\s](?:[^*\n]|\n(?!\n))*?)\*(?![\w*])", r"\1", text)


def cells(row):
    parts = re.split(r"(?<!\\)\|", row.strip())
    # A cell that is all code stands in its own column and needs no quotes.
    return [inline(re.sub(r"^`([^`]*)`$", r"\1", p.strip())) for p in parts[1:-1]]


def table(rows):
    header, body = cells(rows[0]), [cells(r) for r in rows[2:]]
    widths = [max(len(r[i]) for r in [header] + body) for i in range(len(header))]
    first = widths[0] + 2
    if len(widths) == 2 and first <= 30 and sum(widths) + 2 > WIDTH:
        # Short names, long explanations: the explanation wraps beside its name.
        out = []
        for r in body:
            wrapped = textwrap.wrap(r[1], WIDTH - first, break_long_words=False,
                                    break_on_hyphens=False)
            out.append(r[0].ljust(first) + wrapped[0])
            out += [" " * first + w for w in wrapped[1:]]
        return out
    if sum(widths) + 2 * (len(widths) - 1) <= WIDTH:
        def line(r):
            return "  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip()
        return [line(header), line(["-" * w for w in widths])] + [line(r) for r in body]
    out = []
    for r in body:
        out.append(r[0])
        for c in r[1:]:
            out += textwrap.wrap(c, WIDTH - 4, initial_indent="    ", subsequent_indent="    ",
                                 break_long_words=False, break_on_hyphens=False)
        out.append("")
    return out[:-1]


def convert(lines):
    out, i = [], 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                out.append("    " + lines[i] if lines[i] else "")
                i += 1
            i += 1
            continue
        if line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(lines[i])
                i += 1
            out += table(rows)
            continue
        heading = re.match(r"^(#+)\s+(.*)$", line)
        bold_line = re.match(r"^\*\*([^*]+)\*\*$", line)
        if heading or bold_line:
            title = inline(heading.group(2) if heading else bold_line.group(1))
            mark = "=" if heading and len(heading.group(1)) == 1 else "-"
            out += [title, mark * len(title)]
        elif not line.startswith("!["):  # a text file cannot show a picture
            out.append(inline(line))
        i += 1
    return out


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    user_part = emphasis(text).split("\n## For developers", 1)[0].rstrip("\n").split("\n")
    result = convert(user_part)
    # No blank line doubled where a picture was dropped.
    squeezed = [l for n, l in enumerate(result) if l or n == 0 or result[n - 1]]
    with open(target, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(squeezed) + "\n")


if __name__ == "__main__":
    main()
