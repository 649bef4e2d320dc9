-- Channel Select
-- Sends everything played on one MIDI channel.

new_channel = 2

function OnStart(info)
    info.description = "Redirect all MIDI output to a given MIDI channel."
    info.link = "https://vennor.example/midi-machines"
    Knob("new_channel", 0, 1, 16, 1)
end

function OnNote(channel, pitch, velocity)
    Note(new_channel, pitch, velocity)
end

function OnBend(channel, pitch, bend)
    Bend(new_channel, pitch, bend)
end

function OnControl(channel, controller, value)
    Control(new_channel, controller, value)
end
