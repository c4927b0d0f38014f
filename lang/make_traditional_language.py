#!/usr/bin/env python3
"""Writes lang/繁體中文/language.ini from lang/简体中文/language.ini: the same keys, the texts in
traditional characters with the wording used in Taiwan.

Run by hand after changing the simplified Chinese texts; needs the `opencc` command (Debian package
opencc). Keys are never converted: code looks them up as they are written.
"""
import subprocess
from pathlib import Path

lang = Path(__file__).resolve().parent
source = (lang / "简体中文" / "language.ini").read_text(encoding="utf-8").splitlines()

# Texts that name things rather than translate them.
fixed = {
    "SysLang": "Chinese(Big5)",
    "SysFont": "Microsoft JhengHei",
    "TitleFont": "Microsoft JhengHei",
    "StyleFont": "DFKai-SB",
}

items = []
for line in source:
    if not line.strip():
        items.append(None)
        continue
    quoted = line.startswith('"') and line.endswith('"')
    body = line[1:-1] if quoted else line
    key, text = body.split("=", 1)
    items.append((quoted, key, text))

texts = [item[2] for item in items if item]
converted = subprocess.run(["opencc", "-c", "s2twp.json"], input="\n".join(texts) + "\n",
                           capture_output=True, text=True, check=True).stdout.split("\n")
it = iter(converted)
out = []
for item in items:
    if item is None:
        out.append("")
        continue
    quoted, key, _ = item
    text = fixed.get(key, next(it))
    line = f"{key}={text}"
    out.append(f'"{line}"' if quoted else line)

target = lang / "繁體中文"
target.mkdir(exist_ok=True)
(target / "language.ini").write_text("\n".join(out) + "\n", encoding="utf-8")
