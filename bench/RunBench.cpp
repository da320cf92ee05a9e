// The conversion run over 16,000 lines (about 1 MiB), from the click to the
// output complete and painted, against appending the converted lines to
// the output pane one at a time. Runs on Qt's offscreen platform.

#include "ZibblyUnit.h"
#include "platform/TApplication.h"

#include <benchmark/benchmark.h>

#include <QTextBlock>

namespace {

constexpr int InputLines = 16'000;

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
    TForm1 form;
};

void paintOutput(TForm1& form)
{
    form.ResultMemo->viewport()->repaint();
}

void BM_ConversionRun(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        fixture.form.FlatSpeedButton1Click();
        paintOutput(fixture.form);
    }
    state.SetBytesProcessed(state.iterations() * fixture.form.SourceMemo->toPlainText().toUtf8().size());
}

// The reference: every converted line appended to the pane on its own.
void BM_AppendOneLineAtATime(benchmark::State& state)
{
    Fixture fixture;
    TForm1& form = fixture.form;
    for (auto _ : state) {
        form.ResultMemo->clearLines();
        for (QTextBlock block = form.SourceMemo->document()->begin(); block.isValid() && block.length() > 1;
             block = block.next())
            form.ResultMemo->appendPlainText(form.ProcessLine(block.text()));
        paintOutput(form);
    }
}

BENCHMARK(BM_ConversionRun)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AppendOneLineAtATime)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
