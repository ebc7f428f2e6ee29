// The console's lines gathered into one block of bytes, written with one call when it is
// full or when the run asks (before the main thread waits, and at the end), instead of one
// write per line. The printing thread alone adds and writes: the main thread, or while a
// pool of workers runs, the pool's printer (common/ordered_pool.h), never both at once; the
// handler of an interrupt, on any thread, writes what the block holds before the process
// ends, so that no line already printed is lost. Shared by both platform files, which pass
// their own write function.
#pragma once

#include <cstddef>

// Writes all `count` bytes to standard output, or as many as the system takes.
typedef void (*TConsoleWrite)(const char* bytes, size_t count);

// The platform's way to write the block (WriteConsoleBlock with its write function, with
// the interrupt kept off the thread meanwhile where the handler could run on it).
typedef void (*TConsoleFlush)();

// Adds the bytes of one line and its line end; calls `flush` first whenever they do not
// fit. A line longer than the block goes in pieces that end on whole UTF-8 characters.
// Printing thread.
void AddConsoleLine(const char* bytes, size_t count, TConsoleFlush flush);

// True when the block holds nothing. Printing thread.
bool ConsoleBlockEmpty();

// Writes what the block holds through `write` and empties it. Printing thread.
void WriteConsoleBlock(TConsoleWrite write);

// In an interrupt, on any thread: writes what the block holds through `write`, after the
// printing thread has finished a write of it that is under way (at most a second), and
// keeps the printing thread from writing it again. The process is to end right after.
void WriteConsoleBlockOnInterrupt(TConsoleWrite write);

// The lines still in the block go out however the process ends but by a signal: at its
// end (atexit), and before an abort for a failure nothing caught (std::terminate).
void FlushConsoleWhenTheProcessEnds();
