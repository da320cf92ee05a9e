#pragma once

#include "run/LineSource.h"

class TFlatMemo;

// The input pane as a conversion run reads it: its lines, its text and
// the changes its document tells of.
class PaneLines : public LineSource
{
    Q_OBJECT

public:
    explicit PaneLines(const TFlatMemo& pane);

    int lineCount() const override;
    int length() const override;
    QString text() const override;
    QString text(int start, int end) const override;
    int lineStart(int line) const override;
    int lineAt(int position) const override;

private:
    const TFlatMemo& m_pane;
};
