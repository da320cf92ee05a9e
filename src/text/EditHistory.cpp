/*
 * Keeps the steps of undo and redo in one list, where the first m_done are done and the rest can
 * be redone. Recording drops the latter, then joins the edit to the open step, merges it into the
 * last typed one or starts a new step.
 */
#include "EditHistory.h"

namespace {

bool insertsOnly(const TextEdit& edit)
{
    return edit.swapped.isEmpty() && edit.length > 0;
}

bool removesOnly(const TextEdit& edit)
{
    return edit.length == 0 && !edit.swapped.isEmpty();
}

} // namespace

void EditHistory::record(TextEdit edit, Merge merge, bool holdsLineBreak)
{
    m_steps.resize(m_done);
    if (m_stepOpen && !m_steps.isEmpty()) {
        m_steps.last().append(std::move(edit));
        return;
    }
    // A typed line break starts a step of its own, as each line typed
    // undoes on its own.
    const bool typed = merge == Merge::Typing && !holdsLineBreak;
    if (typed && m_mergeable && mergeWithLast(edit))
        return;
    m_steps.append(Step{std::move(edit)});
    m_done = m_steps.size();
    // The first edit opens the step, so a beginStep and endStep pair without edits adds nothing to
    // undo.
    m_stepOpen = m_stepDepth > 0;
    m_mergeable = typed && !m_stepOpen;
}

bool EditHistory::mergeWithLast(const TextEdit& edit)
{
    TextEdit& last = m_steps.last().last();
    if (insertsOnly(last) && insertsOnly(edit) && last.position + last.length == edit.position) {
        last.length += edit.length;
        return true;
    }
    if (removesOnly(last) && removesOnly(edit)) {
        // With "abc", taking c at 2 and then b at 1 gives 1 + 1 == 2, so "bc" at 1 is kept.
        if (edit.position + edit.swapped.size() == last.position) { // Backspace
            last.position = edit.position;
            last.swapped.prepend(edit.swapped);
            return true;
        }
        if (edit.position == last.position) { // Delete
            last.swapped += edit.swapped;
            return true;
        }
    }
    return false;
}

void EditHistory::beginStep()
{
    ++m_stepDepth;
}

void EditHistory::endStep()
{
    if (--m_stepDepth == 0) {
        m_stepOpen = false;
        // Typing after a step does not merge back across its end.
        m_mergeable = false;
    }
}

void EditHistory::clear()
{
    m_steps.clear();
    m_done = 0;
    m_stepOpen = false;
    m_mergeable = false;
}

EditHistory::Step& EditHistory::takeUndo()
{
    Q_ASSERT(canUndo());
    m_mergeable = false;
    return m_steps[--m_done];
}

EditHistory::Step& EditHistory::takeRedo()
{
    Q_ASSERT(canRedo());
    m_mergeable = false;
    return m_steps[m_done++];
}
