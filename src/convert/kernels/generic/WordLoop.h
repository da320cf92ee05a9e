// The word loop, written once: every word of a text reversed where it
// stands. The kernel set's BlockWords<Text> comes first: it reverses the
// words of a block at once where its instruction set can, words with marks
// where it can, and takes the words none of the shortcuts take. Included
// inside a kernel set's namespace, after WordShortcuts.h and the set's
// BlockWords.
#pragma once

// A word with no ASCII byte: as a word with marks where the kernel set
// reverses those (they never have one), else as characters of one length
// that stand alone. That order spares the words with marks the samples of
// the second way, for a little more on the long words of Cyrillic or
// Chinese that reach it: the first takes those, or refuses them soon.
template <TextBytes Text>
[[gnu::always_inline]] inline bool reverseWithoutAscii(BlockWords<Text>& blockWords, std::string_view word,
                                                       char* target, RecentWords& recent)
{
    return blockWords.reverseMarked(word, target) || reverseUniformWordIfCommon(word, target, recent);
}

template <TextBytes Text>
[[gnu::always_inline]] inline void reverseWordsOf(std::string_view text, char* target, RecentWords& recent)
{
    const char* source = text.data();
    std::size_t position = 0;
    BlockWords<Text> blockWords(text, recent);
    while (position < text.size()) {
        const ByteBlock bytes = loadBlock(source + position);
        const BlockMarks marks = markBlock(bytes);
        Lookup lookup;
        if (const std::size_t done = blockWords.reverseAt(source, position, bytes, marks, target, lookup); done > 0) {
            position += done;
            continue;
        }
        // Spaces, where no block took them.
        if (source[position] == Space) {
            target[position++] = Space;
            continue;
        }
        // A word with a byte outside ASCII or a CR, or longer than a block;
        // without blocks, any word.
        const WordScan scan = scanWord(source, position, marks);
        const std::string_view word = text.substr(position, scan.end - position);
        if (scan.plainAscii)
            reverseAsciiWord(source, position, scan.end, target);
        else if (!(scan.noAscii ? reverseWithoutAscii(blockWords, word, target + position, recent)
                                : reverseShortWord(source, position, scan.end, target)))
            blockWords.reverseOther(word, target + position, lookup);
        // The space that ends the word goes with it. (After the last word it
        // lands in the target's slack.)
        target[scan.end] = Space;
        position = scan.end + 1;
    }
}
