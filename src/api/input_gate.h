// The gate in front of every input's bufstream hook. Host threads may still
// push inputs while mxfMuxDone runs: it closes the gate, wakes every thread
// that waits inside a hook, and waits until none is left inside before it
// ends the inputs and releases their parser managers. A hook call that finds
// the gate closed touches nothing and is refused.
#pragma once

#include "qd_mux_mxf.h"

struct mux_input;
struct mux_instance;

using AuxInfoSlot = uint32_t (*)(bufstream* bs, uint32_t arg, uint32_t id, void* info, uint32_t size);

// The input record behind a bufstream whose hook was called, or null when
// mxfMuxDone has given the bufstream back to the host meanwhile.
mux_input* HookedInput(bufstream* bs);
// Gives a host bufstream its own auxinfo slot and user pointer back (in this
// order, so that HookedInput never takes the host's pointer for a record).
void RestoreHostBufstream(bufstream* bs, AuxInfoSlot auxinfo, void* user_data);

// Counts the calling thread in. False (and not counted) once the gate is
// closed.
bool EnterInputHook(mux_instance* instance);
// Counts the calling thread out again.
void LeaveInputHook(mux_instance* instance);

// Closes the gate, releases the threads that wait for the interleave event
// and waits until no thread is inside a hook any more.
void CloseInputHooks(mux_instance* instance);

// The gate is closed: waits inside a hook end and pushes stop.
bool InputHooksClosed(const mux_instance* instance);
