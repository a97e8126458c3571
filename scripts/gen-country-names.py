#!/usr/bin/env python3
"""Writes the sample country-name dictionary samples/IDCDF/country_names.dat from Debian's
iso-codes (ISO 3166-1): one line per country, "code|English name|Chinese name", UTF-16LE with a
byte-order mark and CR LF after every line.  The Chinese name comes from the iso-codes
translations (zh_CN); a country without one repeats its English name.

Usage: scripts/gen-country-names.py [output]   (needs the iso-codes package)
"""
import gettext
import json
import os
import sys

ISO_JSON = "/usr/share/iso-codes/json/iso_3166-1.json"
LOCALE_DIR = "/usr/share/locale"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "samples", "IDCDF", "country_names.dat")
    with open(ISO_JSON, encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    chinese = gettext.translation("iso_3166-1", LOCALE_DIR, languages=["zh_CN"], fallback=True)
    lines = []
    for country in sorted(countries, key=lambda c: c["alpha_3"]):
        english = country["name"]
        other = chinese.gettext(english)
        for text in (country["alpha_3"], english, other):
            if "|" in text or "\r" in text or "\n" in text:
                sys.exit("unexpected separator in " + repr(text))
        lines.append("%s|%s|%s" % (country["alpha_3"], english, other))
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with open(output, "wb") as f:
        f.write("\ufeff".encode("utf-16-le"))
        f.write("".join(line + "\r\n" for line in lines).encode("utf-16-le"))
    print("%d countries written to %s" % (len(lines), output))


if __name__ == "__main__":
    main()
