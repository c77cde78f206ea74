// Bufstreams over files named by the host.
//
// The reader serves file inputs through buffered C I/O; the writer serves
// file outputs through a descriptor and can switch between writing and
// reading the same file. Both answer the auxinfo messages of a file:
// position and total size; the reader also 16-bit byte swapping, the writer
// seeking, positioned writes and the mode switches.
#ifndef QD_COMMON_FILE_BUFSTREAM_H
#define QD_COMMON_FILE_BUFSTREAM_H

#include <cstddef>
#include <cstdint>

#include "common/mapped_file.h"
#include "qd_mux_mxf.h"

using FileBufstreamAlloc = void* (*)(size_t size);
using FileBufstreamRelease = void (*)(void* block);
using FileBufstreamProc = void (*)();
// Answers a function by its name ("malloc", "free"), or null.
using FileBufstreamResolver = FileBufstreamProc (*)(const char* name);

// A reader with a buffer of buffer_size bytes, or null when the file cannot
// be opened or memory cannot be had. A regular file is read through a
// mapping whose page tables are filled map_window bytes ahead.
bufstream* OpenFileBufstreamForRead(const char* path, uint32_t buffer_size,
                                    uint64_t map_window = CMappedFile::kDefaultWindow);

// A writer with a buffer of buffer_size bytes. update 0 creates the file (mode
// 0600) or truncates it; update 1 opens an existing file without truncating,
// in read mode, its size taken as the size written so far. A resolver, when
// given, must answer both "malloc" and "free" or neither; its allocator then
// serves the record, the state and the buffer.
bufstream* OpenFileBufstreamForWrite(const char* path, uint32_t buffer_size, uint8_t update,
                                     FileBufstreamResolver resolver);

// True when bs is a file writer whose done could not write every buffered
// byte or close the file cleanly: the file is then incomplete. Valid until
// the writer's free.
bool FileBufstreamWriteFailed(const bufstream* bs);

#endif
