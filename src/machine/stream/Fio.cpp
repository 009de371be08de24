#include "machine/stream/Fio.h"

HB2::Fio::~Fio() = default;
