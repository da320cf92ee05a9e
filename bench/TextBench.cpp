// The text pane against Qt's QPlainTextEdit, the floor of a pane built on
// Qt's text document, on Qt's offscreen platform, side by side in one run:
// - a large text put in a pane and painted: 64 MiB of ordinary lines, and
//   10,000,000 lines of one character, from the file's bytes, with the
//   memory it took;
// - one key typed and painted at the end of 20 MiB, and in the middle of a
//   line of 1,000,000 characters;
// - one frame of scrolling through 64 MiB: Page Down, and the scroll bar
//   dragged to a place anywhere in the text.

#include "LargeTexts.h"
#include "ResidentMemory.h"
#include "pane/TextPane.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWindow>

#include <random>

namespace {

constexpr qint64 LargeTextBytes = qint64(64) << 20;
constexpr int ManyLines = 10'000'000;
constexpr qint64 TypingTextBytes = qint64(20) << 20;
constexpr int LongLineCharacters = 1'000'000;
// The size of the window's panes.
constexpr QSize PaneSize(345, 137);

// No line break is ever added, so the text is one single line. It is all ASCII, so its bytes and
// its characters are the same number.
QByteArray longLine()
{
    QByteArray line;
    // The phrase is 40 characters long with its last space, so 25,000 copies make exactly
    // 1,000,000. The cut below matters only when the length is no multiple of the phrase.
    while (line.size() < LongLineCharacters)
        line += "quick brown fox jumps over the lazy dog ";
    line.truncate(LongLineCharacters);
    return line;
}

template <typename Pane>
std::unique_ptr<Pane> shownPane()
{
    auto pane = std::make_unique<Pane>();
    // QPlainTextEdit wraps at the widget's width by default, which would break the long line into
    // many rows and make Home and End stop at a row's ends. The branch is dropped at compile time
    // for the other pane.
    if constexpr (std::is_same_v<Pane, QPlainTextEdit>)
        pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->resize(PaneSize);
    // Must come before the wait below: a top-level widget generally has no windowHandle() until it
    // is shown.
    pane->show();
    pane->setFocus();
    // Shown and exposed before anything is measured: a repaint of a
    // window that is not exposed paints nothing.
    while (!pane->windowHandle()->isExposed())
        QCoreApplication::processEvents();
    return pane;
}

void putText(TextPane& pane, const QByteArray& bytes) { pane.setPlainTextUtf8(bytes); }
// Decoding the UTF-8 into a QString is part of this pane's cost, so it falls inside the timed
// section of loadAndPaint.
void putText(QPlainTextEdit& pane, const QByteArray& bytes) { pane.setPlainText(QString::fromUtf8(bytes)); }

// Each iteration loads into a new pane, with its making and its destruction outside the timing.
// Only setting the text and the first paint of it are timed.
template <typename Pane>
void loadAndPaint(benchmark::State& state, const QByteArray& bytes)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = shownPane<Pane>();
        // Read after the empty pane is on screen, so that the counter holds only what the text and
        // its painting add.
        const qint64 before = residentBytes();
        state.ResumeTiming();
        putText(*pane, bytes);
        // repaint() paints before it returns; update() would only queue the painting, and it would
        // escape the timing.
        pane->viewport()->repaint();
        state.PauseTiming();
        state.counters["MB"] = double(residentBytes() - before) / 1e6;
        // Freed only after the memory is read, and while the clock is paused.
        pane.reset();
        state.ResumeTiming();
    }
}

// sendEvent() handles the event before it returns and does not take ownership, so both events can
// live on the stack.
void pressKey(QWidget& pane, Qt::Key key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&pane, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&pane, &release);
}

template <typename Pane>
void typeAndPaint(benchmark::State& state, const QByteArray& bytes, bool inTheMiddle)
{
    auto pane = shownPane<Pane>();
    putText(*pane, bytes);
    pressKey(*pane, inTheMiddle ? Qt::Key_Home : Qt::Key_End);
    if (inTheMiddle) {
        for (int word = 0; word < LongLineCharacters / 2; word += 1000)
            pressKey(*pane, Qt::Key_Right);
    } else {
        // Ctrl+End goes to the end of the whole text, where End alone stays within its line. It is
        // built by hand because pressKey sends no modifiers.
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(pane.get(), &end);
    }
    // The moved caret is painted before the timing, so that the first key does not pay for it.
    pane->viewport()->repaint();
    for (auto _ : state) {
        // The letters stay in the text, so it grows by one character an iteration.
        pressKey(*pane, Qt::Key_A, QStringLiteral("a"));
        pane->viewport()->repaint();
    }
}

