#!/usr/bin/python3
"""Writes a benchmark text of one kind: lines of 40 to 80 characters made of
words from our own lists, the same every time.

Usage: make_corpus.py KIND MEGABYTES OUTPUT
KIND: ascii, latin (accented words), cyrillic, cjk (Chinese, Japanese,
Korean), emoji (skin tones, ZWJ families, flags and combining accents among
short ASCII words).
"""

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


def main():
    kind, megabytes, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    words = WORDS[kind]
    generator = random.Random(20261216)
    target = megabytes * 1000 * 1000
    written = 0
    with open(output, "wb") as out:
        lines = []
        while written < target:
            length = generator.randint(40, 80)
            line = []
            characters = 0
            while characters < length:
                word = generator.choice(words)
                line.append(word)
                characters += len(word) + 1
            data = (" ".join(line) + "\n").encode()
            lines.append(data)
            written += len(data)
            if len(lines) >= 4096:
                out.write(b"".join(lines))
                lines.clear()
        out.write(b"".join(lines))


if __name__ == "__main__":
    main()
