#pragma once

#include "LineSource.h"
#include "LineTransformer.h"

#include <QMetaObject>
#include <QString>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

// One conversion of the input's lines into the output text, a stretch of
// lines at a time. Each stretch reads its lines from the source as they are
// when the run comes to them, so the run may pause between stretches while
// the user types on: a change to a line already converted winds the run back
// to that line, and a change further on costs nothing. A run that is done
// goes on following the source, so that it can go on after the next change
// from the line that changed.
class ConversionRun
{
public:
    using Clock = std::chrono::steady_clock;
    // Called with each multiple of 5 percent of the lines the run passes.
    using ProgressShown = std::function<void(int percent)>;

    ConversionRun(const LineSource& input, quorbit::LineTransformer& transformer,
                  const quorbit::ConvertOptions& options, ProgressShown showProgress);
    ~ConversionRun();
    ConversionRun(const ConversionRun&) = delete;
    ConversionRun& operator=(const ConversionRun&) = delete;

    // Converts stretches of lines until every line is converted, and then
    // returns true, or until `deadline` has passed at the end of a stretch.
    bool convertUntil(Clock::time_point deadline);

    // Every line converted so far, each ended by a line feed.
    const std::string& output() const { return m_output; }
    const quorbit::ConvertOptions& options() const { return m_options; }

    // What changed since the output was last shown: from the first line
    // converted since, and the output from that line on.
    int firstChangedLine() const { return m_firstChangedLine; }
    std::string_view changedOutput() const { return std::string_view(m_output).substr(m_firstChangedByte); }
    // The output pane's revision once it showed this output; -1 before.
    int shownAt() const { return m_shownAt; }
    void setShownAt(int revision);

private:
    void convertStretch(int lineCount);
    void passLine(int lineCount);
    void inputChangedFrom(int line);
    void noteChangeFrom(int line);
    void patchText(int position, int removed, int added);
    std::size_t startOfLine(int line) const;

    const LineSource& m_input;
    quorbit::LineTransformer& m_transformer;
    quorbit::ConvertOptions m_options;
    ProgressShown m_showProgress;
    QMetaObject::Connection m_inputChanges;
    QString m_text;
    bool m_textChanged = true;
    std::string m_output;
    int m_linesDone = 0;
    int m_lastShown = 0;
    int m_firstChangedLine = 0;
    std::size_t m_firstChangedByte = 0;
    int m_shownAt = -1;
};
