// The window's work on large text, on Qt's offscreen platform:
// - the conversion run over 16,000 lines (about 1 MiB), from the click to
//   the output complete and painted, against appending the converted lines
//   to the output pane one at a time;
// - loading a 10 MiB file, alone and with Auto-Zibbly converting it;
// - one keystroke with Auto-Zibbly ticked and 16,000 lines of input, and a
//   burst of keys typed into 5 MiB while the window is busy.

#include "ShownForm.h"
#include "WindowBenchmarks.h"
#include "flat/TFlatMemo.h"
#include "platform/TApplication.h"
#include "platform/TFileDialog.h"
#include "platform/TextFile.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDevice>
#include <QKeyEvent>
#include <QTemporaryDir>

namespace {

constexpr int InputLines = 16'000;
constexpr qint64 LargeFileBytes = qint64(10) << 20;

QString largeInput()
{
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog, going nowhere fast %1\n");
    QString text;
    for (int i = 0; i < InputLines; ++i)
        text += line.arg(i % 10);
    return text;
}

struct Fixture
{
    Fixture()
    {
        form.showCentredOnDesktop();
        form.SourceMemo->setPlainText(largeInput());
        form.LeetText->setChecked(true);
        form.BackwardsText->setChecked(true);
        QApplication::processEvents();
    }
    ShownForm form;
};

void paintOutput(ShownForm& form)
{
    form.ResultMemo->viewport()->repaint();
}

// A run whose output is all new. The output pane redoes only the lines that
// change, so a run of the same text again would be nearly free; emptying
// the pane first, as the run itself used to, keeps these figures comparable
// with earlier ones.
void convertAfresh(ShownForm& form)
{
    form.ResultMemo->clearLines();
    form.FlatSpeedButton1Click();
}

void BM_ConversionRun(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        convertAfresh(fixture.form);
        paintOutput(fixture.form);
    }
    state.SetBytesProcessed(state.iterations() * fixture.form.SourceMemo->toPlainText().toUtf8().size());
}

// The reference: every converted line appended to the pane on its own.
void BM_AppendOneLineAtATime(benchmark::State& state)
{
    Fixture fixture;
    ShownForm& form = fixture.form;
    for (auto _ : state) {
        form.ResultMemo->clearLines();
        for (int line = 0; line < form.SourceMemo->lineCount(); ++line) {
            const int end = form.ResultMemo->buffer().length();
            form.ResultMemo->replaceRange(end, end, form.ProcessLine(form.SourceMemo->line(line)) + u'\n');
        }
        paintOutput(form);
    }
}

QString writeLargeFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QByteArray line("The quick brown fox jumps over the lazy dog, going nowhere fast.\r\n");
    for (qint64 written = 0; written < LargeFileBytes; written += line.size())
        file.write(line);
    return path;
}

void loadLargeFile(benchmark::State& state, bool autoConvert)
{
    QTemporaryDir dir;
    const QString path = writeLargeFile(dir);
    ShownForm form;
    form.showCentredOnDesktop();
    form.Auto->setChecked(autoConvert);
    form.LeetText->setChecked(true);
    TFileDialog::setAnswerer([&path](const TFileDialog&) { return std::optional<QString>(path); });
    for (auto _ : state) {
        state.PauseTiming();
        form.SourceMemo->clearLines();
        state.ResumeTiming();
        form.FlatSpeedButton4Click();
        paintOutput(form);
    }
    TFileDialog::setAnswerer({});
}

void BM_LoadTenMiB(benchmark::State& state) { loadLargeFile(state, false); }
void BM_LoadTenMiBWithAuto(benchmark::State& state) { loadLargeFile(state, true); }

// The conversion that Auto-Zibbly runs after such a load, on its own.
void BM_ConvertTenMiB(benchmark::State& state)
{
    QTemporaryDir dir;
    ShownForm form;
    form.showCentredOnDesktop();
    form.LeetText->setChecked(true);
    form.SourceMemo->replaceText(readTextFile(writeLargeFile(dir), TFlatMemo::DefaultCapacity));
    for (auto _ : state) {
        convertAfresh(form);
        paintOutput(form);
    }
}

void BM_KeystrokeWithAuto(benchmark::State& state)
{
    Fixture fixture;
    ShownForm& form = fixture.form;
    form.Auto->setChecked(true);
    form.SourceMemo->setFocus();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(form.SourceMemo, &press);
        QApplication::sendEvent(form.SourceMemo, &release);
        paintOutput(form);
    }
}

