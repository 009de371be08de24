/*
 * Keeps one process-wide uploader pointer, null until set and never deleted here.
 */
#include "core/CrashUploader.h"

namespace {
CrashUploader* s_uploader = nullptr;
}

CrashUploader* CrashUploader::instance()
{
    return s_uploader;
}

void CrashUploader::setInstance(CrashUploader* uploader)
{
    s_uploader = uploader;
}
