#include "Engine/Music/Track.h"

namespace corvane
{
Track::Track() : settings { 0, 0, 25, 127, 64, 0, 0, 0, 0 } {}

const TrackEvent* Track::getEvent (int index) const
{
    if (index < 0 || index >= getNumEvents())
        return nullptr;
    return &events[static_cast<std::size_t> (index)];
}

bool Track::scanForEvent (int index, int position, bool bars, bool beats, bool held) const
{
    const auto& e = events[static_cast<std::size_t> (index)];
    if (e.position < position)
        return false;
    return (bars && e.kind == 1) || (beats && e.kind == 0) || (held && e.kind == 2);
}

int Track::findEventAtOrAfter (int position, int first, int last, bool bars, bool beats, bool held) const
{
    if (first < 0 || last >= getNumEvents() || first > last)
        return -1;

    // Events are sorted, so a range that ends before the position holds no match.
    if (events[static_cast<std::size_t> (last)].position < position)
        return -1;

    if (last - first > 10)
    {
        const int mid = first + (last - first) / 2;
        const int left = findEventAtOrAfter (position, first, mid - 1, bars, beats, held);
        if (left >= 0)
            return left;
        return findEventAtOrAfter (position, mid, last, bars, beats, held);
    }

    for (int i = first; i <= last; ++i)
        if (scanForEvent (i, position, bars, beats, held))
            return i;
    return -1;
}

int Track::settingIndexForChangeType (int changeType)
{
    static constexpr int indices[] = { 3, 4, 6, 5, 7, 8 };
    if (changeType < 0 || changeType > 5)
        return -1;
    return indices[changeType];
}

void Track::applySettingChange (int changeType, int value)
{
    const int index = settingIndexForChangeType (changeType);
    if (index >= 0)
        settings[static_cast<std::size_t> (index)] = static_cast<std::int16_t> (static_cast<std::uint16_t> (value));
}
} // namespace corvane
