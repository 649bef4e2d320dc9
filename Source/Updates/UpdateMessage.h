#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** One finding of an update check. The kind of a message is its class;
    receivers tell them apart with dynamic_cast. Messages do not change once
    posted and are reference counted with atomic counts, so the checking
    thread and the message thread may hold the same one.
*/
class UpdateMessage : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<UpdateMessage>;
    using List = juce::ReferenceCountedArray<UpdateMessage>;

    ~UpdateMessage() override = default;
};

/** The check could not be completed; `text` says why. */
class UpdateCheckerFailedMessage : public UpdateMessage
{
public:
    explicit UpdateCheckerFailedMessage (const juce::String& t) : text (t) {}
    const juce::String text;
};

/** The installed version is the newest one offered. */
class UpdateCheckerLatestMessage : public UpdateMessage
{
};

/** A newer version is offered. */
class UpdateCheckerNewVersionMessage : public UpdateMessage
{
public:
    UpdateCheckerNewVersionMessage (const juce::String& s, const juce::String& v, const juce::StringArray& news)
        : server (s), version (v), whatsNew (news)
    {
    }
    const juce::String server;
    const juce::String version;
    const juce::StringArray whatsNew;
};

/** A sample bank that can be downloaded. */
class UpdateCheckerSampleBankMessage : public UpdateMessage
{
public:
    UpdateCheckerSampleBankMessage (const juce::String& s, const juce::String& n, const juce::String& f,
                                    const juce::String& v, const juce::String& d, const juce::String& c)
        : server (s), name (n), format (f), version (v), download (d), copyright (c)
    {
    }
    const juce::String server;
    const juce::String name;
    const juce::String format;
    const juce::String version;
    const juce::String download;
    const juce::String copyright;
};

/** The text the program keeps as its "instruments" setting. */
class UpdateCheckerBlacklistMessage : public UpdateMessage
{
public:
    explicit UpdateCheckerBlacklistMessage (const juce::String& t) : text (t) {}
    const juce::String text;
};

/** Who takes the messages of a finished check (the main component).
    Message thread. */
class UpdateMessageReceiver
{
public:
    virtual ~UpdateMessageReceiver() = default;

    /** All messages of one check, in the order they were found. */
    virtual void handleUpdateMessages (const UpdateMessage::List& messages) = 0;
};
} // namespace corvane
