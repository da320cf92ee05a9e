/*
 * Answers from the pane or its buffer at each call, keeping no copy, so that what is read is the
 * pane's present text.
 */
#include "PaneLines.h"

#include "flat/TFlatMemo.h"

// Only a reference is held: the pane must outlive its reader.
PaneLines::PaneLines(const TFlatMemo& pane)
    : m_pane(pane)
{
    connect(&pane, &TextPane::contentsChange, this, &LineSource::changed);
}

int PaneLines::lineCount() const
{
    return m_pane.lineCount();
}

int PaneLines::length() const
{
    return m_pane.buffer().length();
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
    return m_pane.buffer().lineStart(line);
}

int PaneLines::lineAt(int position) const
{
    return m_pane.buffer().lineAt(position);
}
