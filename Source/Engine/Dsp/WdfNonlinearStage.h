#pragma once

namespace corvane
{
/** A wave-digital saturator: a voltage source driving a resistor, a capacitor
    and a non-linear resistance in series, with the resistor's voltage as output.

    The tree is two series adaptors: the resistor and capacitor joined in S,
    then S and the source joined at the root A, which the non-linear element
    terminates. The element's resistance 125.56 * exp(-0.036 v) follows the
    voltage v across it one sample late, which keeps the scattering explicit
    (no iteration per sample).

    Because the source sits at a leaf with port resistance 1, its reflected
    wave loops back on the next sample: small signals see the plain divider
    80 / (80 + 125.56) at low frequencies, rising towards Nyquist.

    Plain record; reset before use (construction resets for 44100 Hz). Owned by
    one thread; nothing allocates.
*/
struct WdfNonlinearStage
{
    /** A port's resistance and the waves it sends up to, and receives down
        from, its adaptor. */
    struct Port
    {
        double resistance = 0.0;
        double up = 0.0;
        double down = 0.0;
    };

    Port source;      // E: ideal voltage source of the input
    Port resistor;    // P1: 80 ohm, adapted, sends 0
    Port reactive;    // C: sends its state
    Port series;      // S: P1 with C
    Port root;        // A: E with S, terminated by the non-linear element
    double reactiveState = 0.0;  // z, the capacitor's previous incident wave
    double elementVoltage = 0.0; // v across the non-linear element, previous sample

    WdfNonlinearStage() noexcept { reset (44100.0); }

    /** Sets the port resistances for a sample rate (Hz) and zeroes every wave
        and state. Returns false and changes nothing unless the rate is a
        positive finite number. */
    bool reset (double sampleRate) noexcept;

    double processSample (double x) noexcept;
};
} // namespace corvane
