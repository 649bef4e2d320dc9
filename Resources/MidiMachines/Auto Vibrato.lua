-- Auto Vibrato
-- Bends every sounding note up and down around its pitch.

freq = 4     -- wobbles per second
cents = 20   -- depth in cents

function OnStart(info)
    info.description = "This example machine will create an auto-vibrato effect"
    info.link = "https://vennor.example/midi-machines"
    Knob("cents", 0, 0, 200, 5)
    Knob("freq", 0, 0, 10)
end

function OnFrame(notes, frame)
    for i, note in ipairs(notes) do
        local wobble = math.sin(note.duration / 1000 * freq * 2 * math.pi)
        Bend(note.channel, note.pitch, wobble * cents / 100)
    end
end
