#!/usr/bin/python3
"""Writes a benchmark text of one kind: lines of 40 to 80 characters made of
words from our own lists, the same every time.

Usage: make_corpus.py KIND MEGABYTES OUTPUT
KIND: ascii, latin (accented words), cyrillic, cjk (Chinese, Japanese,
Korean), emoji (skin tones, ZWJ families, flags and combining accents among
short ASCII words): a few dozen words each, which the word reversal soon
remembers. And scripts whose words carry combining marks, each from a
vocabulary of 20,000 words made of random syllables, as text of many words
is: arabic (with harakat), devanagari (with conjuncts), thai (with vowel
and tone marks), thai-phrases (Thai as it is written, two to five words
run together between spaces), jamo (Hangul written as jamo), scripts (all
of these but the phrases, Latin and emoji mixed), scripts-invalid (the
same with 1 % of its bytes made invalid UTF-8), scripts-in-turn (the words
of the same vocabulary, their scripts in a fixed round rather than at
random). And two shapes: empty-lines
(nothing but LFs), one-line (one line of ASCII words, no LF but the last).
"""

import itertools
import random
import sys

WORDS = {
    "ascii": "The quick brown fox jumps over the lazy dog going nowhere in particular Hello World GOING "
             "text sample editor window line convert backwards leet".split(),
    "latin": "café naïve Straße über mañana niño żółw łódź façade élève Ärger Öl señor crème brûlée déjà "
             "à la et der die und für Grüße château où garçon Müller Ångström São Paulo".split(),
    "cyrillic": "привет мир текст быстрый коричневый лиса прыгает через ленивую собаку и в не на "
                "Москва Киев строка окно редактор Ёлка щука".split(),
    "cjk": "中文 文本 快速 日本語 テキスト ひらがな 한국어 텍스트 안녕하세요 世界 "
           "编辑器 窗口 東京 カタカナ 서울 漢字 변환 逆さま".split(),
    "emoji": ["\U0001F44D\U0001F3FD", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F1E9\U0001F1EA",
              "\U0001F1EF\U0001F1F5", "e\u0301t\u00e9", "a\u0308b", "hi", "ok", "go", "\U0001F642",
              "\u2764\uFE0F", "\U0001F3F3\uFE0F\u200D\U0001F308", "yes", "no", "lol", "n\u0303o"],
}


VOCABULARY_SIZE = 20000
INVALID_SHARE = 0.01
INVALID_BYTES = [0x80, 0xFF, 0xC0, 0xE2]


def codes(first, last):
    return [chr(code) for code in range(first, last + 1)]


def syllable_word(generator, script):
    """A random word of the script, its marks where the script puts them."""
    pick = generator.choice
    if script == "arabic":
        letters = codes(0x0628, 0x063A) + codes(0x0641, 0x064A)
        harakat = codes(0x064E, 0x0652)
        return "".join(pick(letters) + (pick(harakat) if generator.random() < 0.8 else "")
                       for _ in range(generator.randint(2, 6)))
    if script == "devanagari":
        consonants = codes(0x0915, 0x0939)
        vowel_signs = codes(0x093E, 0x0942) + codes(0x0947, 0x0948) + codes(0x094B, 0x094C)
        word = ""
        for _ in range(generator.randint(1, 4)):
            word += pick(consonants)
            if generator.random() < 0.3:
                word += "\u094D" + pick(consonants)  # virama: a conjunct
            if generator.random() < 0.6:
                word += pick(vowel_signs)
        return word
    if script == "thai":
        consonants = codes(0x0E01, 0x0E2E)
        marks = ["\u0E31"] + codes(0x0E34, 0x0E39) + codes(0x0E48, 0x0E4B)
        return "".join(pick(consonants) + (pick(marks) if generator.random() < 0.5 else "")
                       for _ in range(generator.randint(2, 7)))
    if script == "jamo":
        word = ""
        for _ in range(generator.randint(1, 4)):
            word += chr(0x1100 + generator.randrange(19)) + chr(0x1161 + generator.randrange(21))
            if generator.random() < 0.5:
                word += chr(0x11A8 + generator.randrange(27))
        return word
    if script == "latin":
        return "".join(pick("abcdefghijklmnopqrstuvwxyz") for _ in range(generator.randint(2, 9)))
    return "\U0001F44D\U0001F3FD"


SCRIPTS = ["arabic", "devanagari", "thai", "jamo"]
MIXED = SCRIPTS + ["latin", "emoji"]
# The code points a word of each of MIXED but emoji starts within.
FIRST_CODES = {"arabic": (0x0600, 0x06FF), "devanagari": (0x0900, 0x097F), "thai": (0x0E00, 0x0E7F),
               "jamo": (0x1100, 0x11FF), "latin": (ord("a"), ord("z"))}


def vocabulary(kind, generator):
    if kind in WORDS:
        return WORDS[kind]
    if kind in SCRIPTS:
        return [syllable_word(generator, kind) for _ in range(VOCABULARY_SIZE)]
    if kind == "thai-phrases":
        return ["".join(syllable_word(generator, "thai") for _ in range(generator.randint(2, 5)))
                for _ in range(VOCABULARY_SIZE)]
    return [syllable_word(generator, generator.choice(MIXED)) for _ in range(VOCABULARY_SIZE)]


def script_of(word):
    """Which of MIXED a word of the mixed vocabulary is written in."""
    first = ord(word[0])
    return next((script for script, (low, high) in FIRST_CODES.items() if low <= first <= high), "emoji")


def word_source(kind, generator):
    """What draws the next word of a text of the kind."""
    in_turn = kind == "scripts-in-turn"
    words = vocabulary("scripts" if in_turn else kind.removesuffix("-invalid"), generator)
    if not in_turn:
        return lambda: generator.choice(words)
    by_script = {script: [word for word in words if script_of(word) == script] for script in MIXED}
    turns = itertools.cycle(MIXED)
    return lambda: generator.choice(by_script[next(turns)])


def write_shape(kind, target, out):
    if kind == "empty-lines":
        out.write(b"\n" * target)
    else:
        words = WORDS["ascii"]
        generator = random.Random(20261218)
        line = bytearray()
        while len(line) < target - 1:
            line += generator.choice(words).encode() + b" "
        out.write(bytes(line[:target - 1]) + b"\n")


def spoiled(data, generator):
    """About INVALID_SHARE of the bytes but LF made invalid UTF-8."""
    data = bytearray(data)
    for at in range(len(data)):
        if data[at] != 0x0A and generator.random() < INVALID_SHARE:
            data[at] = generator.choice(INVALID_BYTES)
    return bytes(data)


def main():
    kind, megabytes, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    target = megabytes * 1000 * 1000
    if kind in ("empty-lines", "one-line"):
        with open(output, "wb") as out:
            write_shape(kind, target, out)
        return
    generator = random.Random(20261216)
    next_word = word_source(kind, generator)
    written = 0
    with open(output, "wb") as out:
        lines = []
        while written < target:
            length = generator.randint(40, 80)
            line = []
            characters = 0
            while characters < length:
                word = next_word()
                line.append(word)
                characters += len(word) + 1
            data = (" ".join(line) + "\n").encode()
            if kind.endswith("-invalid"):
                data = spoiled(data, generator)
            lines.append(data)
            written += len(data)
            if len(lines) >= 4096:
                out.write(b"".join(lines))
                lines.clear()
        out.write(b"".join(lines))


if __name__ == "__main__":
    main()