// Mixed UTF-8 text of about `mebibytes` MiB: lines of words from many
// scripts, with accents, emoji sequences and flags.
QString mixedInput(int mebibytes)
{
    const QStringList words = {
        QStringLiteral("caf\u00e9"), QStringLiteral("Stra\u00dfe"), QStringLiteral("\u043f\u0440\u0438\u0432\u0435\u0442"),
        QStringLiteral("\u4e2d\u6587"), QStringLiteral("\u30c6\u30ad\u30b9\u30c8"), QStringLiteral("\U0001F44D\U0001F3FD"),
        QStringLiteral("\U0001F1E9\U0001F1EA"), QStringLiteral("going"), QStringLiteral("the"), QStringLiteral("quick"),
        QStringLiteral("e\u0301t\u00e9"), QStringLiteral("\ud55c\uad6d\uc5b4"), QStringLiteral("Hello"),
    };
    QString text;
    qint64 bytes = 0;
    QString line;
    for (int i = 0; bytes < qint64(mebibytes) << 20; ++i) {
        line += words[(i * 7) % words.size()];
        line += u' ';
        if (line.size() > 50) {
            line += u'\n';
            bytes += line.toUtf8().size();
            text += line;
            line.clear();
        }
    }
    return text;
}

// The floor of a conversion run: showing its output, ready made, in the
// output pane and painting it. The run itself, from the click to the output
// painted, against it, on the same text. Both start from the pane showing
// another output (that of Backwards alone, which differs in every line):
// the pane redoes only the lines that change, and a run of the same text
// again would change none.
struct MixedFixture
{
    explicit MixedFixture(int mebibytes)
    {
        form.showCentredOnDesktop();
        form.BackwardsText->setChecked(true);
        form.SourceMemo->setPlainText(mixedInput(mebibytes));
        form.FlatSpeedButton1Click();
        otherOutput = form.ResultMemo->text();
        form.LeetText->setChecked(true);
        form.FlatSpeedButton1Click();
        output = form.ResultMemo->text();
    }
    void showOtherOutput(benchmark::State& state)
    {
        state.PauseTiming();
        form.ResultMemo->setPlainText(otherOutput);
        paintOutput(form);
        state.ResumeTiming();
    }
    ShownForm form;
    QString otherOutput;
    QString output;
};

void BM_ShowOutputFloor(benchmark::State& state)
{
    MixedFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fixture.showOtherOutput(state);
        fixture.form.ResultMemo->setPlainText(fixture.output);
        paintOutput(fixture.form);
    }
}

void BM_ConversionRunMixed(benchmark::State& state)
{
    MixedFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fixture.showOtherOutput(state);
        fixture.form.FlatSpeedButton1Click();
        paintOutput(fixture.form);
    }
}

// Twenty keys typed 50 ms apart into 5 MiB of input with Auto-Zibbly
// ticked, by a typist on another thread, as a window system delivers them:
// time-stamped, and queued while the window is busy. The time is from the
// last key to the output at rest; beside it, one conversion's time: that
// of a key typed on its own a second before, measured the same way.
constexpr int TypedKeys = 20;
constexpr auto KeyGap = std::chrono::milliseconds(50);
constexpr auto LoneKeyPause = std::chrono::milliseconds(1000);
constexpr qint64 WindowSystemEpoch = 1'000'000; // its clock started earlier than ours

void BM_TypingBurstWithAuto(benchmark::State& state)
{
    MixedFixture fixture(5);
    ShownForm& form = fixture.form;
    form.SourceMemo->moveCaret(QTextCursor::End);
    int outputChanges = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 lastChange = 0;
    QObject::connect(form.ResultMemo, &TextPane::textChanged, [&] {
        ++outputChanges;
        lastChange = clock.elapsed();
    });
    form.Auto->setChecked(true);
    // A key event made on the typist's thread would otherwise create the
    // keyboard it comes from there, as a child of the application.
    QInputDevice::primaryKeyboard();
    for (auto _ : state) {
        std::atomic<qint64> lastKey {0};
        std::atomic<qint64> loneKey {0};
        std::atomic<bool> loneKeyDone {false};
        std::atomic<bool> typed {false};
        const auto typeKey = [&] {
            auto* press = new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            lastKey = clock.elapsed();
            press->setTimestamp(static_cast<quint64>(lastKey + WindowSystemEpoch));
            QCoreApplication::postEvent(form.SourceMemo, press);
        };
        std::thread typist([&] {
            typeKey();
            loneKey = lastKey.load();
            std::this_thread::sleep_for(LoneKeyPause);
            loneKeyDone = true;
            std::this_thread::sleep_for(KeyGap);
            for (int k = 0; k < TypedKeys; ++k) {
                typeKey();
                std::this_thread::sleep_for(KeyGap);
            }
            typed = true;
        });
        qint64 oneRun = -1;
        int changesBefore = outputChanges;
        while (!typed) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (loneKeyDone && oneRun < 0) {
                oneRun = lastChange - loneKey;
                changesBefore = outputChanges;
            }
        }
        typist.join();
        // At rest once nothing has changed for a few conversions' time.
        QElapsedTimer quiet;
        quiet.start();
        for (int seen = outputChanges; quiet.elapsed() < 3 * oneRun + 200;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (outputChanges != seen) {
                seen = outputChanges;
                quiet.restart();
            }
        }
        const qint64 settled = std::max<qint64>(0, lastChange - lastKey);
        state.SetIterationTime(static_cast<double>(settled) / 1000.0);
        state.counters["one_run_ms"] = static_cast<double>(oneRun);
        state.counters["settled_per_run"] = static_cast<double>(settled) / static_cast<double>(std::max<qint64>(1, oneRun));
        // The output pane changes once a run.
        state.counters["runs"] = outputChanges - changesBefore;
    }
}

