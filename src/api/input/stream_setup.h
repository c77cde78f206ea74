// Stream set-up: the stream description (mux_stream_info) of every input,
// from the format the host declares and from the set-up record its parser
// manager publishes, its registration with the engine, and the checks that
// run once every input is set up.
#pragma once

#include <cstdint>

#include "api/input/init_struct.h"
#include "qd_mux_mxf.h"

struct mux_input;
struct mux_instance;

// Result of a refused set-up.
inline constexpr int kStreamSetupFailed = 65535;

// Output packing of PCM audio for a multiplex type: 212 (AES3_382M), 213
// (AES3_331M) or 214 (BWF).
uint32_t PcmPackingForProfile(uint32_t mplex_type, uint32_t settings_flags);

// Takes the format the host declared for the input. 0, or 1 when the media
// type does not suit the multiplex type (the sticky error is set).
int DeclareStreamFormat(const qd_stream_format_t* format, mux_instance* instance, mux_input* input);

// Fill the input's stream description from a set-up record: 0 or 65535.
int SetupVideoStreamInfo(mux_input* input, const init_struct& record);
int SetupAudioStreamInfo(mux_input* input, const init_struct& record);
int SetupAncStreamInfo(mux_input* input, const init_struct& record);
int SetupVbiStreamInfo(mux_input* input, const init_struct& record);

// AVC-Intra frame sizes and classes.
uint32_t AvcIntraFrameSize(uint32_t width, uint32_t rate_den, uint64_t estimate);
int32_t AvcIntraClassFromSize(uint64_t frame_size);
uint32_t AvcIntraDefaultFrameSize(uint32_t width);

// Registers the input's stream with the engine. 0, or the engine's negative
// code (printed, the sticky error set).
int RegisterInputStream(mux_input* input);

// Every input is set up or ended and no AVC-Intra stream still waits for its
// class. Takes the instance's output lock.
bool AllInputsSetUp(mux_instance* instance);

// XAVC: the audio inputs carry 8 or 16 channels in all. True when the
// settings are not XAVC.
bool CheckXavcAudioChannels(mux_instance* instance);

// Data streams take the edit rate of the first video input; ANC inputs get
// the element size limit of the multiplex type.
void FixDataStreamRates(mux_instance* instance);

// Prints the coded text of an engine error through the error hook (codes
// without a text print none), then the muxer's failure detail when it has
// one, which it clears.
void PrintEngineError(mux_instance* instance, int code);

// The sticky error of the instance: set once, never cleared.
void SetStickyError(mux_instance* instance);
