-- Fixed Velocity
-- Plays every note at one velocity, however hard it was played.

velocity = 1

function OnStart(info)
    info.description = "Fix any note into a solid velocity"
    info.link = "https://vennor.example/midi-machines"
    Knob("velocity", 0, 1, 127, 1)
end

function OnNote(channel, pitch, played)
    if played > 0 then
        Note(channel, pitch, velocity)
    else
        Note(channel, pitch, 0)
    end
end
