-- Chords as semitone offsets from their root, for the machines that include
-- this file with Include("Helpers/Chords.lua").

Chords = {
    { 0, 4, 7 },   -- major
    { 0, 3, 7 },   -- minor
    { 0, 3, 8 },   -- diminished
}

ChordNames = { "Major", "Minor", "Diminished" }

-- The pitch of the chord note at index (1 to 3) of the chord built on root.
function MajorChordPitchOfNote(root, index)
    return root + Chords[1][index]
end

function MinorChordPitchOfNote(root, index)
    return root + Chords[2][index]
end

function DiminishedChordPitchOfNote(root, index)
    return root + Chords[3][index]
end
