// The music player: one MP3 stream decoded by libmpg123, played through SDL audio, with the play
// position as the listener hears it and a 512-band spectrum of the sound being heard. Its
// operations follow, one to one, what the runtime asks of a sound library, plus followClock, by
// which the show clock (the master) keeps the music in step, and a stall of the output for tests.
// All of them are called from the main thread; the device's own thread only takes sound from the
// playing stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavoFramework {
namespace sound {

struct Stream;  // an opened MP3 stream; owned by the sound module, never closed during a run

// Mode bits of openStream, as the runtime passes them. Every stream is decoded to stereo and
// seeks to the exact sample, whatever the bits say.
enum : unsigned { STREAM_STEREO = 0x40, STREAM_ACCURATE_SEEK = 0x20000 };

// Number of magnitudes spectrum() returns; readers of the music level use the first 32.
enum : int { SPECTRUM_BANDS = 512 };

// Rate of every stream and of the device, in frames per second.
enum : int { SAMPLE_RATE = 44100 };

// Version of the module as a number comparable with the runtime's minimum (3.75).
float version();

// Chooses the output device for the next init: 1 (and any number that names no device) is the
// system's default output; 2, 3, ... are the output devices SDL lists, in its order.
void selectDriver(int driver);

// Opens the audio device at `rateHz` (must be SAMPLE_RATE), closing one opened before; a playing
// stream carries on from what the listener heard last. The channel count and flags are accepted
// as the runtime passes them (one stream plays at a time). False when there is no device, with a
// WARNING trace line; streams then play silent on the wall clock, with the same positions.
bool init(int rateHz, int softwareChannels, unsigned flags);

// Closes the device and stops SDL's audio, as a program does at its end; streams stay open and
// hold the positions heard last. A later init starts afresh.
void shutdown();

// Length of the device's buffer in milliseconds. It is also the delay of play, pause and seek,
// so it is rounded down to a power of two of frames and kept between 256 and 2048 frames (5.8 to
// 46 ms); a longer request gets 46 ms. Reopens an open device.
void setBufferSize(int milliseconds);

// Switches the spectrum analyser on or off (off at start).
void enableSpectrum(bool on);

// Opens an MP3 file (a name in the system's own style): the file is read into memory, decoded
// once to find its playable length and its last sound, and from then on decoded as it plays, so
// the device thread never reads a file and seeks land on the exact sample. It holds the file's
// size (about 1.4 MB per minute at 192 kbit/s), not the decoded sound's (10.6 MB per minute).
// Returns none for a missing, unreadable, empty, non-MP3 or over-long (60 minutes) file, with a
// WARNING trace line naming it. A file damaged part-way plays up to the damage, with a WARNING.
// Works without a device (silent stream). `mode` takes the STREAM_* bits.
Stream* openStream(const char* name, unsigned mode);

// Moves the stream so that the next sound heard comes from `milliseconds` (clamped to the
// stream's length). While it plays, the position holds there until the device takes the new
// sound. No effect on none.
void setPosition(Stream* stream, int milliseconds);

// True when all output is paused.
bool allPaused();

// Pauses or resumes all output. A paused stream holds the position the listener heard, and
// resumes from exactly there.
void setAllPaused(bool paused);

// Starts the stream from its current position and resumes paused output; another stream that
// was playing stops. No effect on a stream already playing. Returns the channel number (0), or
// -1 for none.
int play(Stream* stream);

// Tells the module where the show clock says the playing stream should be now: at `milliseconds`.
// The show clock is the master; the module keeps the sound heard within 30 ms of that time, running
// on from it at SAMPLE_RATE until the next call: when the sound falls behind (a stalled or slow
// device) it skips ahead to the time, when it runs ahead it hands out silence until the time
// catches up. It acts at 25 ms, so that the sound is never 30 ms away when the device next asks.
// The runtime calls it every frame while the show plays.
// Every explicit move of the stream (play, setPosition, pause, stop) forgets the time until the
// next call. No effect on none, or on a stream that is not being heard.
void followClock(Stream* stream, int milliseconds);

// For tests and benchmarks: the device's next request for sound waits `milliseconds` before it
// takes any, as an output stalled by a loaded system would. No effect without a device.
void stallOutput(int milliseconds);

// Play position in milliseconds as the listener hears it: the frames the device has consumed
// minus its buffer, smoothed between the device's requests, never going backwards while the
// stream plays (only a seek moves it back). 0 when there is no stream.
int position(Stream* stream);

// SPECTRUM_BANDS magnitudes of the sound being heard, lowest band first: band i covers
// i * 22050 / 512 Hz to (i + 1) * 22050 / 512 Hz, and a full-scale sine gives 0.85 to 1 in its
// band. The array is owned by the module and valid until the next call. All zero while nothing
// plays (stopped, paused, no stream) or with the analyser off.
const float* spectrum();

// The stream's outline for drawing a waveform: `units` frames, frame u standing for the sound from
// u / unitsPerSecond seconds on. The upper 16 bits of a frame hold the signed sample of largest
// magnitude (either side) within its unit, so the outline keeps the music's peaks at any rate; the
// lower 16 bits are 0. Units past the sound are silent. Empty for none or a rate of 0.
std::vector<std::uint32_t> envelope(const Stream* stream, unsigned unitsPerSecond, std::uint32_t units);

// Stops playback; the stream keeps the position heard last and plays on from there when played
// again. No effect on none.
void stop(Stream* stream);

// ---- Choosing the device and the end of the music ----------------------------------------------

// The names of the output devices SDL lists, in its order (starts SDL's audio for the question);
// empty when there are none or no audio at all.
std::vector<std::string> outputDevices();

// Chooses the output device for the next init by one of outputDevices()' names; empty (the start)
// means the system's default device. A name takes the place of selectDriver's choice.
void selectDevice(const std::string& name);

// Milliseconds from the start of the stream to the end of its last audible sound (a sample above
// -60 dBFS), rounded up; 0 for none or a silent stream.
int lastSound(Stream* stream);

}  // namespace sound
}  // namespace tavoFramework
