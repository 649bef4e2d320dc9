/*
 * Keeps performed commands newest last: a command joins only when its perform succeeds and leaves
 * on undo only when its undo succeeds, while dropLastCommand removes one without reverting it.
 */
#include "Song/UndoStack.h"

namespace corvane
{
bool UndoStack::perform (std::unique_ptr<Command> command)
{
    if (command == nullptr || ! command->perform())
        return false;

    commands.push_back (std::move (command));
    return true;
}

bool UndoStack::undo()
{
    if (commands.empty() || ! commands.back()->undo())
        return false;

    commands.pop_back();
    return true;
}

void UndoStack::dropLastCommand()
{
    if (! commands.empty())
        commands.pop_back();
}
} // namespace corvane
