-- Harmonizer
-- Turns single notes into the chords of a major key: major chords on the
-- first, fourth and fifth degree, minor chords on the second, third and
-- sixth, a diminished chord on the seventh. Notes outside the key stay alone.

Include("Helpers/Scales.lua")
Include("Helpers/Chords.lua")

major_key = 1   -- 1 = C, 2 = C#, ... 12 = B

function OnStart(info)
    info.description = "This example machine will create chord harmonies from single notes in a given major key"
    info.link = "https://vennor.example/midi-machines"
    List("major_key", 0, "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B")
end

-- The position of the pitch in the major scale of the key, 0 when it is not in it.
-- The scale ends with the octave, so the root matches its first step.
function DegreeOf(pitch)
    local steps = Scales[1]
    for i = 1, #steps do
        if pitch % 12 == (steps[i] + major_key - 1) % 12 then
            return i
        end
    end
    return 0
end

function OnNote(channel, pitch, velocity)
    Note(channel, pitch, velocity)
    local degree = DegreeOf(pitch)
    local chord = nil
    if degree == 1 or degree == 4 or degree == 5 then
        chord = MajorChordPitchOfNote
    elseif degree == 2 or degree == 3 or degree == 6 then
        chord = MinorChordPitchOfNote
    elseif degree == 7 then
        chord = DiminishedChordPitchOfNote
    end
    if chord ~= nil then
        Note(channel, chord(pitch, 2), velocity)
        Note(channel, chord(pitch, 3), velocity)
    end
end
