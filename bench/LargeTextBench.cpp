// The window with the largest texts it takes, on Qt's offscreen platform:
// - From File of 64 MiB of ordinary lines, and of 10,000,000 lines of one
//   character, from the click to the text painted, with the memory it took;
// - 64 MiB converted with all three options, from the click to the output
//   painted, and the output's showing alone, with the memory of the window
//   holding both;
// - one key typed at the end of 20 MiB with Auto-Zibbly ticked, without and
//   with ZibblyCase: until the input pane is first painted with the typed
//   character, and until the output has changed and is painted.

#include "LargeTexts.h"
#include "ResidentMemory.h"
#include "ShownForm.h"
#include "WindowBenchmarks.h"
#include "flat/TFlatMemo.h"
#include "platform/TFileDialog.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr qint64 LargestFileBytes = qint64(64) << 20;
constexpr int ManyLines = 10'000'000;
constexpr qint64 TypingFileBytes = qint64(20) << 20;

enum class FileKind
{
    OrdinaryLines,
    OneCharacterLines,
};

QString writeFile(const QTemporaryDir& dir, FileKind kind, qint64 bytes)
{
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(kind == FileKind::OneCharacterLines ? oneCharacterLines(ManyLines) : ordinaryText(bytes));
    return path;
}

// A shown window whose From File answers with `path`.
struct LoadingWindow
{
    explicit LoadingWindow(const QString& path)
    {
        form->showCentredOnDesktop();
        TFileDialog::setAnswerer([path](const TFileDialog&) { return std::optional<QString>(path); });
    }
    ~LoadingWindow() { TFileDialog::setAnswerer({}); }
    void load()
    {
        form->FlatSpeedButton4Click();
        form->SourceMemo->viewport()->repaint();
    }
    std::unique_ptr<ShownForm> form = std::make_unique<ShownForm>();
};

void BM_FromFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto kind = static_cast<FileKind>(state.range(0));
    const QString path = writeFile(dir, kind, LargestFileBytes);
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<LoadingWindow>(path);
        const qint64 before = residentBytes();
        state.ResumeTiming();
        window->load();
        state.PauseTiming();
        state.counters["MB"] = double(residentBytes() - before) / 1e6;
        window.reset();
        state.ResumeTiming();
    }
}

void BM_ConvertLargest(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, FileKind::OrdinaryLines, LargestFileBytes);
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<LoadingWindow>(path);
        const qint64 before = residentBytes();
        window->load();
        ShownForm& form = *window->form;
        for (QCheckBox* option : {form.ZibblyCase, form.LeetText, form.BackwardsText})
            option->setChecked(true);
        state.ResumeTiming();
        form.FlatSpeedButton1Click();
        form.ResultMemo->viewport()->repaint();
        state.PauseTiming();
        state.counters["MB"] = double(residentBytes() - before) / 1e6;
        // The output shown alone, from its UTF-8 text.
        const QByteArray output = form.ResultMemo->text().toUtf8();
        QElapsedTimer showing;
        showing.start();
        form.ResultMemo->showText(output);
        form.ResultMemo->viewport()->repaint();
        state.counters["show_ms"] = double(showing.nsecsElapsed()) / 1e6;
        window.reset();
        state.ResumeTiming();
    }
}

// Notes when a widget has first been painted after start(): the filter has
// the widget paint, then reads the clock.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget* widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    void start()
    {
        m_painted = false;
        m_clock.start();
    }
    double milliseconds() const { return m_milliseconds; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_painted)
            return false;
        m_painted = true;
        m_widget->removeEventFilter(this);
        QApplication::sendEvent(m_widget, event);
        m_widget->installEventFilter(this);
        m_milliseconds = double(m_clock.nsecsElapsed()) / 1e6;
        return true;
    }

private:
    QWidget* m_widget;
    QElapsedTimer m_clock;
    bool m_painted = false;
    double m_milliseconds = 0;
};

void BM_KeyWithAuto(benchmark::State& state)
{
    QTemporaryDir dir;
    LoadingWindow window(writeFile(dir, FileKind::OrdinaryLines, TypingFileBytes));
    window.load();
    ShownForm& form = *window.form;
    const bool zibblyCase = state.range(0) != 0;
    form.ZibblyCase->setChecked(zibblyCase);
    form.LeetText->setChecked(!zibblyCase);
    form.BackwardsText->setChecked(!zibblyCase);
    form.Auto->setChecked(true);
    form.SourceMemo->setFocus();
    form.SourceMemo->moveCaret(QTextCursor::End);
    QApplication::processEvents();
    FirstPaint inputPainted(form.SourceMemo->viewport());
    for (auto _ : state) {
        const int revision = form.ResultMemo->buffer().revision();
        QElapsedTimer typing;
        typing.start();
        inputPainted.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(form.SourceMemo, &press);
        form.SourceMemo->viewport()->repaint(); // if the window painted nothing meanwhile
        state.counters["char_ms"] = inputPainted.milliseconds();
        while (form.ResultMemo->buffer().revision() == revision)
            QApplication::processEvents();
        form.ResultMemo->viewport()->repaint();
        state.counters["output_ms"] = double(typing.nsecsElapsed()) / 1e6;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(form.SourceMemo, &release);
    }
}

} // namespace

BENCHMARK(BM_FromFile)->Arg(int(FileKind::OrdinaryLines))->Arg(int(FileKind::OneCharacterLines))
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ConvertLargest)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeyWithAuto)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