template <typename Pane>
void pageDownAndPaint(benchmark::State& state)
{
    auto pane = shownPane<Pane>();
    putText(*pane, ordinaryText(LargeTextBytes));
    pane->viewport()->repaint();
    // Each press goes on from where the last one left the view. A page of so low a pane is a few
    // lines, so fifty presses stay far from the end of 64 MiB.
    for (auto _ : state) {
        pressKey(*pane, Qt::Key_PageDown);
        pane->viewport()->repaint();
    }
}

template <typename Pane>
void dragScrollBarAndPaint(benchmark::State& state)
{
    auto pane = shownPane<Pane>();
    putText(*pane, ordinaryText(LargeTextBytes));
    pane->viewport()->repaint();
    QScrollBar* bar = pane->verticalScrollBar();
    // A fixed seed gives the same sequence of numbers in every run and for both panes.
    std::mt19937 random(2);
    for (auto _ : state) {
        // The 1 added lets the maximum itself be drawn: with a maximum of 99 the remainder runs
        // from 0 to 99. It also keeps the divisor from being zero when there is nothing to scroll.
        bar->setValue(static_cast<int>(random() % static_cast<unsigned>(bar->maximum() + 1)));
        pane->viewport()->repaint();
    }
}

// The text is made once, as the argument, before the timed loop starts. Its generator has a fixed
// seed, so both panes get the same bytes.
void BM_LoadLargeText_Pane(benchmark::State& state) { loadAndPaint<TextPane>(state, ordinaryText(LargeTextBytes)); }
void BM_LoadLargeText_PlainTextEdit(benchmark::State& state)
{
    loadAndPaint<QPlainTextEdit>(state, ordinaryText(LargeTextBytes));
}
void BM_LoadManyLines_Pane(benchmark::State& state) { loadAndPaint<TextPane>(state, oneCharacterLines(ManyLines)); }
void BM_LoadManyLines_PlainTextEdit(benchmark::State& state)
{
    loadAndPaint<QPlainTextEdit>(state, oneCharacterLines(ManyLines));
}
void BM_KeyAtEnd_Pane(benchmark::State& state) { typeAndPaint<TextPane>(state, ordinaryText(TypingTextBytes), false); }
void BM_KeyAtEnd_PlainTextEdit(benchmark::State& state)
{
    typeAndPaint<QPlainTextEdit>(state, ordinaryText(TypingTextBytes), false);
}
void BM_KeyInLongLine_Pane(benchmark::State& state) { typeAndPaint<TextPane>(state, longLine(), true); }
void BM_KeyInLongLine_PlainTextEdit(benchmark::State& state) { typeAndPaint<QPlainTextEdit>(state, longLine(), true); }
void BM_PageDown_Pane(benchmark::State& state) { pageDownAndPaint<TextPane>(state); }
void BM_PageDown_PlainTextEdit(benchmark::State& state) { pageDownAndPaint<QPlainTextEdit>(state); }
void BM_ScrollBarDrag_Pane(benchmark::State& state) { dragScrollBarAndPaint<TextPane>(state); }
void BM_ScrollBarDrag_PlainTextEdit(benchmark::State& state) { dragScrollBarAndPaint<QPlainTextEdit>(state); }

} // namespace

// Registration runs before main() and only stores the function, so no widget is made before the
// QApplication exists. A fixed iteration count stops the library from choosing its own.
BENCHMARK(BM_LoadLargeText_Pane)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_LoadLargeText_PlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_LoadManyLines_Pane)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_LoadManyLines_PlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_KeyAtEnd_Pane)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);
BENCHMARK(BM_KeyAtEnd_PlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);
BENCHMARK(BM_KeyInLongLine_Pane)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);
BENCHMARK(BM_KeyInLongLine_PlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_PageDown_Pane)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);
BENCHMARK(BM_PageDown_PlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);
BENCHMARK(BM_ScrollBarDrag_Pane)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);
BENCHMARK(BM_ScrollBarDrag_PlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);

int main(int argc, char** argv)
{
    // Qt reads this variable while QApplication is constructed, so it must be set first. It
    // replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes Qt's own options out of argv before the benchmark library parses what is left.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
