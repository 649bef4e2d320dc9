-- Machine Gun
-- Restarts every held note at a steady tempo.

bpm = 720     -- restarts per minute
decay = 1.0   -- each restart's velocity relative to the one before

function OnStart(info)
    info.description = "This example machine will fire notes at a specified tempo and velocity decay"
    info.link = "https://vennor.example/midi-machines"
    Knob("bpm", 0, 10, 1000, 10)
    Knob("decay", 0, 0.5, 1.0, 0.01)
end

function OnFrame(notes, frame)
    local maxDuration = 60000 / bpm
    for i, note in ipairs(notes) do
        if note.duration > maxDuration then
            Note(1, note.pitch, 0)
            Note(1, note.pitch, note.velocity * decay)
        end
    end
end
