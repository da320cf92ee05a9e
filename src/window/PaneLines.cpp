#include "PaneLines.h"

#include "flat/TFlatMemo.h"

#include <QTextBlock>
#include <QTextDocument>

PaneLines::PaneLines(const TFlatMemo& pane)
    : m_pane(pane)
{
    connect(pane.document(), &QTextDocument::contentsChange, this, &LineSource::changed);
}

int PaneLines::lineCount() const
{
    return m_pane.lineCount();
}

int PaneLines::length() const
{
    return m_pane.document()->characterCount() - 1;
}

QString PaneLines::text() const
{
    return m_pane.text();
}

QString PaneLines::text(int start, int end) const
{
    return m_pane.text(start, end);
}

int PaneLines::lineStart(int line) const
{
    return m_pane.document()->findBlockByNumber(line).position();
}

int PaneLines::lineAt(int position) const
{
    const QTextBlock line = m_pane.document()->findBlock(position);
    return line.isValid() ? line.blockNumber() : m_pane.document()->blockCount() - 1;
}
