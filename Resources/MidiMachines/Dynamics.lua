-- Dynamics
-- Sends the loudness and the brightness of the playing as two controllers.

loudness_cc = 7
loudness_amount = 1.0
loudness_inverse = 1     -- 1: normal, 2: inverted
brightness_cc = 1
brightness_amount = 1.0
brightness_inverse = 1   -- 1: normal, 2: inverted

function OnStart(info)
    info.description = "This example machine will send out control change streams to respond to brightness and loudness dynamics."
    info.link = "https://vennor.example/midi-machines"
    Knob("loudness_cc", 0, 0, 127, 1)
    Knob("loudness_amount", 0, 0, 2, 0.1)
    List("loudness_inverse", 0, "No", "Yes")
    Knob("brightness_cc", 1, 0, 127, 1)
    Knob("brightness_amount", 1, 0, 2, 0.1)
    List("brightness_inverse", 1, "No", "Yes")
end

-- A measure of 0..1 scaled by amount, turned upside down when inverted.
function Shape(measure, amount, inverse)
    if inverse < 1.5 then
        return math.min(1, measure * amount)
    end
    return math.max(0, 1 - measure * amount)
end

function OnFrame(notes, frame)
    for i, note in ipairs(notes) do
        Control(note.channel, loudness_cc, Shape(note.loudness, loudness_amount, loudness_inverse) * 127)
        Control(note.channel, brightness_cc, Shape(note.brightness, brightness_amount, brightness_inverse) * 127)
    end
end
