-- Scale Filter
-- Lets through only the notes of one scale.

Include("Helpers/Scales.lua")

scale = 1   -- the scale's number in Helpers/Scales.lua
root = 1    -- 1 = C, 2 = C#, ... 12 = B

function OnStart(info)
    info.description = "This example machine will filter out any note not in a given scale"
    info.link = "https://vennor.example/midi-machines"
    List("root", 0, "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B")
    List("scale", 0, table.unpack(ScaleNames))
end

function InScale(pitch)
    local steps = Scales[scale]
    if steps == nil then
        return false
    end
    for i = 1, #steps do
        if pitch % 12 == (steps[i] + root - 1) % 12 then
            return true
        end
    end
    return false
end

function OnNote(channel, pitch, velocity)
    if InScale(pitch) then
        Note(channel, pitch, velocity)
    end
end
