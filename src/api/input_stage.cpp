// The input stage until the parser managers, the event subscriber and the
// queue processor are wired in: no manager can be made, so every input that
// receives data fails with "Unable to create a parser manager".
#include "api/input_stage.h"

#include "api/mux_input.h"
#include "api/mux_instance.h"

bool CreateInputParser(mux_input*) { return false; }
void DestroyInputParser(mux_input*) {}
int DeclareInputFormat(mux_input*, const qd_stream_format_t*) { return 0; }
bool SetInputPcmFormat(mux_input*, uint32_t) { return false; }
bool DetectInputStream(mux_input*) { return false; }
void DrainInputParser(mux_input*) {}
void FinishInputParser(mux_input*) {}
uint32_t InputQueueTotal(const mux_input*) { return 0; }
uint32_t InputQueueCount(const mux_input*) { return 0; }
uint64_t InputRingFreeSpace(mux_input*) { return 0; }
uint64_t InputRingCapacity(mux_input*) { return 0; }
bool GrowInputRing(mux_input*, uint64_t, uint64_t) { return false; }
uint64_t WriteInputChunk(mux_input*, const input_chunk&, ReadBufferBase&) { return 0; }
void ProcessQueuedUnits(mux_input*) {}
bool EveryInputSetUp(mux_instance*) { return false; }
void ReportEngineError(mux_instance*, int) {}
