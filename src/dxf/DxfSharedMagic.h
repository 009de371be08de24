// Lines and the workspace's lists share the record magic "LI", and so one tag space on a stream:
// a tag read under it may name an object of either family. Each reader notes the objects it
// registers under that magic, so that the other never takes one for its own.
#pragma once

class Fio;

namespace DxfSharedMagic {

// Called after setTag under "LI": the object is a workspace list, or (false) a line.
void note(Fio* fio, const void* object, bool isList);
// Whether an object registered under "LI" on this stream was noted as a list.
bool isList(Fio* fio, const void* object);

} // namespace DxfSharedMagic
