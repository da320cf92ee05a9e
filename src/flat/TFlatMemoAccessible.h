#pragma once

#include <QAccessibleWidget>

#include <utility>

class TFlatMemo;

// A text pane as a screen reader sees it: editable text (read-only for the
// output pane), multi-line, whose every offset (character count, caret,
// selections, ranges, and the offsets of the events that tell of changes)
// counts characters (code points), as AT-SPI does, where Qt counts UTF-16
// units: an emoji is one character.
class TFlatMemoAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
    explicit TFlatMemoAccessible(QWidget* widget);

    // Has the events that tell screen readers of a pane's text and caret
    // count characters too; installed once, with the panes' factory.
    static void tellEventsInCharacters();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text textType) const override;

    // QAccessibleTextInterface, in characters.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface, in characters.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    TFlatMemo* memo() const;
    // Between characters and the text's positions (UTF-16 units).
    int positionOf(int offset) const;
    int offsetOf(int position) const;
    // The unit of text of `boundaryType` around the text position
    // `position`, as text positions.
    std::pair<int, int> unitAround(int position, QAccessible::TextBoundaryType boundaryType) const;
    // The text of a unit, its offsets in characters written out.
    QString unitText(std::pair<int, int> unit, int* startOffset, int* endOffset) const;
    // Selects from one character offset to another, the caret at the second.
    void select(int startOffset, int endOffset);
};
