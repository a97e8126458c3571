#!/usr/bin/env python3
"""Generates the built-in character frequency tables of CCharFrequency.

  scripts/gen-char-frequency.py       rewrites kernel/dictionaries/CharFrequencyTables.cpp

Sources (the generated file is committed; run this again only to rebuild it):
  - surnames: the common-surname ranking below (most common first), then the traditional
    surname list of CNameCH in its own order, to 190 characters;
  - given names: the hand-ranked head below, then GB 2312 level-1 characters in code order,
    to 691 characters;
  - address characters: the hand-ranked head below, then the characters of
    the Chinese subdivision names of Debian's iso-codes (iso_3166-2.json, translated by the
    zh_CN catalogue iso_3166-2.mo) by falling count, then GB 2312 level-1 characters in code
    order, to 731 characters;
  - the address sample (m_nUnicode, m_nCharCount): a sample address line, then every zh_CN
    subdivision name of iso-codes; each distinct character once in order of first occurrence,
    followed by the digits, the ASCII letters and GB 2312 level-1 characters to 2053 codes.
    A count is the character's occurrences in the sample (at least 1); the first five counts
    are the fixed ones the address check was tuned with.
Distances grow linearly with the position between each string's first and last distance, and
begin with the fixed first five of each string.
"""

import gettext
import json
import os
import re
from collections import Counter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "kernel", "dictionaries", "CharFrequencyTables.cpp")

SURNAME_HEAD = ("王李张陈刘杨黄吴周赵徐朱孙林胡郑郭马何高罗梁宋谢唐韩冯于董萧程曹袁邓许傅沈曾彭吕"
                "苏卢蒋蔡贾丁魏薛叶阎余潘杜戴夏钟汪田任姜范方石姚谭廖邹熊金陆郝孔白崔康毛邱秦江史"
                "顾侯邵孟龙万段雷钱汤尹黎易常武乔贺赖龚文")
GIVEN_HEAD = ("华建明文军国伟志海平红小玉春晓永林强丽金英秀兰芳云成德荣东杰俊宇新佳光辉立庆福"
              "生忠斌峰波涛刚勇敏静婷娟霞燕梅萍丹琳洁艳凤芬桂珍素雪慧美娜莉颖琴飞鹏鑫磊超浩亮"
              "宏宁安天振中家学瑞龙祥嘉子晨阳欣雨思怡雅文博涵轩浩然睿泽航瑶梓萱昊晖鸿翔凯锋")
ADDRESS_HEAD = ("市区号路镇村东街南省县北山大城西楼州道江新中河乡组单元室巷里社花园小庄湖广上"
                "海京天津安阳华民建平长阳人和兴宁福德门坊苑弄栋幢层屯沟营屯桥口台湾香港澳岛")
SAMPLE_HEAD = "河北省石家庄市正定县城关镇西关村"
FIXED_DIST = {"surname": ([317, 322, 323, 354, 356], 911), "given": ([477, 498, 500, 510, 512], 1070),
              "address": ([353, 367, 370, 414, 463], 1088)}
FIXED_COUNTS = [1075, 3557, 55, 210, 2186]
SIZES = {"surname": 190, "given": 691, "address": 731, "sample": 2053}


def hanzi(ch):
    return "\u4e00" <= ch <= "\u9fa5"


def gb2312_level1():
    out = []
    for lead in range(0xB0, 0xD8):
        for trail in range(0xA1, 0xFF):
            try:
                ch = bytes([lead, trail]).decode("gb2312")
            except UnicodeDecodeError:
                continue
            if hanzi(ch):
                out.append(ch)
    return out


def subdivision_names():
    data = json.load(open("/usr/share/iso-codes/json/iso_3166-2.json", encoding="utf-8"))["3166-2"]
    cat = gettext.translation("iso_3166-2", "/usr/share/locale", languages=["zh_CN"])
    names = []
    for entry in data:
        zh = cat.gettext(entry["name"])
        if zh != entry["name"]:
            names.append(zh)
    return names


def fill(head, extra, size):
    seen, out = set(), []
    for ch in list(head) + list(extra):
        if hanzi(ch) and ch not in seen:
            seen.add(ch)
            out.append(ch)
        if len(out) == size:
            break
    assert len(out) == size, (len(out), size)
    return "".join(out)


def distances(kind, size):
    first, last = FIXED_DIST[kind]
    out = list(first)
    start = first[-1]
    for i in range(len(first), size):
        out.append(start + (last - start) * (i - len(first) + 1) // (size - len(first)))
    return out


def main():
    level1 = gb2312_level1()
    names = subdivision_names()
    sample = SAMPLE_HEAD + "".join(names)
    counts = Counter(sample)
    by_count = [c for c, _ in counts.most_common() if hanzi(c)]
    surnames = fill(SURNAME_HEAD, "玉馬许赵宝付钱孙周吴郑冯陈褚卫蒋沈韩杨朱秦尤施张严华金陶戚邹喻柏水窦章云"
                    "葛奚郎鲁韦昌苗凤花俞柳酆鲍费廉岑雷倪滕殷毕邬安乐时皮卞齐伍元卜平和穆祁禹狄米"
                    "贝明臧计伏成谈茅庞纪舒屈项祝阮蓝闵席季麻强路娄危童颜梅盛刁骆樊凌霍虞支柯昝管"
                    "莫房裘缪干解应宗宣贲郁单杭洪包诸左吉钮嵇邢滑裴荣翁荀羊惠甄" + "".join(level1),
                    SIZES["surname"])
    given = fill(GIVEN_HEAD, level1, SIZES["given"])
    address = fill(ADDRESS_HEAD, by_count + level1, SIZES["address"])
    dist = distances("surname", 190) + distances("given", 691) + distances("address", 731)
    codes, seen = [], set()
    for ch in list(sample) + list("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + level1:
        if ch not in seen and (hanzi(ch) or ch.isascii() and ch.isalnum()):
            seen.add(ch)
            codes.append(ch)
        if len(codes) == SIZES["sample"]:
            break
    assert len(codes) == SIZES["sample"]
    cnt = [max(1, min(13780, counts[c])) for c in codes]
    cnt[:5] = FIXED_COUNTS

    def ints(values):
        lines = []
        for i in range(0, len(values), 16):
            lines.append("    " + ", ".join(str(v) for v in values[i:i + 16]) + ",")
        return "\n".join(lines)

    def wide(text):
        return "\n".join('    L"%s"' % text[i:i + 40] for i in range(0, len(text), 40))

    with open(OUT, "w", encoding="utf-8") as f:
        f.write("// Generated by scripts/gen-char-frequency.py; do not edit by hand.\n")
        f.write('#include "kernel/dictionaries/CharFrequency.h"\n\nnamespace libRURuzuKernal {\n\n')
        f.write("const std::wstring CCharFrequency::m_strSurnameChar =\n%s;\n\n" % wide(surnames))
        f.write("const std::wstring CCharFrequency::m_strGivenNameChar =\n%s;\n\n" % wide(given))
        f.write("const std::wstring CCharFrequency::m_strAddressChar =\n%s;\n\n" % wide(address))
        f.write("const int CCharFrequency::m_nFreqDist[kFreqDistCount] = {\n%s\n};\n\n" % ints(dist))
        f.write("const int CCharFrequency::m_nUnicode[kSampleCount] = {\n%s\n};\n\n" % ints([ord(c) for c in codes]))
        f.write("const int CCharFrequency::m_nCharCount[kSampleCount] = {\n%s\n};\n\n" % ints(cnt))
        f.write("}  // namespace libRURuzuKernal\n")


if __name__ == "__main__":
    main()
