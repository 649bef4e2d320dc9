#!/usr/bin/env bash
# Builds the engine and effects tests with the thread sanitizer in build-tsan/
# and runs the queue tests there, the two-thread stress test included, the
# interface's and the MIDI input's queues flooded while a block takes them, the module
# swap while a device thread restarts the device, an ALSA device's callback
# swapped against its running I/O thread, its blocks on the test card, its I/O
# thread restarting the streams after an xrun and ending for a card that went
# away while the device layer looks on, the hosted-module swap, the
# sample-bank hand-over between the message and audio threads, a song media's
# track and bank changes against running blocks, the
# convolver's worker hand-over, the effects' parameter changes against running
# blocks, the synthesiser modules' edits against running blocks, the shared
# sample tables made by models on several threads at once and a Lua machine's
# blocks against the message thread's parameter edits, the download
# client's hand-over from its worker to its timer, and the interface's
# keyboards and tool displays taking frames, note lists, scope windows, monitor
# messages and response spectra while blocks run and the capture comes and goes.
# Fails on any test
# failure or sanitizer report.
# Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths relative to the checkout, so that the compiler cache serves any clone.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build-tsan/CMakeCache.txt ]; then
    cmake -S . -B build-tsan "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCORVANE_SANITIZE_THREAD=ON -DCORVANE_BUILD_BENCHMARKS=OFF "$@"
fi
cmake --build build-tsan --parallel "$(nproc)" --target corvane_engine_tests corvane_convolution_tests corvane_effects_tests corvane_song_tests corvane_scripted_tests corvane_instruments_tests corvane_lua_tests \
    corvane_updates_tests corvane_gui_thread_tests
# halt_on_error makes the first report fail the run instead of only being printed.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    build-tsan/tests/Engine/corvane_engine_tests --gtest_filter='LockFreeQueue*:ModulePreparationThreads*:ExternalProcessorTest.Swapped*:VorlanFilterContext.BanksReplacedWhileVoicesStart:*CannotHoldTheBlock:AlsaDevice.*:AlsaDeviceOnCard.BlocksFlowOnWithFreshSamplesAfterAnXrun*:AlsaDeviceLayer.ACardThatGoesAway*:*AlsaSample*:AlsaTestCard.CarriesTheDevicesThread'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    build-tsan/tests/Effects/Convolution/corvane_convolution_tests --gtest_filter='ConvolverWorker*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    build-tsan/tests/Effects/corvane_effects_tests --gtest_filter='*Concurrency*'
# The recorder's audio, writer and finishing threads; a song media's blocks against
# track, bank and seek changes.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    build-tsan/tests/Song/corvane_song_tests --gtest_filter='WavMuxerThreads*:MidiMediaThreads*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    build-tsan/tests/Effects/Scripted/corvane_scripted_tests --gtest_filter='*AnotherThread*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    build-tsan/tests/Instruments/corvane_instruments_tests --gtest_filter='EPianoLoopPreparation.RunsOnce*:SynthModules.EditsWhileBlocksRun'
# A Lua machine's blocks against parameter edits, and the host lock's waits.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    build-tsan/tests/MidiProcessors/Lua/corvane_lua_tests --gtest_filter='LuaMachineThreads*:LuaRunaway.DeadlineStartsOnceTheLockIsHeld'
# The download client's worker writes the reply that its timer hands over.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    build-tsan/tests/Updates/corvane_updates_tests --gtest_filter='VorlanClientTest.HelloBeforeRenew*:VorlanClientTest.ListenersMay*:VorlanClientTest.ASecondRequest*:VorlanClientTest.DestroyingTheClient*:VorlanClientTest.RepliesBeyond*'
# The keyboards and the tuner take frames and note lists while blocks run.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    build-tsan/tests/Gui/corvane_gui_thread_tests
