#pragma once

#include <QList>
#include <QString>

// One replacement in a text, as the history keeps it: at `position`,
// `length` units now stand in the text where `swapped` stood. Undoing it
// swaps the two again, as does redoing it, so only the side that is out of
// the text is kept: a large text put in place costs the history nothing
// beyond the text it replaced.
struct TextEdit
{
    int position = 0;
    int length = 0;
    QString swapped;
};

// Whether an edit may join the step before it: typing and deleting one
// character after another undo as one step, as in every editor.
enum class Merge
{
    Never,
    Typing,
};

// The steps the user can undo and redo. A step is one or more edits made
// as one (a key press, a paste, a replaced text); undoing it takes them
// back last first.
class EditHistory
{
public:
    using Step = QList<TextEdit>;

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }

    // Adds `edit` to the step under way, or as a step of its own, saying
    // whether it put or took away a line break; what could have been
    // redone is gone.
    void record(TextEdit edit, Merge merge, bool holdsLineBreak);
    // Edits recorded from here until endStep() are one step.
    void beginStep();
    void endStep();
    // The next edit starts a step of its own, even a typed one (the caret
    // moved, say).
    void seal() { m_mergeable = false; }
    void clear();

    // The step to undo, or to redo, for the text to swap its edits; the
    // history then stands before, or after, it.
    Step& takeUndo();
    Step& takeRedo();

private:
    bool mergeWithLast(const TextEdit& edit);

    QList<Step> m_steps;
    qsizetype m_done = 0; // the steps before this one are done
    int m_stepDepth = 0;
    bool m_stepOpen = false; // the last step takes the edits of beginStep()
    bool m_mergeable = false; // the last step is one typed edit
};
