-- Lowest note in bassrange
-- Plays only the lowest of the notes held at or below Highest.

Highest = 100         -- notes above this pitch are ignored
CurrentLowest = 999   -- the note playing now; 999 when none is

function OnStart(info)
    info.description = "Autobass - play lowest note only"
    info.link = "https://vennor.example/midi-machines"
    Knob("Highest", 0, 38, 100, 1)
end

function OnNote(channel, pitch, velocity)
    if pitch > Highest then
        return
    end
    if velocity > 0 then
        if pitch < CurrentLowest then
            Note(channel, CurrentLowest, 0)
            CurrentLowest = pitch
            Note(channel, pitch, velocity)
        end
    elseif pitch == CurrentLowest then
        CurrentLowest = 999
        Note(channel, pitch, 0)
    end
end
