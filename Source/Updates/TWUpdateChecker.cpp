#include "Updates/TWUpdateChecker.h"

namespace corvane
{
TWUpdateChecker::TWUpdateChecker (UpdateCheckerThread* thread, UpdateMessageReceiver* receiver, TarnwickInterface* controller)
    : checkerThread (thread), messageReceiver (receiver), owner (controller)
{
}

void TWUpdateChecker::checkForUpdates() { userRequested = false; }
} // namespace corvane
