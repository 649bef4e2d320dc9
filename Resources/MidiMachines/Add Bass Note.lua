-- Add Bass Note
-- Plays every note together with the note an octave below it.

velocity_multiplier = 0.5   -- the lower note's velocity relative to the played one

function OnStart(info)
    info.description = "This example machine will add a note one octave lower for any played note."
    info.link = "https://vennor.example/midi-machines"
    Knob("velocity_multiplier", 0, 0, 2, 0.01)
end

function OnNote(channel, pitch, velocity)
    Note(1, pitch, velocity)
    Note(1, pitch - 12, velocity * velocity_multiplier)
end