BENCHMARK(BM_TypingBurstWithAuto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_ShowOutputFloor)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ConversionRunMixed)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One line of 1,000,000 characters, with spaces (words) or without.
constexpr int LongLineCharacters = 1'000'000;

QString writeLongLineFile(const QTemporaryDir& dir, bool words)
{
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray line;
    line.reserve(LongLineCharacters);
    while (line.size() < LongLineCharacters)
        line += words ? "going " : "goinggoing";
    line.truncate(LongLineCharacters);
    file.write(line);
    return path;
}

struct LongLineFixture
{
    explicit LongLineFixture(bool words)
        : path(writeLongLineFile(dir, words))
    {
        form.showCentredOnDesktop();
        form.LeetText->setChecked(true);
        form.BackwardsText->setChecked(true);
        TFileDialog::setAnswerer([this](const TFileDialog&) { return std::optional<QString>(path); });
        QApplication::processEvents();
    }
    ~LongLineFixture() { TFileDialog::setAnswerer({}); }
    QTemporaryDir dir;
    QString path;
    ShownForm form;
};

void BM_LongLineLoad(benchmark::State& state)
{
    LongLineFixture fixture(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        fixture.form.SourceMemo->clearLines();
        state.ResumeTiming();
        fixture.form.FlatSpeedButton4Click();
        fixture.form.SourceMemo->viewport()->repaint();
    }
}

void BM_LongLineConvert(benchmark::State& state)
{
    LongLineFixture fixture(state.range(0) != 0);
    fixture.form.FlatSpeedButton4Click();
    for (auto _ : state) {
        convertAfresh(fixture.form);
        paintOutput(fixture.form);
    }
}

void BM_LongLineSave(benchmark::State& state)
{
    LongLineFixture fixture(state.range(0) != 0);
    fixture.form.FlatSpeedButton4Click();
    fixture.form.FlatSpeedButton1Click();
    const QString saved = fixture.dir.filePath(QStringLiteral("saved.txt"));
    TFileDialog::setAnswerer([&saved](const TFileDialog&) { return std::optional<QString>(saved); });
    for (auto _ : state)
        fixture.form.FlatSpeedButton5Click();
}

// A caret move to the far end of the line, a character typed there and a
// move back to the start, each painted: what the user waits for. Each
// action's own time is a counter, in milliseconds.
void BM_LongLineCaretAndKey(benchmark::State& state)
{
    LongLineFixture fixture(state.range(0) != 0);
    fixture.form.FlatSpeedButton4Click();
    TFlatMemo* input = fixture.form.SourceMemo;
    input->setFocus();
    const struct
    {
        const char* name;
        Qt::Key key;
        QString text;
    } actions[] = {{"end_ms", Qt::Key_End, {}}, {"key_ms", Qt::Key_X, QStringLiteral("x")}, {"home_ms", Qt::Key_Home, {}}};
    for (auto _ : state) {
        for (const auto& action : actions) {
            QElapsedTimer answer;
            answer.start();
            QKeyEvent press(QEvent::KeyPress, action.key, Qt::NoModifier, action.text);
            QApplication::sendEvent(input, &press);
            input->viewport()->repaint();
            state.counters[action.name] = static_cast<double>(answer.nsecsElapsed()) / 1e6;
        }
    }
}

BENCHMARK(BM_LongLineLoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LongLineConvert)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LongLineSave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LongLineCaretAndKey)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_LoadTenMiB)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadTenMiBWithAuto)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ConvertTenMiB)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeWithAuto)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ConversionRun)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AppendOneLineAtATime)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
