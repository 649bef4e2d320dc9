#pragma once

#include <memory>
#include <vector>

namespace corvane
{
/** An undoable change to a song. */
class Command
{
public:
    virtual ~Command() = default;

    /** Makes the change; false leaves everything as it was. */
    virtual bool perform() = 0;

    /** Reverts a performed change; false when it cannot. */
    virtual bool undo() = 0;
};

/** The performed commands of a song, newest last. Message thread only. */
class UndoStack
{
public:
    virtual ~UndoStack() = default;

    /** Performs the command and keeps it when that succeeds. */
    bool perform (std::unique_ptr<Command> command);

    /** Reverts and drops the newest command; false when there is none or it
        cannot be reverted (it is then kept). */
    bool undo();

    /** The newest command, or null. */
    Command* getLastCommand() const noexcept { return commands.empty() ? nullptr : commands.back().get(); }

    /** Drops the newest command without reverting it. */
    void dropLastCommand();

    int getNumCommands() const noexcept { return static_cast<int> (commands.size()); }

private:
    std::vector<std::unique_ptr<Command>> commands;
};
} // namespace corvane
