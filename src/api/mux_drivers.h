// The drivers between an instance's inputs and outputs and its muxer
// object: the bufstream hook of every input, the write pump, one parse step
// of an input, detection, the end of an input and the output writer.
#pragma once

#include <cstdint>

#include "qd_mux_mxf.h"

struct input_chunk;
struct mux_input;
struct mux_instance;

// Result of a failed step (the sticky error is then set).
inline constexpr int kDriverFailed = 65535;
// PullInput: the piece just pulled was the last one.
inline constexpr int kPullLastPiece = 0x10000;

// Installed in the auxinfo slot of every input bufstream.
uint32_t InputAuxInfoHook(bufstream* bs, uint32_t arg, uint32_t id, void* info, uint32_t size);

// Takes one announced chunk into the input (input locked): creates the
// parser manager at the first data, fixes the stream count once every input
// has data, and runs the write pump.
void WriteAndParse(mux_input* input, const input_chunk& chunk);

// The write pump: moves the input's announced bytes into its ring. 0, or
// 65535 on failure. A pulled input may return with bytes still announced
// (pending_bytes) so that the loop serves the other inputs first.
int RunWritePump(mux_input* input, const input_chunk& chunk);

// One parse step of a set-up input, then the output writer. 0, or 65535 when
// the sticky error is set afterwards.
int ParseInput(mux_input* input);
// One detection attempt: true when the input is now set up.
bool TryDetect(mux_input* input);
// Forces the state in which every input has received data. True when every
// input has a parser manager.
bool CompleteDetection(mux_instance* instance);
// Finishes one input (input locked); the last one ends every engine stream.
void end_of_stream(mux_input* input);
// Pulls the next piece of a pulled input: 0, kPullLastPiece or 65535.
int PullInput(mux_instance* instance, mux_input* input);

// Drains the muxer object's output queue into the output bufstreams.
void WriteOutputSamples(mux_instance* instance);

