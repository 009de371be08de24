// Keeps the shared objects loaded so far in memory until the process ends.
#pragma once

// Marks every module loaded by now as never to be unloaded. Called once the
// first OpenGL context is current: the GLX vendor library and Mesa's driver
// that context loaded are otherwise unloaded when the display closes at exit,
// and with them their globals, which still point at blocks they allocated; a
// leak check at exit then reports those blocks from a module it can no longer
// name. Costs nothing but the modules' address space, which the process holds
// anyway while it draws.
void keepLoadedModules();
