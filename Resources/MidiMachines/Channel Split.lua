-- Channel Split
-- Low notes go to one MIDI channel and high notes to another, so two
-- instruments can be played at once.

lows_channel = 1
highs_channel = 2
split_pitch = 50   -- the lowest pitch that counts as high

function OnStart(info)
    info.description = "Redirect all MIDI output to a given MIDI channel. Play two instruments at once on low and high strings."
    info.link = "https://vennor.example/midi-machines"
    Knob("split_pitch", 0, 40, 64, 1)
    Knob("lows_channel", 0, 1, 16, 1)
    Knob("highs_channel", 0, 1, 16, 1)
end

function ChannelOf(pitch)
    if pitch < split_pitch then
        return lows_channel
    end
    return highs_channel
end

function OnNote(channel, pitch, velocity)
    Note(ChannelOf(pitch), pitch, velocity)
end

function OnBend(channel, pitch, bend)
    Bend(ChannelOf(pitch), pitch, bend)
end

function OnAfterTouch(channel, pitch, value)
    AfterTouch(ChannelOf(pitch), pitch, value)
end
