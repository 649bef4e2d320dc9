-- Scales as semitone steps from their root, each ending with the octave, for
-- the machines that include this file with Include("Helpers/Scales.lua").

Scales = {
    { 0, 2, 4, 5, 7, 9, 11, 12 },
    { 0, 2, 3, 5, 7, 8, 10, 12 },
    { 0, 2, 3, 5, 7, 8, 11, 12 },
    { 0, 2, 3, 5, 7, 9, 11, 12 },
    { 0, 2, 3, 5, 7, 9, 10, 12 },
    { 0, 2, 3, 5, 6, 8, 10, 12 },
    { 0, 2, 3, 5, 6, 8, 9, 11, 12 },
    { 0, 3, 4, 7, 8, 11, 12 },
    { 0, 1, 3, 4, 5, 6, 8, 10, 12 },
    { 0, 1, 3, 4, 5, 7, 8, 10, 12 },
    { 0, 2, 4, 5, 7, 9, 10, 12 },
    { 0, 2, 4, 6, 7, 9, 11, 12 },
    { 0, 2, 4, 6, 7, 8, 10, 12 },
    { 0, 2, 4, 6, 8, 9, 10, 12 },
    { 0, 2, 4, 6, 7, 9, 10, 12 },
    { 0, 3, 5, 6, 7, 10, 12 },
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 },
}

ScaleNames = {
    "Major", "Minor", "Harmonic Minor", "Melodic Minor", "Dorian", "Locrian",
    "Diminished", "Augmented", "Spanish", "Flamenco", "Mixolydian", "Lydian",
    "Lydian Minor", "Lydian Augmented", "Lydian Dominant", "Blues", "Chromatic",
}
