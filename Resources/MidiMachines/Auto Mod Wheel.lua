-- Auto Mod Wheel
-- Sends a controller that swings around its middle while a note sounds,
-- as if a hand kept moving the mod wheel.

cc = 1        -- the controller number to send
freq = 4      -- swings per second
amount = 20   -- depth in percent of the full range

function OnStart(info)
    info.description = "This example machine will act as it was constantly moving the mod wheel on a MIDI controller for any given CC value"
    info.link = "https://vennor.example/midi-machines"
    Knob("cc", 0, 0, 127, 1)
    Knob("amount", 1, 0, 100, 5)
    Knob("freq", 1, 0, 10)
end

function OnFrame(notes, frame)
    for i, note in ipairs(notes) do
        local swing = math.sin(note.duration / 1000 * freq * 2 * math.pi)
        Control(note.channel, cc, 63 + 64 * swing * amount / 100)
    end
end
