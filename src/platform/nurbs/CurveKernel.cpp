// Finding and loading the geometric kernel's module.
#include "platform/nurbs/CurveKernel.h"

#include "platform/nurbs/Spline.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace nurbs {

namespace {

constexpr const char* ModuleName = "hb_occt.so";

using EntryPoint = const CurveKernel* (*)(int);

// The folder of the running program, with its trailing slash; empty when unknown.
std::string programFolder()
{
    // readlink adds no terminator and cuts a long path silently, so a result that fills the whole
    // buffer is treated as unknown.
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || size_t(n) >= path.size())
        return {};
    path.resize(size_t(n));
    return path.substr(0, path.rfind('/') + 1);
}

// Tries the paths in order and stops at the first that loads. The reasons are collected on the way
// but printed only when every path has failed.
const CurveKernel* loadFirst()
{
    std::vector<std::string> paths;
    std::string folder = programFolder();
    if (!folder.empty())
        paths.push_back(folder + ModuleName);
#ifdef HB_OCCT_MODULE
    paths.push_back(HB_OCCT_MODULE);
#endif
    std::string reasons;
    for (const std::string& path : paths) {
        std::string error;
        if (const CurveKernel* kernel = CurveKernel::load(path, &error))
            return kernel;
        reasons += "\n  " + error;
    }
    std::fprintf(stderr,
                 "The curve kernel module %s could not be loaded; curve intersections, offsets and "
                 "fits fail until it is installed beside the program.%s\n",
                 ModuleName, reasons.c_str());
    return nullptr;
}

} // namespace

// Turns the flat knot list into runs: 0 0 0 0 1 2 2 2 2 becomes knots 0 1 2 with multiplicities 4
// 1 4. Only exactly equal neighbours are merged. The weights stay empty for a polynomial spline,
// which is how the kernel tells the two apart.
KernelCurve KernelCurve::of(const Spline& s)
{
    KernelCurve c;
    if (!s.isValid())
        return c;
    c.degree = s.degree();
    c.poles = s.controlPoints();
    if (s.isRational())
        c.weights = s.weights();
    const std::vector<double>& k = s.innerKnots();
    for (size_t i = 0; i < k.size(); ++i) {
        if (i > 0 && k[i] == k[i - 1]) {
            ++c.multiplicities.back();
            continue;
        }
        c.knots.push_back(k[i]);
        c.multiplicities.push_back(1);
    }
    return c;
}

Spline KernelCurve::toSpline() const
{
    return Spline::fromKnotRuns(degree, poles, knots, multiplicities, weights);
}

// error is written without a check, so callers must pass a string. Closing the handle is possible
// only on the failure paths, where no kernel object has been handed out.
const CurveKernel* CurveKernel::load(const std::string& path, std::string* error)
{
    // Never unloaded: its curves and answers may be in use until the program ends.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        *error = why ? why : path + ": cannot be opened";
        return nullptr;
    }
    auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, "hb_curve_kernel"));
    if (!entry) {
        *error = path + ": not a curve kernel module";
        dlclose(handle);
        return nullptr;
    }
    // The module compares the version itself and answers null when it does not match.
    const CurveKernel* kernel = entry(InterfaceVersion);
    if (!kernel) {
        *error = path + ": made for another version of the program";
        dlclose(handle);
        return nullptr;
    }
    return kernel;
}

const CurveKernel* CurveKernel::instance()
{
    // A local static is initialised once, even with several threads calling. A failed load is
    // remembered as well: later calls get null without another attempt.
    static const CurveKernel* const kernel = loadFirst();
    return kernel;
}

} // namespace nurbs
