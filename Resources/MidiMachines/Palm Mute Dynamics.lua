-- Palm Mute Dynamics
-- Sends the brightness of the playing as a controller: a muted, dull note
-- gives a different value than a bright one.

cc = 7         -- the controller number to send
amount = 1.0   -- how strongly the brightness counts
inverse = 1    -- 1: bright notes send high values, 2: muted notes do

function OnStart(info)
    info.description = "This example machine will send out control change events to respond to palm mutes."
    info.link = "https://vennor.example/midi-machines"
    Text(0, "This MIDI Machine will send out a MIDI CC envelope that reflects the brighness of your guitar picking. You can use it to make your synth react to palm mutes or different pick positions.")
    Knob("cc", 1, 0, 127, 1)
    Knob("amount", 1, 0, 2, 0.1)
    List("inverse", 1, "No", "Yes")
end

function OnFrame(notes, frame)
    for i, note in ipairs(notes) do
        local value
        if inverse < 1.5 then
            value = math.min(1, note.brightness * amount)
        else
            value = math.max(0, 1 - note.brightness * amount)
        end
        Control(note.channel, cc, value * 127)
    end
end
