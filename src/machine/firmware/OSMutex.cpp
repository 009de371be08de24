/*
 * Allocates the mutex's int slot on construction and frees it on destruction.
 */
#include "machine/firmware/OSMutex.h"

OSMutex::OSMutex(const char* name, bool flag) : _name(name), _flag(flag), _handle(new int(0)) {}

OSMutex::~OSMutex() { delete _handle; }
