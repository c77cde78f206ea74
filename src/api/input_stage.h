// What the drivers of an input (the bufstream hook, the write pump, the mux
// loop and the end of input) ask of the input's parser manager, its event
// subscriber and the access-unit queue processor. Each operation takes the
// input record; the caller holds the input's lock.
#pragma once

#include <cstdint>

#include "qd_mux_mxf.h"

class ReadBufferBase;
struct input_chunk;
struct mux_input;
struct mux_instance;

// Creates the input's event subscriber and parser manager by the declared
// media type, with the ring sizes of the input kind. False when the manager
// or its ring could not be made (nothing is left behind).
bool CreateInputParser(mux_input* input);
// Destroys the parser manager and the subscriber (either may be absent).
void DestroyInputParser(mux_input* input);

// Takes the format the host declared. 0, or 1 when it is refused (the
// sticky error is set).
int DeclareInputFormat(mux_input* input, const qd_stream_format_t* format);

// Hands the declared PCM format and the video frame-rate code to the PCM
// packer. False when the packer refuses them.
bool SetInputPcmFormat(mux_input* input, uint32_t frame_rate_code);
// One detection attempt on the buffered bytes: true when the stream was
// detected and its set-up published.
bool DetectInputStream(mux_input* input);
// End of input: later detection attempts take the buffered bytes as the
// whole stream.
void RelaxInputDetection(mux_input* input);
// Parses what the ring holds: PCM inputs cut blocks, others drain their
// parser.
void DrainInputParser(mux_input* input);
// End of input: the last parse step and the last access unit.
void FinishInputParser(mux_input* input);

// Access units ever pushed to the input's queue, and those queued now.
uint32_t InputQueueTotal(const mux_input* input);
uint32_t InputQueueCount(const mux_input* input);

// Free bytes of the ring, and its one growth: by extra bytes while it stays
// below maximum. True when grown.
uint64_t InputRingFreeSpace(mux_input* input);
// Bytes an empty ring takes.
uint64_t InputRingCapacity(mux_input* input);
bool GrowInputRing(mux_input* input, uint64_t extra, uint64_t maximum);
// Writes the chunk's bytes from the source into the ring; the bytes written.
uint64_t WriteInputChunk(mux_input* input, const input_chunk& chunk, ReadBufferBase& source);

// Hands the input's queued access units to the engine.
void ProcessQueuedUnits(mux_input* input);
// Every input is set up (or ended) and no stream still waits for its class.
bool EveryInputSetUp(mux_instance* instance);

// Prints the coded text of an engine error through the error hook.
void ReportEngineError(mux_instance* instance, int code);
