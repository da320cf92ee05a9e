#pragma once

#include <QByteArray>

#include <cstring>
#include <iterator>
#include <random>

// The large texts the panes are measured on, as UTF-8.

// Lines of 40 to 80 characters of words, a few of them accented or
// Cyrillic, `bytes` of them or a line more.
inline QByteArray ordinaryText(qint64 bytes)
{
    static const char* const Words[] = {"quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog",
                                        "café", "naïve", "Привет", "мир", "zebra", "orbit"};
    constexpr int ShortestLine = 40;
    constexpr int LineLengths = 41;
    std::mt19937 random(1);
    QByteArray text;
    text.reserve(bytes + 2 * ShortestLine);
    int lineLength = 0;
    int lineTarget = ShortestLine;
    while (text.size() < bytes) {
        const char* word = Words[random() % std::size(Words)];
        text += word;
        lineLength += static_cast<int>(std::strlen(word)) + 1;
        const bool lineDone = lineLength >= lineTarget;
        text += lineDone ? '\n' : ' ';
        if (lineDone) {
            lineLength = 0;
            lineTarget = ShortestLine + static_cast<int>(random() % LineLengths);
        }
    }
    return text;
}

// `lines` lines of one character each.
inline QByteArray oneCharacterLines(int lines)
{
    QByteArray text;
    text.reserve(qsizetype(2) * lines);
    for (int i = 0; i < lines; ++i)
        text += "x\n";
    return text;
}
