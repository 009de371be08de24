// How much memory the machine has, for the log lines of memory-hungry board
// and pattern operations.
#pragma once

// Physical memory in bytes (0 when unknown); no available figure is read, so
// `available` always receives 0. Either output may be null.
void memStatus(unsigned long long* total, unsigned long long* available);

// Logs "memory (<label>): <n> MB total, available unknown".
void logMemory(const char* label);
