// The file behind an input or output that the library opened from a file
// name: kept with its record, so that a message naming the input or output
// by its index can be followed by a second line naming the file and, where
// a system call failed, the system's reason.
#pragma once

#include "qd_mux_mxf.h"

struct mux_input;
struct mux_instance;
struct mux_output;

// A copy of the name from the instance's malloc slot, or null.
char* CopyFileName(mux_instance* instance, const char* name);

// When the input or output was opened from a file name, sends through the
// hook: `Input stream %d is the file "%s"` (or `Output %d ...`), followed by
// ": " and strerror(system_error) when system_error is not 0.
void NameInputFile(const mux_input* input, qd_message_hook hook, int system_error = 0);
void NameOutputFile(const mux_output* output, qd_message_hook hook, int system_error = 0);

// The second line of a failed open: `Input file "%s": %s` (or `Output
// file ...`) with strerror(system_error), through the error hook.
void ReportOpenFailure(mux_instance* instance, bool input, const char* name, int system_error);
