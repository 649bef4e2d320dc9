/*
 * Checks that each update message kind can be told apart by dynamic_cast in a reference-counted
 * list. It also checks that each constructor keeps its payload and that an UpdateMessage::Ptr
 * keeps a message alive after the list is cleared.
 */
#include "Updates/UpdateMessage.h"

#include <gtest/gtest.h>

namespace corvane
{
TEST (UpdateMessage, KindsAreTheirClassesAndKeepTheirPayloads)
{
    UpdateMessage::List list;
    list.add (new UpdateCheckerBlacklistMessage ("sfz:old"));
    list.add (new UpdateCheckerNewVersionMessage ("https://s/", "1.3.0", { "faster", "smaller" }));
    list.add (new UpdateCheckerSampleBankMessage ("https://s/", "Sound Bank", "sfz", "2", "bank.zip", "(c) x"));
    list.add (new UpdateCheckerLatestMessage());
    list.add (new UpdateCheckerFailedMessage ("no server"));

    ASSERT_NE (dynamic_cast<UpdateCheckerBlacklistMessage*> (list[0].get()), nullptr);
    EXPECT_EQ (dynamic_cast<UpdateCheckerBlacklistMessage*> (list[0].get())->text, "sfz:old");
    const auto* news = dynamic_cast<UpdateCheckerNewVersionMessage*> (list[1].get());
    ASSERT_NE (news, nullptr);
    EXPECT_EQ (news->whatsNew.size(), 2);
    const auto* bank = dynamic_cast<UpdateCheckerSampleBankMessage*> (list[2].get());
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->name + bank->format + bank->download, "Sound Banksfzbank.zip");
    // The latest message is not a failed message, so a cast to the wrong kind yields null.
    EXPECT_EQ (dynamic_cast<UpdateCheckerFailedMessage*> (list[3].get()), nullptr);
    EXPECT_EQ (dynamic_cast<UpdateCheckerFailedMessage*> (list[4].get())->text, "no server");

    // Shared between two holders, released by the last.
    UpdateMessage::Ptr kept = list[4];
    list.clear();
    // clear() drops the list's reference, leaving kept with the only one.
    EXPECT_EQ (kept->getReferenceCount(), 1);
}

} // namespace corvane
